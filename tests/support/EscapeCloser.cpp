/*
 * Each poll queues an Escape, waits, or past the limit closes the window directly, by the clock
 * kept since that window was first seen.
 */
#include "support/EscapeCloser.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

bool EscapeCloser::press(QWidget* window) {
  if (window != window_) {
    window_ = window;
    since_.start();
    // Makes the first Escape due at once: 0 - (-500) is not below 500.
    lastEscape_ = -kEscapeAgainMs;
  }
  if (since_.elapsed() > kGiveUpMs) {
    if (auto* dialog = qobject_cast<QDialog*>(window))
      dialog->done(0);
    else
      window->close();
    window_ = nullptr;
    return false;
  }
  if (since_.elapsed() - lastEscape_ < kEscapeAgainMs) return true;
  lastEscape_ = since_.elapsed();
  QPointer<QWidget> target = window;
  QMetaObject::invokeMethod(
      window,
      [target] {
        // By now the window may be deleted, hidden or beneath a question it raised; then no key is
        // sent.
        if (target && target->isVisible() && QApplication::activeModalWidget() == target)
          QTest::keyClick(target, Qt::Key_Escape);
      },
      Qt::QueuedConnection);
  return true;
}
