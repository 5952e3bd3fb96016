#include "internet/InternetProgressDlg.h"

#include "core/AppMessage.h"
#include "core/texts/Texts.h"
#include "ui/prompts/MessageBox.h"

#include <QPushButton>

namespace {

// The worker: the job's steps, then the error box (unless the user cancelled), then
// the end message. The dialog waits for this function to return before it closes, so
// nothing here reaches a dialog that is gone.
void InternetJobThread(InternetJobParams& params, QWidget* dialog) {
  const InternetJobOutcome outcome = RunInternetJobSteps(params);
  const bool failed = !outcome.result.ok();
  if (failed && !params.cancelled()) {
    const QString text = InternetErrorBoxText(outcome.status, outcome.result);
    if (!text.isEmpty()) MessageBox(dialog, text, ProductTitle(), MB_OK | MB_ICONERROR);
  }
  PostAppMessage(dialog, kMsgNetEnd, failed ? 0 : 1);
}

}  // namespace

InternetProgressDlg::InternetProgressDlg(InternetJobParams& params, QWidget* parent)
    : ProgressDlg(Text(params.titleId, reinterpret_cast<const char16_t*>(params.title.utf16())), QString(), true,
                  [&params, this](QObject*) { InternetJobThread(params, this); }, parent),
      params_(params) {
  params_.cancel = 0;
  params_.dialog = this;
  // Enter cancels as Escape does: the dialog has no other button.
  cancelButton()->setDefault(true);
}

void InternetProgressDlg::reject() {
  params_.cancel = 1;
  ProgressDlg::reject();
}

int RunInternetJob(QWidget* owner, InternetJobParams& params) {
  InternetProgressDlg dialog(params, owner);
  const int result = dialog.exec();
  params.dialog = nullptr;
  return result == 1 ? 1 : 0;
}
