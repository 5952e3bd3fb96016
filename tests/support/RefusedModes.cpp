/*
 * Runs the current test case a second time in a child copy of the test program, with a library
 * preloaded and a folder named in its environment. The outer run calls RunCaseWithModesRefused,
 * which prepares that environment and has RunCaseInCopy start the copy and judge its output.
 * Within the copy, RefusedModesFolder answers the folder; an empty answer marks the outer run. The
 * scoped objects share state through environment variables of the running process, set while they
 * live and removed when they end.
 */
#include "support/RefusedModes.h"

#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include <sys/stat.h>

namespace {

constexpr char kFolderVariable[] = "ACRE_REFUSED_MODES_FOLDER";
constexpr char kMadeVariable[] = "ACRE_REFUSED_MODES_MADE";
constexpr char kIgnoredVariable[] = "ACRE_REFUSED_MODES_IGNORED";
constexpr char kOwnerVariable[] = "ACRE_REFUSED_MODES_OWNER";

}  // namespace

// The sanitizer's runtime goes first, as AddressSanitizer refuses to start behind another
// preloaded library; libraries already in LD_PRELOAD are kept, at the end.
QProcessEnvironment EnvironmentPreloading(const QString& library) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  QStringList preload = SanitizerRuntimes();
  preload << BuiltProgramPath(library);
  if (!environment.value(QStringLiteral("LD_PRELOAD")).isEmpty()) preload << environment.value(QStringLiteral("LD_PRELOAD"));
  environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(u':'));
  return environment;
}

// Finds the runtime among the files mapped into this process, so the list is empty where none is
// loaded. A library has several mappings, hence the check for duplicates.
QStringList SanitizerRuntimes() {
  QStringList found;
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return found;
  for (const QByteArray& line : maps.readAll().split('\n')) {
    const qsizetype slash = line.indexOf('/');
    if (slash < 0) continue;
    const QString path = QFile::decodeName(line.mid(slash));
    if (QFileInfo(path).fileName().startsWith(QLatin1String("libasan.so")) && !found.contains(path)) found << path;
  }
  return found;
}

QString RefusedModesFolder() {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  if (folder.isEmpty()) return folder;
  // Asked to keep the mode it has, which changes nothing where the library is missing.
  const QByteArray name = QFile::encodeName(folder);
  struct stat info {};
  // The order matters: errno tells of chmod only once chmod has failed. The mask drops the file
  // type, so 040755 is asked for as 0755.
  const bool refused = ::stat(name.constData(), &info) == 0 && ::chmod(name.constData(), info.st_mode & 07777) != 0 &&
                       errno == EOPNOTSUPP;
  EXPECT_TRUE(refused) << "changes of mode are not refused in " << folder.toStdString();
  return folder;
}

// Needs a running test case, whose suite and name make the filter that picks this one case.
void RunCaseInCopy(const QProcessEnvironment& environment) {
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  QProcess copy;
  copy.setProcessEnvironment(environment);
  copy.setProcessChannelMode(QProcess::MergedChannels);
  EndWithTestProgram(copy);
  copy.start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=%1.%2").arg(QString::fromUtf8(test.test_suite_name()),
                                                         QString::fromUtf8(test.name()))});
  ASSERT_TRUE(copy.waitForStarted(-1)) << copy.errorString().toStdString();
  copy.waitForFinished(-1);
  const QByteArray output = copy.readAll();
  // A copy that ran no case, or skipped it, ends well too.
  EXPECT_TRUE(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0 &&
              output.contains("[  PASSED  ] 1 test."))
      << "the copy of the test case failed:\n" << output.toStdString();
}

void RunCaseWithModesRefused(const QString& folder) {
  ASSERT_TRUE(QDir().mkpath(folder)) << folder.toStdString();
  QProcessEnvironment environment = EnvironmentPreloading(QStringLiteral("libAcreRefusedModes.so"));
  // The folder must exist by now: canonicalFilePath answers "" for a missing one, and the copy
  // would then take itself for the outer run.
  environment.insert(QString::fromLatin1(kFolderVariable), QFileInfo(folder).canonicalFilePath());
  // The environment starts as this process's own, so settings of scoped objects alive here would
  // otherwise reach the copy.
  environment.remove(QString::fromLatin1(kMadeVariable));
  environment.remove(QString::fromLatin1(kIgnoredVariable));
  environment.remove(QString::fromLatin1(kOwnerVariable));
  RunCaseInCopy(environment);
}

// The mode is passed in octal digits: 0640 becomes "640".
ScopedModeOfNewFiles::ScopedModeOfNewFiles(mode_t mode) {
  ::setenv(kMadeVariable, QByteArray::number(uint(mode), 8).constData(), 1);
}

ScopedModeOfNewFiles::~ScopedModeOfNewFiles() { ::unsetenv(kMadeVariable); }

ScopedModeChangesIgnored::ScopedModeChangesIgnored() { ::setenv(kIgnoredVariable, "1", 1); }

ScopedModeChangesIgnored::~ScopedModeChangesIgnored() { ::unsetenv(kIgnoredVariable); }

// The uid is passed in decimal, unlike the mode: 65534 becomes "65534".
ScopedOwnerOfEveryFile::ScopedOwnerOfEveryFile(uid_t owner) {
  ::setenv(kOwnerVariable, QByteArray::number(uint(owner)).constData(), 1);
}

ScopedOwnerOfEveryFile::~ScopedOwnerOfEveryFile() { ::unsetenv(kOwnerVariable); }

// A part that `look` leaves unset gets no scoped object, so its variable stays untouched.
ScopedShareLook::ScopedShareLook(const ShareLook& look) {
  if (look.owner) owner_.emplace(*look.owner);
  if (look.mode) shown_.emplace(*look.mode);
}
