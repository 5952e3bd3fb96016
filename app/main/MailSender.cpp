#include "main/MailSender.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"

#include "core/mail/MailQueue.h"
#include "core/mail/MailSending.h"
#include "core/mail/SmtpPassword.h"
#include "ui/DialogLayout.h"

#include <QLabel>
#include <QMetaObject>
#include <QPointer>

namespace {

// The keyring is asked on the window's thread, which runs the event loop its answer
// needs; the sender waits for it.
QString ReadPasswordOnWindowThread(QWidget* window) {
  QString password;
  QMetaObject::invokeMethod(
      window,
      [&password] {
        if (ReadSmtpPassword(&password) != SecretResult::Ok) password.clear();
      },
      Qt::BlockingQueuedConnection);
  return password;
}

}  // namespace

void PostMailStatus(QWidget* window, const QString& text) {
  if (!window) return;
  // Queued: the label is touched on its own thread only; a window that has gone takes
  // its pending calls with it.
  QMetaObject::invokeMethod(
      window,
      [window, text] {
        DialogLayout* layout = DialogLayout::Of(window);
        if (auto* label = layout ? layout->control<QLabel>(MainDlg::kEmailStatus) : nullptr) label->setText(text);
      },
      Qt::QueuedConnection);
}

void MailSenderThread(QWidget* window) {
  MailSenderSetup setup;
  setup.folder = MailQueueFolder();
  setup.readSettings = [] { return ReadEmailSettings(); };
  setup.readPassword = [window] { return ReadPasswordOnWindowThread(window); };
  setup.exiting = &ExitingFlag;
  setup.abort = &MailTransferAbort();
  setup.status = [window](const QString& text) { PostMailStatus(window, text); };
  RemoveAbandonedQueueScratch(setup.folder);
  while (WaitMailEvent()) {
    if (ExitingFlag) return;
    RunMailSenderWake(setup);
  }
}
