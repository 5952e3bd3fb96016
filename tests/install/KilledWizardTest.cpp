// Runs of the wizard ended by a kill (SIGKILL) part way, as a crash or a power cut ends
// them: a write killed at its scratch step leaves nothing once the next install or
// removal has run, and a removal killed at any of its steps can be run again to the end.
#include "core/files/WholeFile.h"
#include "install/DesktopEntries.h"
#include "install/InstallLocation.h"
#include "install/InstallSteps.h"
#include "install/UninstallSteps.h"
#include "install/WizardStart.h"
#include "support/ScratchLeftovers.h"
#include "support/StopAtFile.h"
#include "support/TestEnv.h"
#include "tests/install/WizardFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

const QString kProduct = QStringLiteral("Acrefield Manager");

QString SourceFolder() { return WorkingHome() + "/wizard"; }
QString InstallFolder() { return WorkingHome() + "/programs/Acrefield Manager"; }
QString Farm() { return InstallFolder() + "/Databases/My Farm.db"; }

// A setup with the parts of a real one: programs, the wizard with its library, control
// and translation files, a file in a sub-folder, the entries' icon, desktop and menu
// entries in the publisher's group, the reminders' autostart entry and the record.
void MakeSetup() {
  const QByteArray control =
      "[Desktop_Control]\nProduct=Acrefield Manager\nShortcut=Acrefield\nPublisher=Tarnwick Software\n"
      "ProductSF=Acrefield Manager Reminders\nShortcutSF=AFReminders\nIcon=acrefield.svg\n";
  WriteBytes(SourceFolder() + "/AFInstall.INS", control + "Translate=AFInstall.LNG\n"
                                                         "[Desktop_Uninstall]\nUninstallParm=U.INS\n"
                                                         "[Desktop_Files]\nAcrefield\nAFInstall\nlibTWACMisc.so\n"
                                                         "U.INS\nU.LNG\nacrefield.svg\nsub/deep/guide.txt\n");
  WriteBytes(SourceFolder() + "/U.INS", control + "Translate=U.LNG\nUninstall=Y\n[Desktop_Uninstall]\nUninstallParm=U.INS\n");
  for (const char* translation : {"/AFInstall.LNG", "/U.LNG"}) WriteBytes(SourceFolder() + translation, kTestTranslation);
  WriteBytes(SourceFolder() + "/Acrefield", QByteArray(300000, 'p'));
  WriteBytes(SourceFolder() + "/AFInstall", "wizard");
  WriteBytes(SourceFolder() + "/libTWACMisc.so", "library");
  WriteBytes(SourceFolder() + "/acrefield.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");
  WriteBytes(SourceFolder() + "/sub/deep/guide.txt", "guide");
}

QStringList Install() {
  WizardContext context;
  QStringList log;
  const WizardStartResult start = PrepareWizard(context, SourceFolder() + "/AFInstall", {}, QLocale::c());
  EXPECT_EQ(start.status, 0) << start.message.toStdString();
  context.installFolder = InstallFolder();
  context.desktopShortcut = context.startMenuShortcut = 1;
  InstallSink sink;
  sink.log = [&log](const QString& line) { log << line; };
  EXPECT_TRUE(RunInstall(context, sink)) << log.join('\n').toStdString();
  return log;
}

// The removal as the record's command starts it: the wizard in the install folder with
// the uninstall control file.
QStringList Remove() {
  WizardContext context;
  QStringList log;
  const WizardStartResult start = PrepareWizard(context, InstallFolder() + "/AFInstall", "/CTL=U.INS", QLocale::c());
  EXPECT_EQ(start.status, 0) << start.message.toStdString();
  if (start.status != 0) return log;
  context.installFolder = ReadExistingInstall(InstallManifestPath(kProduct)).folder;
  EXPECT_EQ(context.installFolder, InstallFolder());
  InstallSink sink;
  sink.log = [&log](const QString& line) { log << line; };
  EXPECT_TRUE(RunUninstall(context, sink)) << log.join('\n').toStdString();
  return log;
}

// The part a killed copy plays.
void RunRole(const QString& role) {
  if (role == "install") Install();
  if (role == "remove") Remove();
}

// Every file under the home the wizard works in (the copies' own homes aside), by its
// path there.
QStringList FilesBelowHome() {
  const QString home = WorkingHome();
  QStringList files;
  QDirIterator it(home, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = QDir(home).relativeFilePath(it.next());
    if (!path.startsWith(".copy-tmp/") && !path.startsWith("wizard/")) files << path;
  }
  files.sort();
  return files;
}

QStringList ScratchFilesBelowHome() {
  QStringList scratch;
  for (const QString& path : FilesBelowHome())
    if (IsWholeFileScratchName(QFileInfo(path).fileName()) || path.endsWith(".afnew")) scratch << path;
  return scratch;
}

QString Relative(const QString& path) { return QDir(WorkingHome()).relativeFilePath(path); }

// Each write of an install killed with its scratch file in place: after the next install,
// or after a removal, no scratch file of it is left, while a scratch file of a write that
// is still running and the user's own files named like scratch files stay.
TEST(KilledWizard, WritesKilledAtTheirScratchStepLeaveNoScratchAfterTheNextRun) {
  if (IsStoppedCopy()) return RunRole(ChildRole());
  MakeSetup();
  const struct {
    const char* writer;
    QString target;
  } writers[] = {
      {"program copy", InstallFolder() + "/Acrefield"},
      {"copy in a sub-folder", InstallFolder() + "/sub/deep/guide.txt"},
      {"icon in the theme", IconThemeAppsFolder("acrefield.svg") + "/acrefield.svg"},
      {"menu entry", UserMenuFolder() + "/Tarnwick Software/" + DesktopEntryFileName(kProduct)},
      {"installation record", InstallManifestPath(kProduct)},
  };
  for (const auto& w : writers) {
    for (const bool removal : {false, true}) {
      SCOPED_TRACE(std::string(w.writer) + (removal ? ", then the removal" : ", then the install"));
      Install();
      WriteBytes(Farm(), "farm");
      ASSERT_TRUE(KillCopyAt(QFileInfo(QFileInfo(w.target).absolutePath()).canonicalFilePath() + "/" +
                                 QFileInfo(w.target).fileName(),
                             "install"));
      const QStringList left = ScratchFilesBelowHome();
      ASSERT_EQ(left.size(), 1) << left.join(' ').toStdString();
      EXPECT_EQ(QFileInfo(left[0]).path(), QFileInfo(Relative(w.target)).path());
      EXPECT_TRUE(IsWholeFileScratchName(QFileInfo(left[0]).fileName())) << left[0].toStdString();
      ASSERT_TRUE(MakeAbandoned(WorkingHome() + "/" + left[0]));
      // A write going on beside it, and the user's files.
      const QString running = LeaveKilledWholeFileWrite(InstallFolder() + "/Acrefield");
      ASSERT_FALSE(running.isEmpty());
      const QStringList kept = {Relative(running), Relative(InstallFolder() + "/Acrefield.afnew.txt"),
                                Relative(InstallFolder() + "/notes.part-1"), Relative(Farm())};
      for (const QString& user : {kept[1], kept[2]}) {
        WriteBytes(WorkingHome() + "/" + user, "mine");
        ASSERT_TRUE(MakeAbandoned(WorkingHome() + "/" + user));
      }

      if (removal) {
        const QStringList log = Remove();
        EXPECT_EQ(log.value(log.size() - 2), "Removed.") << log.join('\n').toStdString();
        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(FilesBelowHome(), expected);
      } else {
        Install();
        EXPECT_EQ(ScratchFilesBelowHome(), QStringList({kept[0]}));
        for (const QString& path : kept) EXPECT_TRUE(QFileInfo::exists(WorkingHome() + "/" + path)) << path.toStdString();
        Remove();
      }
      for (const QString& path : kept) QFile::remove(WorkingHome() + "/" + path);
    }
  }
}

// A removal killed at each of its steps (the autostart entry, the desktop and menu
// entries, the program files, the emptied folders, the entry list, the wizard's own
// files) keeps its record and the wizard, so that it can be run again from the install
// folder; that run goes to the end and leaves nothing but the farms.
TEST(KilledWizard, RemovalKilledAtEachStepCanBeRunAgainToTheEnd) {
  if (IsStoppedCopy()) return RunRole(ChildRole());
  MakeSetup();
  const struct {
    const char* step;
    QString path;
  } steps[] = {
      {"autostart entry", AutostartFolder() + "/" + DesktopEntryFileName("Acrefield Manager Reminders")},
      {"desktop entry", UserDesktopFolder() + "/" + DesktopEntryFileName(kProduct)},
      {"icon", IconThemeAppsFolder("acrefield.svg") + "/acrefield.svg"},
      {"menu group", UserMenuFolder() + "/Tarnwick Software"},
      {"program file", InstallFolder() + "/Acrefield"},
      {"file in a sub-folder", InstallFolder() + "/sub/deep/guide.txt"},
      {"emptied sub-folder", InstallFolder() + "/sub/deep"},
      {"entry list", InstallFolder() + "/Uninstall.scu"},
      {"the wizard's own files", InstallFolder() + "/AFInstall"},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    Install();
    WriteBytes(Farm(), "farm");
    const QString path = QFileInfo(QFileInfo(s.path).absolutePath()).canonicalFilePath() + "/" + QFileInfo(s.path).fileName();
    ASSERT_TRUE(KillCopyAt(path, "remove"));
    // Stopped before that deletion: what was to go is still there, and so is the record.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_TRUE(QFileInfo::exists(InstallManifestPath(kProduct)));
    const QStringList log = Remove();
    EXPECT_EQ(log.value(log.size() - 2), "Removed.") << log.join('\n').toStdString();
    EXPECT_EQ(FilesBelowHome(), QStringList({Relative(Farm())}));
    EXPECT_FALSE(QFileInfo::exists(UserMenuFolder() + "/Tarnwick Software"));
    EXPECT_EQ(QDir(InstallFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Databases"}));
    QFile::remove(Farm());
  }
}

}  // namespace
