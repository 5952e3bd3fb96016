/*
 * Carries the calls between an owner and its pages over application messages. The Page* functions
 * put the address of a block or flag into lParam, event() passes the message to dispatch(), and
 * dispatch() calls the matching virtual. The page writes its answer straight into the caller's
 * variable, so it can be read as soon as the send returns. A block that fail() has marked keeps
 * its error for a later PageShowError().
 */
#include "ui/editors/EditorPage.h"

#include "core/AppMessage.h"
#include "core/texts/TextUtil.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/Prompt.h"

void PageBlock::fail(int control, int kind, int titleNumber, const char16_t* titleDefault, int textNumber,
                     const char16_t* textDefault) {
  ok = 0;
  error.control = control;
  error.kind = kind;
  error.titleNumber = titleNumber;
  CopyToField(error.titleDefault, titleDefault);
  error.textNumber = textNumber;
  CopyToField(error.textDefault, textDefault);
}

EditorPage::EditorPage(QWidget* parent) : QWidget(parent) {}

// The focus request goes through the queue, so it is handled after pageShown() has returned.
void EditorPage::pageShown() { PostAppMessage(this, kMsgTabFocused); }

void EditorPage::showError(const PageBlock& block) {
  const DialogLayout* layout = DialogLayout::Of(this);
  QWidget* field = layout ? layout->control(block.error.control) : nullptr;
  ShowFieldError(window(), field, block.error.kind, block.error.titleNumber, block.error.titleDefault,
                 block.error.textNumber, block.error.textDefault);
}

bool EditorPage::event(QEvent* event) {
  if (event->type() == AppMessageEvent::Type() && dispatch(*static_cast<AppMessageEvent*>(event))) return true;
  return QWidget::event(event);
}

bool EditorPage::dispatch(const AppMessageEvent& message) {
  // The cast comes before the number is known: block may be used only in the cases whose message
  // carries a PageBlock. kMsgPageMayLeave reads the same lParam as an int32_t*.
  auto* block = reinterpret_cast<PageBlock*>(message.lParam());
  switch (message.number()) {
    case kMsgPageShown: pageShown(); return true;
    case kMsgPageHidden: pageHidden(); return true;
    case kMsgTabFocused: focusFirstField(); return true;
    case kMsgPageCheck:
      // A block already refused is passed over, so the first recorded error survives when one
      // block goes from page to page.
      if (block && block->ok) checkAndCopy(*block);
      return true;
    case kMsgPageMayCancel:
      // Runs whatever ok holds on entry, and the default mayCancel() sets it to 1.
      if (block) mayCancel(*block);
      return true;
    case kMsgPageShowError:
      if (block) showError(*block);
      return true;
    case kMsgPageMayLeave:
      if (auto* allowed = reinterpret_cast<int32_t*>(message.lParam())) *allowed = mayLeave() ? 1 : 0;
      return true;
    case kMsgPageRowsWritten:
      if (block && block->ok) rowsWritten(*block);
      return true;
    case kMsgClose: closePage(); return true;
    default: return false;
  }
}

int PageCheck(QWidget* page, PageBlock& block) {
  SendAppMessage(page, kMsgPageCheck, 0, reinterpret_cast<intptr_t>(&block));
  return block.ok;
}

int PageMayCancel(QWidget* page, PageBlock& block) {
  SendAppMessage(page, kMsgPageMayCancel, 0, reinterpret_cast<intptr_t>(&block));
  return block.ok;
}

void PageShowError(QWidget* page, PageBlock& block) {
  SendAppMessage(page, kMsgPageShowError, 0, reinterpret_cast<intptr_t>(&block));
}

int PageMayLeave(QWidget* page) {
  // Starts at 1 so that a page which does not handle the message does not hold the user back.
  int32_t allowed = 1;
  SendAppMessage(page, kMsgPageMayLeave, 0, reinterpret_cast<intptr_t>(&allowed));
  return allowed;
}

int PageRowsWritten(QWidget* page, PageBlock& block) {
  SendAppMessage(page, kMsgPageRowsWritten, 0, reinterpret_cast<intptr_t>(&block));
  return block.ok;
}

void PageClose(QWidget* page) { SendAppMessage(page, kMsgClose); }
