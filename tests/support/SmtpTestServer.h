// A real SMTP server on 127.0.0.1 for the mail tests (smtp-server.py beside this file,
// run with the system's Python and its aiosmtpd), with a certificate made for the run
// by openssl. It listens four times: STARTTLS required, TLS from the start, plain, and
// plain with a pause before its answer to the data.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class SmtpTestServer {
 public:
  static constexpr const char* kUser = "farmer";
  static constexpr const char* kPassword = "Hay-Bale-7319";

  SmtpTestServer() = default;
  ~SmtpTestServer();
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  // Starts the server keeping its files in `folder`. False, with the reason, when a
  // component it needs is missing or it does not come up.
  bool Start(const QString& folder, QString* reason);

  int StartTlsPort() const { return ports_[0]; }
  int TlsPort() const { return ports_[1]; }
  int PlainPort() const { return ports_[2]; }
  // Plain; keeps each message at once, then waits SetDataPause's seconds before answering it.
  int PausedPort() const { return ports_[3]; }
  void SetDataPause(double seconds) const;
  // The certificate the server shows, to be trusted as a certificate authority.
  QString CaFile() const { return folder_ + "/cert.pem"; }

  // "connect LISTENER" and "auth LISTENER tls=0|1 ok=0|1" lines, oldest first.
  QStringList Events() const;

  struct Message {
    QString listener;
    QString mailFrom;
    QStringList rcptTo;
    QByteArray data;  // the DATA bytes as the server received them
  };
  std::vector<Message> Received() const;

 private:
  QString folder_;
  std::unique_ptr<QProcess> process_;
  int ports_[4] = {0, 0, 0, 0};
};
