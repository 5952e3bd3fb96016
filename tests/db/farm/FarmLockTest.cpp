// The farm lock: one holder at a time across descriptors and processes, one lock file
// for every spelling of a name, released with its holder, who is named to the others.
#include "db/farm/FarmLock.h"

#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FarmLockTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = TestHome() + QStringLiteral("/Databases/");
    QDir().mkpath(folder_);
  }
  FarmLockResult Probe(const QString& farm) {
    int lock = -1;
    const FarmLockResult result = TryLockFarm(folder_, farm, &lock);
    ReleaseFarmLock(&lock);
    return result;
  }
  QString folder_;
};

struct stat Stat(const QString& path) {
  struct stat info {};
  ::stat(QFile::encodeName(path).constData(), &info);
  return info;
}

}  // namespace

TEST_F(FarmLockTest, EveryUserOfASharedFolderCanTakeTheLockWhoeverMadeItsFile) {
  // A folder every user of the computer may write, as the shared application folder is.
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/shared-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
  const QString folder = shared.path() + u'/';
  const bool root = CanBeOtherUser();
  // Takes and lets go of the farm's lock as the other user: 0 when it was taken.
  const auto otherUserTakes = [&](const QString& farm) {
    return AsOtherUser([&] {
      int lock = -1;
      const FarmLockResult result = TryLockFarm(folder, farm, &lock);
      ReleaseFarmLock(&lock);
      return result == FarmLockResult::Taken ? 0 : 1;
    });
  };

  for (const mode_t mask : {mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    const QString farm = QStringLiteral("Farm%1").arg(mask, 0, 8);
    const mode_t before = ::umask(mask);
    int lock = -1;
    EXPECT_EQ(TryLockFarm(folder, farm, &lock), FarmLockResult::Taken);
    ReleaseFarmLock(&lock);
    ::umask(before);
    const struct stat made = Stat(FarmLockPath(folder, farm));
    EXPECT_EQ(made.st_mode & 07777, 0666u);
    EXPECT_EQ(made.st_uid, ::geteuid());
    if (root) {
      EXPECT_EQ(otherUserTakes(farm), 0);
    }
  }

  // A lock file of this user that its umask narrowed is opened up at its next lock.
  const QString narrowed = FarmLockPath(folder, QStringLiteral("Farm22"));
  ASSERT_EQ(::chmod(QFile::encodeName(narrowed).constData(), 0644), 0);
  int lock = -1;
  ASSERT_EQ(TryLockFarm(folder, QStringLiteral("Farm22"), &lock), FarmLockResult::Taken);
  ReleaseFarmLock(&lock);
  EXPECT_EQ(Stat(narrowed).st_mode & 07777, 0666u);
  if (!root) return;

  // One another user made that way, which only its owner could open up, is taken all
  // the same: for reading, which is all the lock needs, and it still excludes.
  ASSERT_EQ(::chmod(QFile::encodeName(narrowed).constData(), 0644), 0);
  EXPECT_EQ(otherUserTakes(QStringLiteral("Farm22")), 0);
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const pid_t holder = ::fork();
  if (holder == 0) {
    ::close(pipeEnds[0]);
    BecomeOtherUser();
    int held = -1;
    const char taken = TryLockFarm(folder, QStringLiteral("Farm22"), &held) == FarmLockResult::Taken ? 'y' : 'n';
    [[maybe_unused]] const ssize_t told = ::write(pipeEnds[1], &taken, 1);
    // Holds the lock until the test ends it.
    for (;;) ::pause();
  }
  ::close(pipeEnds[1]);
  char taken = 0;
  EXPECT_EQ(::read(pipeEnds[0], &taken, 1), 1);
  ::close(pipeEnds[0]);
  EXPECT_EQ(taken, 'y');
  int other = -1;
  EXPECT_EQ(TryLockFarm(folder, QStringLiteral("Farm22"), &other), FarmLockResult::InUse);
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
}

TEST_F(FarmLockTest, ALockThatCannotBeTakenForAnotherReasonSaysWhy) {
  // Something other than a lock file under its name: the reason goes to the user.
  ASSERT_TRUE(QDir().mkpath(FarmLockPath(folder_, QStringLiteral("Hill"))));
  int lock = 7;
  int error = 0;
  EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("Hill"), &lock, &error), FarmLockResult::Failed);
  EXPECT_EQ(lock, -1);
  EXPECT_EQ(error, EISDIR);
  EXPECT_EQ(FarmLockFailedText(QStringLiteral("Hill"), error),
            QStringLiteral("The Acrefield 'Hill' cannot be opened: its lock file cannot be used (Is a directory)."));
}

TEST_F(FarmLockTest, OneHolderAtATimeAndNamesThatDifferInCaseShareTheLock) {
  EXPECT_EQ(FarmLockPath(folder_, QStringLiteral("Müller Farm")), folder_ + QStringLiteral(".müller farm.lock"));
  int held = -1;
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Müller Farm"), &held), FarmLockResult::Taken);
  EXPECT_GE(held, 0);
  EXPECT_TRUE(QFileInfo(FarmLockPath(folder_, QStringLiteral("MÜLLER FARM"))).isHidden());
  EXPECT_EQ(Probe(QStringLiteral("MÜLLER FARM")), FarmLockResult::InUse);
  EXPECT_EQ(Probe(QStringLiteral("Other")), FarmLockResult::Taken);
  ReleaseFarmLock(&held);
  EXPECT_EQ(held, -1);
  ReleaseFarmLock(&held);  // a second release does nothing
  EXPECT_EQ(Probe(QStringLiteral("müller farm")), FarmLockResult::Taken);
}

TEST_F(FarmLockTest, ALockHeldByAnotherProcessIsInUseUntilThatProcessEnds) {
  QProcess holder;
  holder.start(QStringLiteral("flock"), {QStringLiteral("--close"), FarmLockPath(folder_, QStringLiteral("Home")), QStringLiteral("cat")});
  ASSERT_TRUE(holder.waitForStarted());
  EXPECT_TRUE(QTest::qWaitFor([&] { return Probe(QStringLiteral("Home")) == FarmLockResult::InUse; }, 20000));
  // Killed, not ended: the kernel releases the lock all the same. flock(1) forks the
  // command, and a child not yet past closing its copy of the descriptor still holds
  // the lock for a moment after the holder is gone.
  holder.kill();
  holder.waitForFinished();
  EXPECT_TRUE(QTest::qWaitFor([&] { return Probe(QStringLiteral("Home")) == FarmLockResult::Taken; }, 10000));
}

TEST_F(FarmLockTest, ANameThatCannotBeALockFileFails) {
  int lock = 7;
  EXPECT_EQ(TryLockFarm(folder_, QString(), &lock), FarmLockResult::Failed);
  EXPECT_EQ(lock, -1);
  EXPECT_EQ(TryLockFarm(folder_, QStringLiteral("a/b"), &lock), FarmLockResult::Failed);
  EXPECT_EQ(TryLockFarm(folder_ + QStringLiteral("missing/"), QStringLiteral("Home"), &lock), FarmLockResult::Failed);
}

TEST_F(FarmLockTest, WhoeverFindsTheFarmInUseIsToldWhoHoldsIt) {
  int held = -1;
  ASSERT_EQ(TryLockFarm(folder_, QStringLiteral("Home"), &held), FarmLockResult::Taken);
  const FarmLockHolder holder = ReadFarmLockHolder(folder_, QStringLiteral("HOME"));
  EXPECT_EQ(holder.program, QCoreApplication::applicationName());
  EXPECT_FALSE(holder.user.isEmpty());
  EXPECT_EQ(holder.host, QSysInfo::machineHostName());
  const QString text = FarmInUseText(QStringLiteral("Home"), holder);
  EXPECT_TRUE(text.startsWith(QStringLiteral("Cannot open 'Home': ") + holder.user)) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("reminder"))) << text.toStdString();
  ReleaseFarmLock(&held);

  // A lock file that names nobody (a holder that wrote nothing): the old words.
  QFile file(FarmLockPath(folder_, QStringLiteral("Home")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.close();
  EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Home")).known());
  EXPECT_EQ(FarmInUseText(QStringLiteral("Home"), {}),
            QStringLiteral("Cannot open 'Home' while you are updating or deleting a reminder"));
}

TEST_F(FarmLockTest, WhatALockFileSaysIsOnlyShownAsPlainShortWords) {
  // Anyone who can write the folder can write the file.
  QFile file(FarmLockPath(folder_, QStringLiteral("Home")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(QStringLiteral("program=<img src=x>Acre\u202Eevil\r\nuser=%1\x01\nhost=%s%d\nuser=second\n")
                 .arg(QString(500, u'a'))
                 .toUtf8());
  file.write(QByteArray(4096, 'x'));
  file.close();
  const FarmLockHolder holder = ReadFarmLockHolder(folder_, QStringLiteral("Home"));
  EXPECT_EQ(holder.program, QStringLiteral("img src=xAcreevil"));
  EXPECT_EQ(holder.user, QStringLiteral("second"));
  EXPECT_EQ(holder.host, QStringLiteral("%s%d"));
  EXPECT_EQ(FarmInUseText(QStringLiteral("Home"), {QStringLiteral("P"), QStringLiteral("%s"), QStringLiteral("%s")}),
            QStringLiteral("Cannot open 'Home': %s (%s) has it open in P"));

  // Something other than a file under the lock file's name neither blocks nor is read.
  ASSERT_TRUE(QFile::remove(FarmLockPath(folder_, QStringLiteral("Home"))));
  ASSERT_EQ(::mkfifo(FarmLockPath(folder_, QStringLiteral("Home")).toLocal8Bit().constData(), 0600), 0);
  EXPECT_FALSE(ReadFarmLockHolder(folder_, QStringLiteral("Home")).known());
}
