// Sends e-mail through the user's SMTP server. One manager keeps one connection open
// for several messages until it is closed or destroyed; a manager is used by one
// thread at a time. Texts in and out are UTF-8.
//
// The server's certificate and host name are always checked. The login (user name and
// password) goes over an encrypted connection only, unless the caller says the user
// chose to send it in the clear. The password never appears in an error text.
#pragma once

#include "core/mail/EmailMessage.h"

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

class StoppableTransfers;

// What the last operation came to.
enum class MailResult {
  Ok,
  LoginRefused,          // the server refused the user name or password
  UnknownHost,           // the server's name does not resolve
  ConnectFailed,         // the connection was refused or timed out
  TlsFailed,             // no encryption: certificate not trusted, wrong host ...
  EncryptionNotOffered,  // the server refused STARTTLS (it offers no encryption)
  LoginNeedsEncryption,  // a login was set on an unencrypted connection the user did not allow
  MessageRefused,        // the server refused the sender, a recipient or the message
  Unconfirmed,           // the message went out whole, but the server's answer to it never came
  InvalidSettings,       // no server, a malformed server name or port, no sender or recipient
  Cancelled,             // the abort flag was raised
  Failed,                // anything else (connection lost, out of memory ...)
};

enum class MailEncryption { None = 0, StartTls = 1, Tls = 2 };

class MailManager {
 public:
  MailManager();
  ~MailManager();
  MailManager(const MailManager&) = delete;
  MailManager& operator=(const MailManager&) = delete;

  // Seconds to wait for the connection and for each answer of the server (30 unless set).
  int get_ConnectTimeout() const { return connectTimeout_; }
  void put_ConnectTimeout(int seconds) { connectTimeout_ = seconds; }
  void put_SmtpHost(std::string_view host) { host_ = host; }
  void put_SmtpUsername(std::string_view user) { user_ = user; }
  void put_SmtpPassword(std::string_view password) { password_ = password; }
  // STARTTLS after connecting, or TLS from the first byte; neither is no encryption.
  void put_StartTLS(bool on) { encryption_ = on ? MailEncryption::StartTls : MailEncryption::None; }
  void put_SmtpSsl(bool on) { encryption_ = on ? MailEncryption::Tls : MailEncryption::None; }
  void put_SmtpPort(int port) { port_ = port; }
  // A file of certificates to trust for the server in place of the system's own.
  void put_CaFile(std::string_view path) { caFile_ = path; }
  // The user chose to send the login over an unencrypted connection.
  void put_AllowPlainLogin(bool allow) { allowPlainLogin_ = allow; }
  // A flag another thread may raise to end the operation in progress (null: none).
  // Once a message's data are out, its answer is still awaited for kAnswerGraceSeconds,
  // so that a message the server takes is known as sent.
  void put_AbortFlag(const std::atomic<bool>* flag) { abort_ = flag; }
  static constexpr int kAnswerGraceSeconds = 5;

  // Sends the message to its recipients; the connection stays open for the next one.
  bool SendEmail(const EmailMessage& message);
  // Ends the connection (when one is open).
  bool CloseSmtpConnection();
  // Reaches the server (encryption included) without logging in, on a connection of its own.
  bool VerifySmtpConnection();
  // Reaches the server and logs in, on a connection of its own.
  bool VerifySmtpLogin();
  // Reaches the server without logging in and switches to encryption by STARTTLS,
  // whatever encryption is set; LastResult() tells EncryptionNotOffered when it refuses.
  bool OffersStartTls();

  MailResult LastResult() const { return lastResult_; }
  // The last failure in words, with the server's last answer when there was one; empty after success.
  const std::string& LastErrorText() const { return lastErrorText_; }

 private:
  struct Transfer;

  bool Run(StoppableTransfers& transfers, Transfer& transfer, bool login);
  bool Verify(bool login, MailEncryption encryption);
  bool Fail(MailResult result, std::string text);

  int connectTimeout_ = 30;
  std::string host_;
  std::string user_;
  std::string password_;
  MailEncryption encryption_ = MailEncryption::None;
  int port_ = 25;
  std::string caFile_;
  bool allowPlainLogin_ = false;
  const std::atomic<bool>* abort_ = nullptr;

  // Cuts the sending connection without a goodbye: after a message the server has not
  // answered, the connection is out of step and its server may stay silent.
  void DropConnection();

  void* connection_ = nullptr;  // the libcurl handle that sends
  int socket_ = -1;             // the sending connection's socket while it is open
  std::unique_ptr<StoppableTransfers> sending_;  // where its open connection is kept
  MailResult lastResult_ = MailResult::Ok;
  std::string lastErrorText_;
};
