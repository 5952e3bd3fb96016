// A test fixture with a real keyring: a session bus of its own with gnome-keyring's
// Secret Service on it, unlocked, keeping its keyring in the test's home. The test is
// skipped, with the reason, when the bus or the keyring cannot be started.
#pragma once

#include "core/mail/SmtpPassword.h"
#include "support/ChildProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>

class KeyringSession : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"dbus-daemon", "gnome-keyring-daemon"})
      if (QStandardPaths::findExecutable(program).isEmpty()) GTEST_SKIP() << program << " is not installed";
    // A session bus that starts no service on demand: with the system's service files a
    // question asked before our daemon holds the Secret Service's name started a daemon
    // of the bus's own, without the unlocked keyring, which then kept the name.
    const QString config = TestHome() + "/session-bus.conf";
    QFile configFile(config);
    if (!configFile.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        configFile.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:tmpdir=/tmp</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n") < 0)
      GTEST_SKIP() << "the session bus's configuration could not be written";
    configFile.close();
    bus_ = std::make_unique<QProcess>();
    EndWithTestProgram(*bus_);
    bus_->start("dbus-daemon", {"--config-file=" + config, "--nofork", "--print-address=1"});
    QByteArray address;
    while (!address.contains('\n') && bus_->waitForReadyRead(10000)) address += bus_->readAllStandardOutput();
    if (address.trimmed().isEmpty()) GTEST_SKIP() << "no session bus could be started";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed().constData(), 1);

    // A daemon that is asked before it has made its unlocked keyring may keep a locked
    // one ("Cannot create an item in a locked collection"), as seen under a heavy load:
    // such a daemon is stopped and a fresh one started on an empty keyring folder.
    QString error;
    for (int attempt = 1; attempt <= 3; ++attempt) {
      if (attempt > 1) {
        StopProcess(*keyring_);
        QDir(TestHome() + "/.local/share/keyrings").removeRecursively();
      }
      switch (StartUnlockedKeyring(&error)) {
        case Start::kTakesWrites: return;
        case Start::kLocked: continue;
        case Start::kNotStarted: GTEST_SKIP() << "gnome-keyring-daemon did not start";
        case Start::kNoAnswer: GTEST_SKIP() << "the keyring did not answer";
      }
    }
    FAIL() << "the keyring takes no password: " << error.toStdString();
  }

  enum class Start { kTakesWrites, kLocked, kNotStarted, kNoAnswer };

  // Starts the daemon and waits until it takes a password; kLocked with its reason in
  // `error` when it does not.
  Start StartUnlockedKeyring(QString* error) {
    keyring_ = std::make_unique<QProcess>();
    EndWithTestProgram(*keyring_);
    keyring_->start("gnome-keyring-daemon", {"--foreground", "--unlock", "--components=secrets"});
    if (!keyring_->waitForStarted(10000)) return Start::kNotStarted;
    keyring_->write("unlock-for-test");
    keyring_->closeWriteChannel();
    // The daemon takes the Secret Service's name a moment after it starts.
    QElapsedTimer waited;
    waited.start();
    QString password;
    while (ReadSmtpPassword(&password) != SecretResult::NotFound && waited.elapsed() < 10000) QThread::msleep(100);
    if (ReadSmtpPassword(&password) != SecretResult::NotFound) return Start::kNoAnswer;
    // It answers searches before the unlocked keyring it makes takes writes: on a busy
    // machine a write in that moment fails. Wait until one goes through, then remove it.
    waited.restart();
    while (WriteSmtpPassword(QStringLiteral("probe"), error) != SecretResult::Ok) {
      if (waited.elapsed() > 30000) return Start::kLocked;
      QThread::msleep(200);
    }
    return DeleteSmtpPassword(error) == SecretResult::Ok ? Start::kTakesWrites : Start::kLocked;
  }

  void TearDown() override {
    for (auto* process : {keyring_.get(), bus_.get()})
      if (process) StopProcess(*process);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

 private:
  std::unique_ptr<QProcess> bus_;
  std::unique_ptr<QProcess> keyring_;
};
