#include "core/mail/MailSending.h"

#include "core/files/FileNames.h"
#include "core/mail/EmailMessage.h"
#include "core/mail/MailManager.h"
#include "core/mail/MailQueue.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"

#include "TWACMisc.h"

namespace {

constexpr int kLogError = 2;
// Files left in the queue that the status text names; more are counted.
constexpr int kNamedRefusedFiles = 3;

bool Exiting(const MailSenderSetup& setup) {
  return (setup.exiting && *setup.exiting) || (setup.abort && *setup.abort);
}

void Status(const MailSenderSetup& setup, const QString& text) {
  if (setup.status) setup.status(text);
}

// Logs the failure and then the transport's reason on a line of its own.
void LogMailError(const MailManager* manager, TextId text, const QString& detail = {}) {
  fnLogMsg(0, ProductKeyPath, kLogError, text.number, text.text);
  const QString reason = manager ? QString::fromStdString(manager->LastErrorText()) : detail;
  fnLogMsg(0, ProductKeyPath, kLogError, 0, u"%s", reinterpret_cast<const char16_t*>(reason.utf16()));
}

void Configure(MailManager& manager, const MailSenderSetup& setup, const EmailSettings& settings) {
  const QString server = settings.server.trimmed();
  const QString user = settings.user.trimmed();
  if (manager.get_ConnectTimeout() != int(settings.timeout)) manager.put_ConnectTimeout(int(settings.timeout));
  manager.put_SmtpHost(server.toStdString());
  if (!user.isEmpty()) {
    manager.put_SmtpUsername(user.toStdString());
    const QString password = setup.readPassword ? setup.readPassword().trimmed() : QString();
    if (!password.isEmpty()) manager.put_SmtpPassword(password.toStdString());
  }
  if (settings.encryption == kEncryptionStartTls) manager.put_StartTLS(true);
  if (settings.encryption == kEncryptionSsl) manager.put_SmtpSsl(true);
  manager.put_SmtpPort(int(settings.port));
  if (!setup.caFile.isEmpty()) manager.put_CaFile(setup.caFile.toStdString());
  manager.put_AbortFlag(setup.abort);
}

}  // namespace

QString OutgoingMailText(int count) {
  return Text(kTextOutgoingEmailS).replace(QStringLiteral("%d"), QString::number(count));
}

QString FailedMailText(int count) {
  return Text(kTextEmailSWithError).replace(QStringLiteral("%d"), QString::number(count));
}

QString UnconfirmedMailText(int count) {
  return Text(0, u"%d Email(s) not confirmed").replace(QStringLiteral("%d"), QString::number(count));
}

QString MailSettingsStateText(uint32_t status) {
  return status == kEmailNotValidated ? Text(kTextNotValidated) : Text(kTextNotConfigured);
}

SendPass SendQueuedEmails(const MailSenderSetup& setup, const EmailSettings& settings, int count) {
  MailManager manager;
  Configure(manager, setup, settings);
  SendPass pass;
  for (const QString& path : ListMailFiles(kMailWaiting, setup.folder, &pass.refused)) {
    if (Exiting(setup)) break;
    MailFileClaim claim(path);
    if (!claim.held()) {
      // Another sender on the same folder has it, or has just finished it; or the name
      // stands for another user's file or no plain file by now.
      const QueueFileFault fault = claim.file().fault();
      if (fault == QueueFileFault::NotOwnFile || fault == QueueFileFault::NotPlainFile)
        pass.refused << QueueFileFaultText(fault, path);
      continue;
    }
    ++pass.handled;
    EmailMessage message;
    QByteArray text;
    QString renamed;
    if (!claim.file().ReadAll(&text) || !message.FromMime(std::string_view(text.constData(), size_t(text.size())))) {
      // Gone meanwhile (deleted by another hand): nothing to do with it.
      if (!claim.file().StillNamed()) continue;
      // A file that never loads would be tried at every pass: it is set aside.
      const QueueFileFault fault = claim.file().fault();
      LogMailError(nullptr, kTextUnableToLoadEmailToSend,
                   fault == QueueFileFault::None ? PrintableName(path) : QueueFileFaultText(fault, path));
      renamed = RenameMailFile(path, QStringLiteral("error"));
    } else if (manager.SendEmail(message)) {
      renamed = RenameMailFile(path, QStringLiteral("sent"));
    } else if (manager.LastResult() == MailResult::Cancelled) {
      // Cut off at exit before the message was out: it waits for the next start.
      break;
    } else if (manager.LastResult() == MailResult::Unconfirmed) {
      // Sending it again might deliver it twice; the user decides in the e-mail manager.
      LogMailError(&manager, kTextUnableToSendEmailDetailsFollow);
      renamed = RenameMailFile(path, QStringLiteral("unconfirmed"));
    } else {
      LogMailError(&manager, kTextUnableToSendEmailDetailsFollow);
      renamed = RenameMailFile(path, QStringLiteral("error"));
    }
    pass.lastRename = !renamed.isEmpty();
    Status(setup, OutgoingMailText(--count));
  }
  manager.CloseSmtpConnection();
  return pass;
}

void RunMailSenderWake(const MailSenderSetup& setup) {
  const EmailSettings settings = setup.readSettings ? setup.readSettings() : ReadEmailSettings();
  if (settings.status != kEmailValidated) {
    Status(setup, MailSettingsStateText(settings.status));
    return;
  }
  Status(setup, QString());
  SendPass pass;
  QStringList refused;
  // A pass that found every waiting file claimed leaves them to the senders that hold them.
  for (int waiting = CountMailFiles(kMailWaiting, setup.folder); waiting != 0 && !Exiting(setup);
       waiting = CountMailFiles(kMailWaiting, setup.folder)) {
    Status(setup, OutgoingMailText(waiting));
    pass = SendQueuedEmails(setup, settings, waiting);
    refused << pass.refused;
    if (!pass.lastRename || pass.handled == 0) break;
  }
  if (!pass.lastRename || Exiting(setup)) return;
  // Files the sender may not send stay where they are; they are named at every wake-up,
  // also when nothing else waits.
  ListMailFiles(kMailWaiting, setup.folder, &refused);
  refused.removeDuplicates();
  for (const QString& reason : refused)
    fnLogMsg(0, ProductKeyPath, kLogError, 0, u"%s", reinterpret_cast<const char16_t*>(reason.utf16()));
  const int failed = CountMailFiles(kMailFailed, setup.folder);
  const int unconfirmed = CountMailFiles(kMailUnconfirmed, setup.folder);
  QStringList status;
  if (failed != 0) status << FailedMailText(failed);
  else if (unconfirmed != 0) status << UnconfirmedMailText(unconfirmed);
  status << refused.mid(0, kNamedRefusedFiles);
  if (refused.size() > kNamedRefusedFiles)
    status << Text(0, u"%1 more files are left in the queue.").arg(refused.size() - kNamedRefusedFiles);
  Status(setup, status.join(u' '));
}
