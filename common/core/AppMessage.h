// Private messages between threads and windows: one event type carrying a message
// number (the offset above the application range, e.g. 230 "refill") and two
// parameters. Posting is thread-safe; the receiver handles it on its own thread.
#pragma once

#include <QCoreApplication>
#include <QEvent>

#include <cstdint>

// Message numbers shared by many windows.
enum AppMessageNumber : int {
  kMsgRefill = 230,        // refill yourself
  kMsgClose = 231,         // close with the result in wParam
  kMsgPageShown = 251,     // a tab page became visible
  kMsgPageHidden = 252,    // a tab page was hidden
  kMsgNetStatus = 300,     // progress dialog: status text (Internet jobs)
  kMsgNetPercent = 301,    // progress dialog: percent
  kMsgNetEnd = 302,        // progress dialog: end
  kMsgZipProgress = 237,   // progress dialog: zip jobs
  kMsgWorkStatus = 400,    // progress dialog: status text (other workers)
  kMsgWorkPercent = 401,   // progress dialog: percent
  kMsgWorkEnd = 402,       // progress dialog: end
  kMsgListColumnsChanged = 50,  // the user resized or moved a list's columns: list id, list view
  kMsgDecimalSeparator = 51,    // a decimal separator was typed in a numeric field
  kMsgInsertKey = 233,          // Insert in a list
  kMsgEnterKey = 234,           // Enter or Space in a list
  kMsgDeleteKey = 235,          // Delete in a list
  kMsgActivate = 239,           // Enter, Space or a left click on an activating control
  kMsgTabFocused = 250,         // a tab page's tab control got the focus
  // The page protocol of tabbed editors, wizards and query panels (ui/EditorPage.h).
  kMsgPageCheck = 253,        // copy your fields into the block and check them
  kMsgPageMayCancel = 254,    // may the editor be cancelled
  kMsgPageShowError = 255,    // show the error your check recorded
  kMsgPageMayLeave = 256,     // may the user leave this page
  kMsgPageRowsWritten = 257,  // the record is written: write the rows that need its key
};

class AppMessageEvent : public QEvent {
 public:
  AppMessageEvent(int number, intptr_t wParam, intptr_t lParam)
      : QEvent(Type()), number_(number), wParam_(wParam), lParam_(lParam) {}

  static QEvent::Type Type() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
  }

  int number() const { return number_; }
  intptr_t wParam() const { return wParam_; }
  intptr_t lParam() const { return lParam_; }

 private:
  int number_;
  intptr_t wParam_;
  intptr_t lParam_;
};

// Posts the message to `receiver`; safe from any thread.
inline void PostAppMessage(QObject* receiver, int number, intptr_t wParam = 0, intptr_t lParam = 0) {
  if (receiver) QCoreApplication::postEvent(receiver, new AppMessageEvent(number, wParam, lParam));
}

// Delivers the message at once on the calling thread (the receiver's thread).
inline bool SendAppMessage(QObject* receiver, int number, intptr_t wParam = 0, intptr_t lParam = 0) {
  if (!receiver) return false;
  AppMessageEvent event(number, wParam, lParam);
  return QCoreApplication::sendEvent(receiver, &event);
}
