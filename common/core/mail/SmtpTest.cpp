/*
 * Sends one message from the edited settings through a MailManager of its own and reports progress
 * and outcome through the post callback. RunSmtpTest sets up the manager, builds the message,
 * sends it and closes the connection; a failed send or close goes to DiagnoseSmtpError, which
 * works from the manager's last result. Since a later text replaces an earlier one, the order of
 * the posts matters.
 */
#include "core/mail/SmtpTest.h"

#include "core/texts/Texts.h"

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

void DiagnoseSmtpError(MailManager& manager, const SmtpTestStatus& post) {
  switch (manager.LastResult()) {
    case MailResult::LoginRefused:
      post(kTextLoginInformationIsInvalid, {});
      return;
    case MailResult::UnknownHost:
      post(kTextServerIsInvalidUnknownHost, {});
      return;
    case MailResult::ConnectFailed:
      post(kTextThePortIsInvalidBlocked, {});
      return;
    case MailResult::EncryptionNotOffered:
      post(kTextServerOffersNoEncryption, {});
      return;
    case MailResult::LoginNeedsEncryption:
      // Nothing was sent: whether the server could encrypt decides what the user can do.
      post(kTextAnErrorOccurredEvaluatingPleaseWait, {});
      // A false answer alone does not say why, so LastResult is read again: it now tells of this
      // query, no longer of the failed send.
      if (manager.OffersStartTls())
        post(kTextLoginNeedsEncryption, {});
      else if (manager.LastResult() == MailResult::EncryptionNotOffered)
        post(kTextServerOffersNoEncryption, {});
      else
        post(kTextConnectionInformationIsInvalidOrAccess, {});
      return;
    // The user ended the test, so no reason is posted.
    case MailResult::Cancelled:
      return;
    default:
      break;
  }
  // The result names no clear cause, so the steps are tried one at a time: connection first, then
  // login. If both work, the fault lies in the sending itself.
  post(kTextAnErrorOccurredEvaluatingPleaseWait, {});
  if (!manager.VerifySmtpConnection())
    post(kTextConnectionInformationIsInvalidOrAccess, {});
  else if (manager.VerifySmtpLogin())
    post(kTextErrorSendingEmailAlthoughConnectionAnd, {});
  else
    post(kTextLoginInformationIsInvalid, {});
}

bool RunSmtpTest(const SmtpTestSettings& settings, const std::atomic<bool>& cancel, const SmtpTestStatus& post) {
  post(kTextInitializing, {});
  MailManager manager;
  manager.put_AbortFlag(&cancel);
  if (manager.get_ConnectTimeout() != settings.timeout) manager.put_ConnectTimeout(settings.timeout);
  manager.put_SmtpHost(Utf8(settings.server));
  // A password is passed on only together with a user name.
  if (!settings.user.isEmpty()) {
    manager.put_SmtpUsername(Utf8(settings.user));
    if (!settings.password.isEmpty()) manager.put_SmtpPassword(Utf8(settings.password));
  }
  if (settings.encryption == 1) manager.put_StartTLS(true);
  if (settings.encryption == 2) manager.put_SmtpSsl(true);
  manager.put_SmtpPort(settings.port);
  manager.put_AllowPlainLogin(settings.allowPlainLogin);
  if (!settings.caFile.isEmpty()) manager.put_CaFile(Utf8(settings.caFile));

  EmailMessage message;
  const std::string text = Utf8(Text(kTextTestingEmailConnectivityFromAcrefieldManager));
  message.put_Subject(text);
  message.put_Body(text);
  const QString from = (settings.name + " <" + settings.address + ">").left(255);
  // The recipient is added only when the sender was accepted; if either is refused, nothing is
  // sent.
  const bool addressed = message.put_From(Utf8(from)) && message.AddTo("", Utf8(settings.address));

  post(kTextSendingTestEmailToPleaseWait, settings.address.left(200));
  const bool sent = addressed && manager.SendEmail(message);
  if (!addressed) {
    post(kTextConnectionInformationIsInvalidOrAccess, {});
  } else if (!sent) {
    DiagnoseSmtpError(manager, post);
  }
  // Success is posted only after a clean close. When the close fails after a sent message, the
  // reason is shown but the result is still true.
  if (!manager.CloseSmtpConnection()) DiagnoseSmtpError(manager, post);
  else if (sent) post(kTextSuccessful, {});
  return sent;
}
