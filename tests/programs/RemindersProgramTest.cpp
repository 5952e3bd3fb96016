// The reminders program as two processes: the first copy keeps running, a second start
// hands over to it through its socket and ends at once; the installer's request over the
// same socket ends the first. So wherever the socket has to live.
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "ui/desktop/SingleInstance.h"

#include "support/ChildProcess.h"
#include "support/ScopedEnv.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <unistd.h>

namespace {

class RemindersProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // An application folder chosen already, so that the program asks nothing.
    const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(app + QStringLiteral("Databases"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
  }
  void TearDown() override {
    for (QProcess* process : {&first_, &second_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished();
    }
  }

  // Starts a copy, then a second one that must hand over to it and end, then asks the first
  // to end as the installer does; with the environment as it is now, but for the
  // variable `laterWithout` (when given), which the second copy and the installer's
  // request go without (as a shell outside the user's session does).
  void SecondStartHandsOverAndTheInstallersRequestEndsTheFirst(const char* laterWithout = nullptr) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (QProcess* process : {&first_, &second_}) {
      process->setProcessEnvironment(environment);
      process->setProgram(BuiltProgramPath(QStringLiteral("AFReminders")));
      EndWithTestProgram(*process);
    }
    if (laterWithout) environment.remove(QString::fromLatin1(laterWithout));
    second_.setProcessEnvironment(environment);
    const QStringList sockets = SingleInstance::SocketPaths(QString::fromLatin1(kRemindersInstanceName));
    ASSERT_FALSE(sockets.isEmpty());
    const auto socketsThere = [&] {
      return std::all_of(sockets.begin(), sockets.end(), [](const QString& socket) { return QFile::exists(socket); });
    };
    first_.start();
    ASSERT_TRUE(first_.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return socketsThere() || first_.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(first_.state(), QProcess::Running) << first_.readAllStandardError().constData();

    second_.start();
    ASSERT_TRUE(second_.waitForFinished(60000));
    EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second_.exitCode(), 0) << second_.readAllStandardError().constData();
    // The first copy goes on and still answers: a later copy finds it and hands over too.
    EXPECT_TRUE(SingleInstance(QString::fromLatin1(kRemindersInstanceName)).handOverToRunningCopy());
    EXPECT_EQ(first_.state(), QProcess::Running);
    EXPECT_TRUE(socketsThere());

    {
      std::optional<ScopedEnv> installerEnvironment;
      if (laterWithout) installerEnvironment.emplace(laterWithout, nullptr);
      EXPECT_TRUE(SingleInstance::AskRunningCopyToQuit(QString::fromLatin1(kRemindersInstanceName), 30000));
    }
    ASSERT_TRUE(first_.waitForFinished(30000));
    EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first_.exitCode(), 0) << first_.readAllStandardError().constData();
    for (const QString& socket : sockets) EXPECT_FALSE(QFile::exists(socket)) << socket.toStdString();
  }

  QProcess first_;
  QProcess second_;
};

TEST_F(RemindersProgramTest, SecondStartHandsOverAndTheInstallersRequestEndsTheFirst) {
  SecondStartHandsOverAndTheInstallersRequestEndsTheFirst();
}

// A copy started in the session is found by a second start and an install from a shell
// without the session's runtime folder (su, sudo), which would otherwise run a second
// copy that signals every reminder again, and leave the first running through an install.
TEST_F(RemindersProgramTest, StartsWithoutTheSessionsRuntimeFolderFindTheCopyOfTheSession) {
  SecondStartHandsOverAndTheInstallersRequestEndsTheFirst("XDG_RUNTIME_DIR");
}

// Without a runtime folder the name another user made first in the temporary folder
// changes nothing: the copies still find each other, and the installer finds the first.
TEST_F(RemindersProgramTest, WithoutARuntimeFolderAnotherUserCannotSwitchTheGuardOff) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can make a folder that belongs to another user";
  const QString temp = TestHome() + QStringLiteral("/tmp");
  QDir().mkpath(temp);
  ASSERT_EQ(::chmod(QFile::encodeName(temp).constData(), 01777), 0);
  const QString taken = temp + QStringLiteral("/acrefield-%1").arg(::getuid());
  QDir().mkpath(taken);
  ASSERT_EQ(::chown(QFile::encodeName(taken).constData(), 65534, 65534), 0);
  const ScopedEnv tempFolder("TMPDIR", &temp);
  const ScopedEnv noRuntimeFolder("XDG_RUNTIME_DIR", nullptr);
  SecondStartHandsOverAndTheInstallersRequestEndsTheFirst();
}

// A home so deep that the socket's path does not fit in a socket's address.
TEST_F(RemindersProgramTest, AHomeTooDeepForASocketAddressStillHasOneCopy) {
  const QString home = TestHome() + QStringLiteral("/%1/%1/%1").arg(QString(60, u'h'));
  QDir().mkpath(home);
  const ScopedEnv deepHome("HOME", &home);
  const ScopedEnv noRuntimeFolder("XDG_RUNTIME_DIR", nullptr);
  const ScopedEnv noStateFolder("XDG_STATE_HOME", nullptr);
  ASSERT_TRUE(SingleInstance::SocketPaths(QString::fromLatin1(kRemindersInstanceName)).value(0).startsWith(home));
  SecondStartHandsOverAndTheInstallersRequestEndsTheFirst();
}

}  // namespace
