// The farm lock: one holder at a time across descriptors and processes, one lock file
// for every spelling of a name, released with its holder.
#include "db/FarmLock.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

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

}  // namespace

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
  bool inUse = false;
  for (int i = 0; i < 500 && !inUse; ++i) {
    inUse = Probe(QStringLiteral("Home")) == FarmLockResult::InUse;
    if (!inUse) QThread::msleep(10);
  }
  EXPECT_TRUE(inUse);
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
