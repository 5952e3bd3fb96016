// One running copy per user: a later copy reaches the first through the local socket.
#include "ui/SingleInstance.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

TEST(SingleInstanceTest, ALaterCopyAsksTheFirstToShowItselfAndHandsOver) {
  SingleInstance first(QStringLiteral("TestProgram"));
  EXPECT_FALSE(first.handOverToRunningCopy());
  ASSERT_TRUE(first.listening());
  EXPECT_TRUE(SingleInstance::SocketPath(QStringLiteral("TestProgram")).startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR")));
  QSignalSpy shown(&first, &SingleInstance::showRequested);

  SingleInstance second(QStringLiteral("TestProgram"));
  EXPECT_TRUE(second.handOverToRunningCopy());
  EXPECT_FALSE(second.listening());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 20000));

  // Another program's name is another socket.
  SingleInstance other(QStringLiteral("OtherProgram"));
  EXPECT_FALSE(other.handOverToRunningCopy());
}

TEST(SingleInstanceTest, ASocketLeftByACopyThatDiedIsTakenOver) {
  const QString path = SingleInstance::SocketPath(QStringLiteral("TestProgram"));
  {
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  }
  SingleInstance copy(QStringLiteral("TestProgram"));
  EXPECT_FALSE(copy.handOverToRunningCopy());
  EXPECT_TRUE(copy.listening());
}
