/*
 * Hands posted wizard messages to the page, puts translated text into its controls, and forwards
 * page requests to the frame. The frame services need only the context, so pages do not depend on
 * the frame's class.
 */
#include "install/WizardPage.h"

#include "core/AppMessage.h"
#include "install/WizardFiles.h"
#include "install/WizardFrameDlg.h"
#include "ui/DialogLayout.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

WizardPage::WizardPage(WizardContext& context, QWidget* parent)
    : QWidget(parent), context_(context), dialogLayout_(new DialogLayout(this)) {}

// The type test makes the cast valid. Returning true marks the message as handled; other events
// keep QWidget's treatment.
bool WizardPage::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type()) {
    const auto* message = static_cast<AppMessageEvent*>(event);
    wizardMessage(message->number(), message->wParam(), message->lParam());
    return true;
  }
  return QWidget::event(event);
}

void WizardPage::registerControl(int id, QWidget* control) { dialogLayout_->registerControl(id, control); }

// The casts pick the setter that fits the control. A null control or one of another kind fails
// them all and is left alone.
void WizardPage::setText(int id, const QString& key, const QStringList& values) {
  QWidget* control = dialogLayout_->control(id);
  const QString text = WizardText(context_, key, values);
  if (auto* label = qobject_cast<QLabel*>(control)) label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(control)) button->setText(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->setText(text);
  else if (auto* box = qobject_cast<QPlainTextEdit*>(control)) box->setPlainText(text);
}

namespace {

// Null when there is no frame or the window is of another class; the services below then do
// nothing.
WizardFrameDlg* FrameOf(const WizardContext& context) { return qobject_cast<WizardFrameDlg*>(context.frameWindow); }

}  // namespace

void UpdateFrameButtons(WizardContext& context) {
  if (WizardFrameDlg* frame = FrameOf(context)) frame->updateButtons();
}

void EnableFrameButtons(WizardContext& context, bool back, bool next, bool cancel) {
  if (WizardFrameDlg* frame = FrameOf(context)) frame->enableButtons(back, next, cancel);
}

void SetFrameNextText(WizardContext& context, const QString& text) {
  if (WizardFrameDlg* frame = FrameOf(context)) frame->setNextText(text);
}

void FocusFrameNext(WizardContext& context) {
  if (WizardFrameDlg* frame = FrameOf(context)) frame->focusNext();
}

void SetFrameBackNextVisible(WizardContext& context, bool visible) {
  if (WizardFrameDlg* frame = FrameOf(context)) frame->setBackNextVisible(visible);
}

// Needs only a window title, so it works on whatever window the context holds, without FrameOf.
void SetFrameTitle(WizardContext& context) {
  if (context.frameWindow) context.frameWindow->setWindowTitle(WizardTitle(context));
}
