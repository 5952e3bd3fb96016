// Whether a window's thread goes on with its event loop: a timer posted now fires, and a
// repaint asked for is done.
#pragma once

#include "support/TestEnv.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

// Counts the paint events of a window.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) : window_(window) { window->installEventFilter(this); }
  ~PaintCounter() override {
    if (window_) window_->removeEventFilter(this);
  }
  int paints = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_ && event->type() == QEvent::Paint) ++paints;
    return false;
  }

 private:
  QPointer<QWidget> window_;
};

inline void ExpectTheWindowPaints(QWidget& window) {
  PaintCounter counter(&window);
  bool fired = false;
  QTimer::singleShot(0, &window, [&] { fired = true; });
  window.update();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fired && counter.paints > 0; }, kStateWaitMs));
}
