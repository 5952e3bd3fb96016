/*
 * Sends a test message to the user's own address with the settings given and reports each stage
 * through the `post` callback as a text number, its English text and an argument. RunSmtpTest
 * configures a MailManager, sends and closes the connection; when sending or closing fails,
 * DiagnoseSmtpError turns the manager's last result into a message, probing the server again if
 * that result is not specific enough.
 */
#include "core/SmtpTest.h"

#include "core/Texts.h"

namespace {

std::string Utf8(const QString& text) { return text.toStdString(); }

}  // namespace

void DiagnoseSmtpError(MailManager& manager, const SmtpTestStatus& post) {
  switch (manager.LastResult()) {
    case MailResult::LoginRefused:
      post(11985, u"Login information is invalid", {});
      return;
    case MailResult::UnknownHost:
      post(11984, u"Server is invalid (unknown host)", {});
      return;
    case MailResult::ConnectFailed:
      post(11983, u"The port is invalid (blocked)", {});
      return;
    // A cancelled run posts no error.
    case MailResult::Cancelled:
      return;
    default:
      break;
  }
  post(11982, u"An error occurred, evaluating... (Please Wait)", {});
  // The probes go from the outside in: login is tried only once the connection works, so a failure
  // points to the first stage that breaks.
  if (!manager.VerifySmtpConnection())
    post(11980, u"Connection information is invalid or access to the Internet may be blocked", {});
  else if (manager.VerifySmtpLogin())
    post(11981, u"Error Sending Email although connection and login information appears correct", {});
  else
    post(11985, u"Login information is invalid", {});
}

bool RunSmtpTest(const SmtpTestSettings& settings, const std::atomic<bool>& cancel, const SmtpTestStatus& post) {
  post(10934, u"Initializing...", {});
  MailManager manager;
  // The manager gets the flag's address, so the caller's flag must outlive this run.
  manager.put_AbortFlag(&cancel);
  if (manager.get_ConnectTimeout() != settings.timeout) manager.put_ConnectTimeout(settings.timeout);
  manager.put_SmtpHost(Utf8(settings.server));
  // A password without a user name is ignored.
  if (!settings.user.isEmpty()) {
    manager.put_SmtpUsername(Utf8(settings.user));
    if (!settings.password.isEmpty()) manager.put_SmtpPassword(Utf8(settings.password));
  }
  // 1 selects STARTTLS and 2 SSL from the start; any other value sets neither.
  if (settings.encryption == 1) manager.put_StartTLS(true);
  if (settings.encryption == 2) manager.put_SmtpSsl(true);
  manager.put_SmtpPort(settings.port);
  manager.put_AllowPlainLogin(settings.allowPlainLogin);
  if (!settings.caFile.isEmpty()) manager.put_CaFile(Utf8(settings.caFile));

  EmailMessage message;
  const std::string text = Utf8(Text(11989, u"Testing Email Connectivity from Acrefield Manager"));
  message.put_Subject(text);
  message.put_Body(text);
  const QString from = (settings.name + " <" + settings.address + ">").left(255);
  const bool addressed = message.put_From(Utf8(from)) && message.AddTo("", Utf8(settings.address));

  post(10987, u"Sending Test Email to %s... (Please Wait)", settings.address.left(200));
  // An address the message refused skips the send, and the manager then has no send result to
  // diagnose, so that case posts its own text below.
  const bool sent = addressed && manager.SendEmail(message);
  if (!addressed) {
    post(11980, u"Connection information is invalid or access to the Internet may be blocked", {});
  } else if (!sent) {
    DiagnoseSmtpError(manager, post);
  }
  if (!manager.CloseSmtpConnection()) DiagnoseSmtpError(manager, post);
  else if (sent) post(10935, u"Successful", {});
  return sent;
}
