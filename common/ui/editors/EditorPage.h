// The one protocol between a tabbed editor (the event, milking and egg editors, the
// breeding dialog), a wizard or the query dialog and its pages or panels. The owner talks
// to a page only through the private messages of core/AppMessage.h; an EditorPage turns
// them into the calls below, so a page overrides what it takes part in:
//
//   kMsgPageShown (posted)        pageShown(): by default asks for focusFirstField()
//   kMsgTabFocused                focusFirstField()
//   kMsgPageHidden                pageHidden()
//   kMsgPageCheck (block)         checkAndCopy(): copy the fields in, record a bad one
//   kMsgPageMayCancel (block)     mayCancel(): clear block.ok to refuse
//   kMsgPageShowError (block)     showError(): the recorded error on the page's control
//   kMsgPageMayLeave (int*)       mayLeave(): false keeps the user on the page
//   kMsgPageRowsWritten (block)   rowsWritten(): write rows that hang off the record
//   kMsgClose                     closePage()
//
// The owner sends the block messages with the Page* functions, which deliver them at once
// and answer what the page decided.
#pragma once

#include "core/texts/TextTable.h"

#include <QWidget>

#include <cstdint>

class AppMessageEvent;
class QDialog;

// A bad field, recorded by a page's check: the control to focus, how to focus it (the
// kinds of ShowFieldError) and the title and message of the box, each a text number with
// its English default.
struct PageFieldError {
  int32_t control = 0;
  int32_t kind = 0;
  int32_t titleNumber = 0;
  char16_t titleDefault[256] = {};
  int32_t textNumber = 0;
  char16_t textDefault[256] = {};
};

// The head of every block the pages fill: the ok flag (1 until a page refuses) and the
// error of the page that refused. An owner's block derives from it.
struct PageBlock {
  int32_t ok = 1;
  PageFieldError error;

  // Clears ok and records the error.
  void fail(int control, int kind, int titleNumber, const char16_t* titleDefault, int textNumber,
            const char16_t* textDefault);
  void fail(int control, int kind, TextId title, TextId text) {
    fail(control, kind, title.number, title.text, text.number, text.text);
  }
};

class EditorPage : public QWidget {
  Q_OBJECT

 public:
  explicit EditorPage(QWidget* parent = nullptr);

 protected:
  virtual void pageShown();
  virtual void pageHidden() {}
  virtual void focusFirstField() {}
  virtual void checkAndCopy(PageBlock& block) = 0;
  virtual void mayCancel(PageBlock& block) { block.ok = 1; }
  // Shows the error on the control registered under block.error.control in the page's
  // DialogLayout (ShowFieldError, owned by the page's window).
  virtual void showError(const PageBlock& block);
  virtual bool mayLeave() { return true; }
  virtual void rowsWritten(PageBlock& block) { (void)block; }
  virtual void closePage() {}

  bool event(QEvent* event) override;

 private:
  bool dispatch(const AppMessageEvent& message);
};

// The owner's side: each delivers its message to `page` at once. Check, may-cancel and
// rows-written answer the block's ok after the page (a page that is no EditorPage leaves
// it as it was); may-leave answers 1 when the user may leave the page.
int PageCheck(QWidget* page, PageBlock& block);
int PageMayCancel(QWidget* page, PageBlock& block);
void PageShowError(QWidget* page, PageBlock& block);
int PageMayLeave(QWidget* page);
int PageRowsWritten(QWidget* page, PageBlock& block);
void PageClose(QWidget* page);
