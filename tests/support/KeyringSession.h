// A test fixture with a real keyring: a session bus of its own with gnome-keyring's
// Secret Service on it, unlocked, keeping its keyring in the test's home. The test is
// skipped, with the reason, when the bus or the keyring cannot be started.
#pragma once

#include "core/mail/SmtpPassword.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

class KeyringSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"dbus-daemon", "gnome-keyring-daemon"})
      if (QStandardPaths::findExecutable(program).isEmpty()) GTEST_SKIP() << program << " is not installed";
    bus_ = std::make_unique<QProcess>();
    bus_->start("dbus-daemon", {"--session", "--nofork", "--print-address=1"});
    QByteArray address;
    while (!address.contains('\n') && bus_->waitForReadyRead(10000)) address += bus_->readAllStandardOutput();
    if (address.trimmed().isEmpty()) GTEST_SKIP() << "no session bus could be started";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed().constData(), 1);

    keyring_ = std::make_unique<QProcess>();
    keyring_->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_->waitForStarted(10000)) GTEST_SKIP() << "gnome-keyring-daemon did not start";
    keyring_->write("unlock-for-test");
    keyring_->closeWriteChannel();
    // The daemon takes the Secret Service's name a moment after it starts.
    QElapsedTimer waited;
    waited.start();
    QString password;
    while (ReadSmtpPassword(&password) != SecretResult::NotFound && waited.elapsed() < 10000) QThread::msleep(100);
    if (ReadSmtpPassword(&password) != SecretResult::NotFound) GTEST_SKIP() << "the keyring did not answer";
    // It answers searches before the unlocked keyring it makes takes writes: on a busy
    // machine a write in that moment fails. Wait until one goes through, then remove it.
    // Under a heavy load (several test programs and builds at once) that moment has
    // lasted over 20 s, so the wait is long; it ends as soon as a write goes through.
    QString error;
    waited.restart();
    SecretResult probe = SecretResult::Failed;
    while ((probe = WriteSmtpPassword(QStringLiteral("probe"), &error)) != SecretResult::Ok && waited.elapsed() < 90000)
      QThread::msleep(200);
    ASSERT_EQ(probe, SecretResult::Ok) << "the keyring takes no password: " << error.toStdString();
    ASSERT_EQ(DeleteSmtpPassword(&error), SecretResult::Ok) << "the keyring keeps the probe: " << error.toStdString();
  }

  void TearDown() override {
    for (auto* process : {keyring_.get(), bus_.get()}) {
      if (!process) continue;
      process->terminate();
      if (!process->waitForFinished(5000)) process->kill();
      process->waitForFinished(2000);
    }
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  std::unique_ptr<QProcess> bus_;
  std::unique_ptr<QProcess> keyring_;
};
