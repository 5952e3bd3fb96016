/*
 * Runs the current test case again in a copy of the test program with a library preloaded, and
 * either kills the copy at a chosen rename or delete, or lets one of its threads be held there.
 * KillCopyAt hands its instructions over in environment variables, which IsStoppedCopy, ChildRole
 * and WorkingHome read back in the copy. For holding, InCopyHoldingDeletes starts the copy, and
 * inside it HeldDelete sets the variables the library reads and releases the thread through a
 * named pipe.
 */
#include "support/StopAtFile.h"

#include "support/ChildProcess.h"
#include "support/RefusedModes.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kStopVariable[] = "ACRE_STOP_AT_PATH";
constexpr char kRoleVariable[] = "ACRE_STOP_ROLE";
constexpr char kHomeVariable[] = "ACRE_STOP_HOME";
// The home variables the copy takes over, as StartFreshTestHome sets them.
constexpr const char* kHomeVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME",
                                          "XDG_RUNTIME_DIR"};
// How long a copy may take to reach its stop: it starts a test program with sanitizers
// on a busy machine. Only a copy that never gets there waits this long.
constexpr int kStopWaitMs = 240000;

// HOME travels as ACRE_STOP_PARENT_HOME, so it outlasts the copy setting its own HOME at startup.
std::string ParentValue(const char* name) { return std::string("ACRE_STOP_PARENT_") + name; }

}  // namespace

bool IsStoppedCopy() {
  if (qEnvironmentVariableIsEmpty(kStopVariable)) return false;
  // The static runs the takeover once, on the first call, so a case must ask before it uses the
  // home variables.
  static const bool adopted = [] {
    for (const char* name : kHomeVariables)
      if (const char* value = std::getenv(ParentValue(name).c_str())) ::setenv(name, value, 1);
    return true;
  }();
  return adopted;
}

QString ChildRole() { return qEnvironmentVariable(kRoleVariable); }

QString WorkingHome() { return IsStoppedCopy() ? qEnvironmentVariable(kHomeVariable) : TestHome(); }

bool KillCopyAt(const StopPlace& place, const QString& role) {
  // Null outside a running test, so KillCopyAt may only be called from within one.
  const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
  QProcessEnvironment environment = EnvironmentPreloading(QStringLiteral("libAcreStopAtFile.so"));
  environment.insert(QString::fromLatin1(kStopVariable), place.path);
  environment.insert(QStringLiteral("ACRE_STOP_AT_OCCURRENCE"), QString::number(place.occurrence));
  // The library looks only at whether this variable exists, so even "0" would turn patterns on.
  if (place.pattern) environment.insert(QStringLiteral("ACRE_STOP_AT_PATTERN"), QStringLiteral("1"));
  environment.insert(QString::fromLatin1(kRoleVariable), role);
  environment.insert(QString::fromLatin1(kHomeVariable), TestHome());
  // The copy's own temporary home goes with this test's, however the copy ends.
  const QString temporary = TestHome() + QStringLiteral("/.copy-tmp");
  QDir().mkpath(temporary);
  environment.insert(QStringLiteral("TMPDIR"), temporary);
  // A variable unset here reaches the copy as an empty one.
  for (const char* name : kHomeVariables)
    environment.insert(QString::fromStdString(ParentValue(name)), qEnvironmentVariable(name));

  // Everything the child needs is made before the fork: it only execs.
  std::vector<std::string> words = {QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
                                    QStringLiteral("--gtest_filter=%1.%2")
                                        .arg(QString::fromUtf8(test.test_suite_name()), QString::fromUtf8(test.name()))
                                        .toStdString()};
  std::vector<std::string> settings;
  for (const QString& setting : environment.toStringList()) settings.push_back(QFile::encodeName(setting).toStdString());
  // These point into the strings of `words` and `settings`, which must not grow or change from
  // here on.
  std::vector<char*> argv, envp;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  for (std::string& setting : settings) envp.push_back(setting.data());
  envp.push_back(nullptr);
  // A file, unlike a pipe nobody reads yet, cannot fill up and block the copy.
  QTemporaryFile output;
  if (!output.open()) {
    ADD_FAILURE() << "no file for the copy's output";
    return false;
  }

  // Taken before the fork, because getpid in the child gives the child's own id.
  const pid_t parent = ::getpid();
  const pid_t child = ::fork();
  if (child == 0) {
    EndWithParent(parent);
    ::dup2(output.handle(), 1);
    ::dup2(output.handle(), 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  int status = 0;
  pid_t seen = 0;
  const bool settled = QTest::qWaitFor(
      [&] {
        // WUNTRACED reports a stop as well as an end; WNOHANG returns 0 while the copy still runs,
        // so the wait goes on.
        seen = ::waitpid(child, &status, WNOHANG | WUNTRACED);
        return seen != 0;
      },
      kStopWaitMs);
  const bool stopped = settled && seen == child && WIFSTOPPED(status);
  // A copy that ended by itself was already reaped by the wait above, and its id must not be
  // signalled.
  if (!settled || stopped) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
  }
  if (stopped) return true;
  // The copy wrote through the same file offset, which now stands at the end.
  output.seek(0);
  ADD_FAILURE() << "the copy did not stop at " << place.path.toStdString() << " #" << place.occurrence << " ("
                << role.toStdString() << "):\n"
                << output.readAll().toStdString();
  return false;
}

namespace {

constexpr char kHoldCopyVariable[] = "ACRE_HOLD_COPY";
constexpr char kHoldPipeVariable[] = "ACRE_HOLD_PIPE";
// How long a held thread may take to come to its path on a busy machine.
constexpr int kHoldWaitMs = 120000;

// Opens the pipe for writing when a held thread has it open for reading (which lets the
// thread go on); false when none has.
bool LetHeldThreadGo(const QString& pipe) {
  // With O_NONBLOCK, opening a pipe that has no reader fails at once instead of waiting.
  const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

bool InCopyHoldingDeletes() {
  if (!qEnvironmentVariableIsEmpty(kHoldCopyVariable)) return true;
  QProcessEnvironment environment = EnvironmentPreloading(QStringLiteral("libAcreStopAtFile.so"));
  environment.insert(QString::fromLatin1(kHoldCopyVariable), QStringLiteral("1"));
  // Inherited settings go; without an occurrence or pattern the library takes the first exact
  // match.
  environment.remove(QString::fromLatin1(kStopVariable));
  environment.remove(QString::fromLatin1(kHoldPipeVariable));
  environment.remove(QStringLiteral("ACRE_STOP_AT_OCCURRENCE"));
  environment.remove(QStringLiteral("ACRE_STOP_AT_PATTERN"));
  RunCaseInCopy(environment);
  return false;
}

// Construct this before the delete starts. Only the folder is resolved, as in the library, so a
// path that is itself a link still names the link.
HeldDelete::HeldDelete(const QString& path) : pipe_(TestHome() + QStringLiteral("/.held-delete")) {
  EXPECT_EQ(::mkfifo(QFile::encodeName(pipe_).constData(), 0600), 0) << pipe_.toStdString();
  const QFileInfo file(path);
  ::setenv(kStopVariable, QFile::encodeName(file.dir().canonicalPath() + u'/' + file.fileName()).constData(), 1);
  ::setenv(kHoldPipeVariable, QFile::encodeName(pipe_).constData(), 1);
}

HeldDelete::~HeldDelete() {
  // One try without waiting, as perhaps no thread ever came; it needs the pipe's name, so the
  // removal comes last.
  if (!released_) (void)LetHeldThreadGo(pipe_);
  ::unsetenv(kHoldPipeVariable);
  ::unsetenv(kStopVariable);
  QFile::remove(pipe_);
}

bool HeldDelete::Release() {
  // After a timeout `released_` stays false, and the destructor tries once more.
  released_ = QTest::qWaitFor([&] { return LetHeldThreadGo(pipe_); }, kHoldWaitMs);
  return released_;
}
