// The mail sender's work, free of any window: one send pass over the waiting files,
// and what the sender does each time the mail event wakes it. Status texts go to a
// function, which the program hands on to its main window.
#pragma once

#include "core/mail/EmailSettings.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

struct MailSenderSetup {
  QString folder;  // the queue folder
  // The stored settings; read again at every wake-up.
  std::function<EmailSettings()> readSettings;
  // The stored password; asked only when a user name is set.
  std::function<QString()> readPassword;
  QString caFile;  // certificates to trust in place of the system's (empty: the system's)
  // Set when the program ends: no file is started after it is seen.
  const std::atomic<int>* exiting = nullptr;
  // Raised to cut off a transfer in progress; the message then stays waiting.
  const std::atomic<bool>* abort = nullptr;
  // The e-mail status text (empty clears it).
  std::function<void(const QString& text)> status;
};

// "%d outgoing Email(s)", "%d Email(s) with Error", "Not Validated", "Not Configured".
QString OutgoingMailText(int count);
QString FailedMailText(int count);
QString UnconfirmedMailText(int count);
QString MailSettingsStateText(uint32_t status);

// One pass over the waiting files, oldest first, each claimed first (a file another
// sender holds is skipped): each is sent and renamed to ".sent", renamed to ".error"
// when the server refuses it or it cannot be read as a message (too large among it), or
// to ".unconfirmed" when it went out whole but the server's answer never came; failures
// are logged. Another user's file and a name that is no plain file are left where they
// are. `count` is the number of waiting files shown when it began.
struct SendPass {
  bool lastRename = true;  // the last rename succeeded (or none was needed)
  int handled = 0;         // files this pass claimed
  QStringList refused;     // the files left where they are, each with its reason
};
SendPass SendQueuedEmails(const MailSenderSetup& setup, const EmailSettings& settings, int count);

// What the sender does when woken: with settings that passed their test, passes until
// nothing waits (or a pass fails, or the program ends), then shows the number of failed
// messages and names (and logs) the waiting files it may not send; with other settings
// it only says so.
void RunMailSenderWake(const MailSenderSetup& setup);
