// A real https server on 127.0.0.1 for the Internet tests: a certificate made for the
// test with openssl, Python's http.server wrapped in TLS (https_server.py) on a free
// port, serving the files of a folder. The programs trust the certificate through the
// CA file setting; nothing switches verification off.
#pragma once

#include "internet/InternetJob.h"

#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "support/ClosedLoopbackPort.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

class HttpsServer {
 public:
  // Starts the server; `error` says why when it could not.
  bool start(QString* error) {
    folder_ = TestHome() + QStringLiteral("/https/");
    root_ = folder_ + QStringLiteral("root/");
    QDir().mkpath(root_);
    QProcess openssl;
    openssl.setWorkingDirectory(folder_);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                   QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                   QStringLiteral("-keyout"), QStringLiteral("key.pem"), QStringLiteral("-out"),
                   QStringLiteral("cert.pem"), QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
      *error = QStringLiteral("openssl could not make a certificate: ") + openssl.errorString();
      return false;
    }
    const QString script = qEnvironmentVariable("ACRE_SOURCE_DIR") + QStringLiteral("/tests/app/internet/https_server.py");
    server_.setWorkingDirectory(folder_);
    server_.start(QStringLiteral("/usr/bin/python3"),
                  {script, root_, folder_ + QStringLiteral("cert.pem"), folder_ + QStringLiteral("key.pem")});
    // It names its port once it listens, in one line that may come in pieces.
    QByteArray line;
    while (!line.contains('\n') && server_.waitForReadyRead(60000)) line += server_.readAllStandardOutput();
    if (!line.contains('\n')) {
      *error = QStringLiteral("the https server did not start: ") + QString::fromUtf8(server_.readAllStandardError());
      return false;
    }
    port_ = QString::fromUtf8(line).trimmed().toInt();
    if (port_ <= 0) {
      *error = QStringLiteral("the https server named no port");
      return false;
    }
    return true;
  }

  ~HttpsServer() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.closeWriteChannel();  // the server ends when its input closes
    if (!server_.waitForFinished(5000)) server_.kill();
    server_.waitForFinished(5000);
  }

  QString address() const { return QStringLiteral("https://127.0.0.1:%1").arg(port_); }
  QString caFile() const { return folder_ + QStringLiteral("cert.pem"); }
  QString root() const { return root_; }

  // A file the server serves (`name` relative to its root, folders made).
  void put(const QString& name, const QByteArray& content) const {
    const QString path = root_ + name;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
  }
  // What the last POST carried: its Content-Type, a line feed, its body.
  QByteArray posted() const {
    QFile file(root_ + QStringLiteral("posted.txt"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Requests under /hold/ wait until release(), from now on.
  void hold() const { QFile::remove(root_ + QStringLiteral("release")); }
  void release() const { put(QStringLiteral("release"), QByteArray()); }

  // Makes the programs use this server.
  void useForPrograms() const {
    WriteRegistryString(0, ProductKeyPath, kWebServerValue, kDefaultsSubKey, U16(address()));
    WriteRegistryString(0, ProductKeyPath, kWebServerCaFileValue, kDefaultsSubKey, U16(caFile()));
  }

  static const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

 private:
  QProcess server_;
  QString folder_;
  QString root_;
  int port_ = 0;
};

// A test with a running server; skipped (not passed) when one cannot start here.
class HttpsTest : public testing::Test {
 protected:
  void SetUp() override {
    QString error;
    if (!server_.start(&error)) GTEST_SKIP() << error.toStdString();
  }

  HttpsServer server_;
};
