/*
 * Shows the e-mail state in a label of the main window, and does nothing when the window has no
 * such label.
 */
#include "main/EmailStatus.h"

#include "core/mail/EmailSettings.h"
#include "core/mail/MailQueue.h"
#include "ui/DialogLayout.h"

#include <QLabel>

namespace {

constexpr int kEmailStatusControl = 1756;

}  // namespace

int ShowEmailStatus(QWidget* window) {
  DialogLayout* layout = DialogLayout::Of(window);
  auto* label = layout ? layout->control<QLabel>(kEmailStatusControl) : nullptr;
  if (!label) return 1;
  const uint32_t status = ReadEmailSettings().status;
  const bool validated = status == kEmailValidated;
  // Mail files are counted only for validated settings; any other status passes 0 for both counts.
  label->setText(EmailStatusText(status, validated ? CountMailFiles(kMailWaiting) : 0, validated ? CountMailFiles(kMailFailed) : 0));
  return 1;
}
