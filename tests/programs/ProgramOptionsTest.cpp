// The three programs started as a user starts them from a terminal: --help and
// --version answer without a display, a wrong option is refused, and the desktop
// entries name the programs and their icon.
#include "ui/icons/ProgramIcon.h"
#include "support/TestEnv.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <utility>

namespace {

// Runs the built programs as child processes and judges them by exit status and what they write,
// then checks the icon inside the test process and the desktop files in the source tree.
// RunProgram does each child run and returns a ProgramRun by value, so the tests share no state
// and need no order. The names in this array feed the parameterized suite and must be ones
// BuiltProgramPath can resolve.
const char* const kPrograms[] = {"Acrefield", "AFReminders", "AFInstall"};

struct ProgramRun {
  // Stays -1 when the program did not start, ran out of time or crashed, so it cannot match the 0
  // or 2 the tests expect.
  int status = -1;
  QString out;
  QString err;
};

// Runs a program with no display at all: a program that opened a window would fail.
ProgramRun RunProgram(const QString& program, const QStringList& arguments) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // QT_QPA_PLATFORM goes too: an inherited value such as offscreen would let a program open a
  // window without a display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QString::fromUtf8(name));
  process.setProcessEnvironment(environment);
  process.start(BuiltProgramPath(program), arguments);
  ProgramRun run;
  // Also false when the program could not be started. The second wait after kill lets the child
  // end before its QProcess is destroyed.
  if (!process.waitForFinished(60000)) {
    process.kill();
    process.waitForFinished();
    return run;
  }
  // After a crash exitCode() means nothing, so -1 takes its place.
  run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

class ProgramOptionsTest : public testing::TestWithParam<const char*> {};

TEST_P(ProgramOptionsTest, HelpAndVersionAnswerWithoutADisplay) {
  const QString program = QString::fromUtf8(GetParam());
  for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
    const ProgramRun help = RunProgram(program, {option});
    EXPECT_EQ(help.status, 0) << option.toStdString() << ": " << help.err.toStdString();
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: ") + program)) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains(QStringLiteral("--version")));
  }
  // Qt's own options may stand before it.
  const ProgramRun version = RunProgram(program, {QStringLiteral("-platform"), QStringLiteral("xcb"), QStringLiteral("--version")});
  // The xcb platform needs a display, so a status of 0 shows the version was answered before Qt
  // loaded it.
  EXPECT_EQ(version.status, 0) << version.err.toStdString();
  EXPECT_TRUE(version.out.contains(QStringLiteral("1.14"))) << version.out.toStdString();
  EXPECT_TRUE(version.out.startsWith(QStringLiteral("Acrefield Manager")));
}

TEST_P(ProgramOptionsTest, AnUnknownOptionIsNamedAndEndsWithAnError) {
  const QString program = QString::fromUtf8(GetParam());
  const ProgramRun run = RunProgram(program, {QStringLiteral("--frobnicate")});
  // 2 marks a refused command line, apart from the 0 of an answered option and the -1 of a crash.
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.err.contains(QStringLiteral("unknown option '--frobnicate'"))) << run.err.toStdString();
  EXPECT_TRUE(run.out.isEmpty());
}

// Two tests over three names make six runs.
INSTANTIATE_TEST_SUITE_P(Programs, ProgramOptionsTest, testing::ValuesIn(kPrograms));

TEST(ProgramArgumentsTest, OnlyTheInstallerTakesWordsThatAreNotOptions) {
  const ProgramRun main = RunProgram(QStringLiteral("Acrefield"), {QStringLiteral("farm.db")});
  EXPECT_EQ(main.status, 2);
  EXPECT_TRUE(main.err.contains(QStringLiteral("unexpected argument 'farm.db'"))) << main.err.toStdString();
  // The installer's control file stays its own; --help still answers first.
  const ProgramRun install = RunProgram(QStringLiteral("AFInstall"), {QStringLiteral("/CTL=other.INS"), QStringLiteral("--help")});
  EXPECT_EQ(install.status, 0);
  EXPECT_TRUE(install.out.contains(QStringLiteral("/CTL=")));
}

TEST(ProgramIconTest, TheIconIsDrawnAtEverySizeAndGivenToTheWindows) {
  const QIcon icon = ProgramIcon();
  ASSERT_FALSE(icon.isNull());
  for (const int size : {16, 32, 48, 256}) {
    const QImage image = icon.pixmap(size, size).toImage();
    // QIcon may return a pixmap smaller than asked for, so the width is checked at each size.
    EXPECT_EQ(image.width(), size);
    // Drawn, not blank: the middle of the field is not transparent.
    EXPECT_GT(qAlpha(image.pixel(size / 2, size * 3 / 4)), 200) << size;
  }
  SetProgramIcon();
  const QIcon windowIcon = QApplication::windowIcon();
  ASSERT_FALSE(windowIcon.isNull());
  EXPECT_EQ(windowIcon.availableSizes(), icon.availableSizes());
  // QIcon has no equality operator, so rendered pixels are compared.
  EXPECT_EQ(windowIcon.pixmap(48, 48).toImage(), icon.pixmap(48, 48).toImage());
}

TEST(DesktopEntryTest, EachEntryStartsAProgramWithTheProjectIcon) {
  const QString source = qEnvironmentVariable("ACRE_SOURCE_DIR");
  // With ACRE_SOURCE_DIR unset the path would start at the root folder; this stops the test there.
  ASSERT_TRUE(QFile::exists(source + QStringLiteral("/common/ui/icons/acrefield.svg")));
  const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
  for (const auto& [file, program] : {std::pair{"acrefield.desktop", "Acrefield"},
                                      std::pair{"afreminders.desktop", "AFReminders"}}) {
    const QString path = source + QStringLiteral("/desktop/") + QString::fromUtf8(file);
    QSettings entry(path, QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    // QSettings gives empty values for a missing file, so an absent entry fails here.
    EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QString::fromUtf8(program)) << file;
    EXPECT_EQ(entry.value(QStringLiteral("Icon")).toString(), QStringLiteral("acrefield")) << file;
    EXPECT_TRUE(QFile::exists(BuiltProgramPath(QString::fromUtf8(program))));
    // Without the validator only the steps below are skipped, so checks that must run on every
    // machine belong above this line.
    if (validator.isEmpty()) continue;
    QProcess validate;
    validate.start(validator, {path});
    ASSERT_TRUE(validate.waitForFinished(30000));
    EXPECT_EQ(validate.exitCode(), 0) << file << ": " << validate.readAllStandardOutput().toStdString();
  }
}

}  // namespace
