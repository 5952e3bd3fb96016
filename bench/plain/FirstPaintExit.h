// How every program the start-up benchmark starts ends: at the first paint of its main
// window once `ready` says the window shows what it is measured for, after that paint
// pass has reached the display.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QWidget>

#include <cstdlib>
#include <functional>

class FirstPaintExit : public QObject {
 public:
  explicit FirstPaintExit(std::function<bool()> ready = [] { return true; }) : ready_(std::move(ready)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !ending_ && watched->isWidgetType() && ready_()) {
      ending_ = true;
      QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  std::function<bool()> ready_;
  bool ending_ = false;
};
