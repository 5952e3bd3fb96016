// The reminders program as two processes: the first copy keeps running, a second start
// hands over to it through its socket and ends at once; the installer's request over the
// same socket ends the first.
#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "ui/desktop/SingleInstance.h"

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class RemindersProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // An application folder chosen already, so that the program asks nothing.
    const QString app = TestHome() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(app + QStringLiteral("Databases"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (QProcess* process : {&first_, &second_}) {
      process->setProcessEnvironment(environment);
      process->setProgram(BuiltProgramPath(QStringLiteral("AFReminders")));
    }
  }
  void TearDown() override {
    for (QProcess* process : {&first_, &second_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->kill();
      process->waitForFinished();
    }
  }

  QProcess first_;
  QProcess second_;
};

TEST_F(RemindersProgramTest, SecondStartHandsOverAndTheInstallersRequestEndsTheFirst) {
  const QString socket = SingleInstance::SocketPath(QString::fromLatin1(kRemindersInstanceName));
  first_.start();
  ASSERT_TRUE(first_.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(socket) || first_.state() == QProcess::NotRunning; }, 60000));
  ASSERT_EQ(first_.state(), QProcess::Running) << first_.readAllStandardError().constData();

  second_.start();
  ASSERT_TRUE(second_.waitForFinished(60000));
  EXPECT_EQ(second_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second_.exitCode(), 0) << second_.readAllStandardError().constData();
  // The first copy goes on and still answers.
  QTest::qWait(300);
  EXPECT_EQ(first_.state(), QProcess::Running);
  EXPECT_TRUE(QFile::exists(socket));

  EXPECT_TRUE(SingleInstance::AskRunningCopyToQuit(QString::fromLatin1(kRemindersInstanceName), 30000));
  ASSERT_TRUE(first_.waitForFinished(30000));
  EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(first_.exitCode(), 0) << first_.readAllStandardError().constData();
  EXPECT_FALSE(QFile::exists(socket));
}

}  // namespace
