// Closes a window the way a user does, with Escape: for tests that walk windows and close
// each as it shows. The key is pressed from the event queue, not inside the caller's poll
// (a question the Escape raises runs its own loop, in which the polls must go on), and
// again every half second while the window stays; a window still open after eight
// seconds does not close on Escape, and is closed by other means so that the walk goes on.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

class EscapeCloser {
 public:
  static constexpr int kEscapeAgainMs = 500;
  static constexpr int kGiveUpMs = 8000;

  // Called from each poll while `window` is the active modal window; the count starts
  // again whenever the window is another than at the last call. Answers false once
  // the window has had kGiveUpMs to close on Escape: it was then closed without it
  // (a dialog is done with 0) and the caller tells.
  bool press(QWidget* window);

  // Forgets the window: the next call to press() starts a new count.
  void reset() { window_ = nullptr; }

 private:
  QPointer<QWidget> window_;
  QElapsedTimer since_;
  qint64 lastEscape_ = 0;
};
