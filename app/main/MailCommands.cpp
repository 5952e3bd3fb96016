#include "main/MailCommands.h"

#include "main/MainCommands.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "mail/EditEmailDlg.h"
#include "mail/EmailManager.h"

#include "core/mail/EmailSettings.h"
#include "core/mail/MailEvent.h"
#include "ui/lists/ListExport.h"

namespace {

// Tools > Options > Email.
constexpr int kEmailOptionsCommand = 32992;

}  // namespace

bool IsMailCommand(int commandId) { return commandId == MainDlg::kEmail; }

bool RunMailCommand(QWidget* window, int commandId) {
  if (commandId != MainDlg::kEmail) return false;
  const bool optionsAvailable = IsMainCommandAvailable(kEmailOptionsCommand);
  if (ReadEmailSettings().status != kEmailValidated && optionsAvailable)
    RunMainCommand(window, kEmailOptionsCommand, 0);
  // Without the options dialog the manager still shows what is queued, sent and failed.
  if (ReadEmailSettings().status == kEmailValidated || !optionsAvailable) ShowEmailManager(window, CurrentDatabase);
  // The sender looks at the queue again and brings the status text up to date.
  SignalMailEvent();
  return true;
}

void InstallEmailComposer() {
  SetEmailComposer([](QWidget* owner, const QString& to, const QString& subject, const QString& body,
                      const QString& attachmentPath, const WrittenFileProof& attachmentProof) {
    return ComposeEmail(owner, CurrentDatabase, to, subject, body, attachmentPath, attachmentProof);
  });
}

void RemoveEmailComposer() { SetEmailComposer(nullptr); }
