/*
 * Runs a Python mail server as a child process and exchanges data with it through its standard
 * streams and one folder. Start makes the key and certificate first, because the script gets their
 * paths as arguments, then waits for a "ready" line carrying four ports. After that the folder is
 * the channel: the pause goes in as a file, while events and messages are read from disk again at
 * each call.
 */
#include "support/SmtpTestServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdlib>

namespace {

// Debian's Python sees Debian's aiosmtpd; another python3 earlier on PATH may not.
constexpr const char* kPython = "/usr/bin/python3";

QString ScriptPath() {
  const char* source = std::getenv("ACRE_SOURCE_DIR");
  return QString::fromLocal8Bit(source ? source : ".") + "/tests/support/smtp-server.py";
}

// A file that is missing or cannot be opened reads as empty, so Events gives an empty list then.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

SmtpTestServer::~SmtpTestServer() {
  // Null when Start was not called or returned before launching the server.
  if (!process_) return;
  process_->closeWriteChannel();
  if (!process_->waitForFinished(5000)) {
    process_->kill();
    process_->waitForFinished(2000);
  }
}

bool SmtpTestServer::Start(const QString& folder, QString* reason) {
  folder_ = folder;
  QDir().mkpath(folder);
  const QString openssl = QStandardPaths::findExecutable("openssl");
  if (openssl.isEmpty()) return *reason = "openssl is not installed", false;
  if (!QFileInfo(kPython).isExecutable()) return *reason = QString(kPython) + " is not installed", false;

  QProcess certificate;
  certificate.setWorkingDirectory(folder);
  certificate.start(openssl, {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", "key.pem", "-out", "cert.pem", "-days", "1", "-subj", "/CN=localhost",
                              "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
  if (!certificate.waitForFinished(30000) || certificate.exitCode() != 0)
    return *reason = "openssl made no certificate: " + QString::fromLocal8Bit(certificate.readAllStandardError()), false;

  process_ = std::make_unique<QProcess>();
  process_->setWorkingDirectory(folder);
  process_->start(kPython, {ScriptPath(), folder, folder + "/cert.pem", folder + "/key.pem", kUser, kPassword});
  // The line may arrive in pieces. The 20 seconds limit each wait, not the whole loop; a timeout
  // or an ended child leaves the line incomplete for the word check.
  QByteArray line;
  while (!line.contains('\n') && process_->waitForReadyRead(20000)) line += process_->readAllStandardOutput();
  const QStringList words = QString::fromLatin1(line).trimmed().split(' ');
  if (words.size() != 5 || words[0] != "ready") {
    process_->waitForFinished(2000);
    *reason = "the SMTP test server did not start (is python3-aiosmtpd installed?): " +
              QString::fromLocal8Bit(process_->readAllStandardError()).right(600);
    return false;
  }
  // "ready 4001 4002 4003 4004" puts 4001 in ports_[0], the STARTTLS port, and 4004 in ports_[3],
  // the paused one.
  for (int i = 0; i < 4; ++i) ports_[i] = words[i + 1].toInt();
  return true;
}

void SmtpTestServer::SetDataPause(double seconds) const {
  QFile file(folder_ + "/pause");
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(QByteArray::number(seconds));
}

QStringList SmtpTestServer::Events() const {
  return QString::fromUtf8(ReadFile(folder_ + "/events.log")).split('\n', Qt::SkipEmptyParts);
}

std::vector<SmtpTestServer::Message> SmtpTestServer::Received() const {
  std::vector<Message> messages;
  const QStringList files = QDir(folder_).entryList({"*.eml"}, QDir::Files, QDir::Name);
  for (const QString& name : files) {
    const QString stem = folder_ + "/" + QFileInfo(name).completeBaseName();
    const QStringList envelope = QString::fromUtf8(ReadFile(stem + ".env")).split('\n', Qt::SkipEmptyParts);
    Message message;
    // Lines "plain", "a", "b", "c" give listener "plain", sender "a" and recipients "b" and "c";
    // value() gives an empty string for an absent line.
    message.listener = envelope.value(0);
    message.mailFrom = envelope.value(1);
    message.rcptTo = envelope.mid(2);
    message.data = ReadFile(stem + ".eml");
    messages.push_back(message);
  }
  return messages;
}
