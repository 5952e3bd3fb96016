// The test of the e-mail settings being edited: one message from the user's address to
// itself, with a plain reason when it fails. It runs on a worker thread; each status
// text goes to `post` as its text constant, and the dialog shows the last one.
#pragma once

#include "core/mail/MailManager.h"
#include "core/texts/TextTable.h"

#include <QString>

#include <atomic>
#include <functional>
#include <string>

struct SmtpTestSettings {
  QString name;
  QString address;
  QString server;
  QString user;
  QString password;
  int port = 25;
  int timeout = 30;
  int encryption = 0;  // 0 none, 1 STARTTLS, 2 TLS from the start
  bool allowPlainLogin = false;
  QString caFile;  // certificates to trust in place of the system's (empty: the system's)
};

// Reasons of our own, beside the numbered ones.
inline constexpr TextId kTextServerOffersNoEncryption{0, u"The server offers no encryption (STARTTLS)"};
inline constexpr TextId kTextLoginNeedsEncryption{
    0, u"The login is sent only over an encrypted connection: choose TLS encryption"};

// A status for the dialog: its text and, for a text with "%s", the value to put in.
using SmtpTestStatus = std::function<void(TextId text, const QString& value)>;

// Sends the test message; true when it was sent. `cancel` ends the send in progress.
bool RunSmtpTest(const SmtpTestSettings& settings, const std::atomic<bool>& cancel, const SmtpTestStatus& post);

// Posts the reason for the manager's last failure, asking the server again when the
// result alone does not tell.
void DiagnoseSmtpError(MailManager& manager, const SmtpTestStatus& post);
