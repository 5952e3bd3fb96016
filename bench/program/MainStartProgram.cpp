// The program as bench/MainStart starts it: the program's own main, watched by an event
// filter that ends the process at the first paint of the main window after its lists
// were filled. A program of its own, linked as the program is, so that it loads what the
// program loads and nothing of the benchmark.
#include "main/ACFMMain.h"
#include "main/ACFMMainDlg.h"

#include "db/Schema.h"

#include <QApplication>

#include <cstdlib>

namespace {

class FirstFilledPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      if (auto* main = qobject_cast<MainDlg*>(watched); main && !watching_) {
        watching_ = true;
        QObject::connect(main, &MainDlg::mainListsFilled, main, [this, main] {
          filled_ = true;
          main->update();
        });
      }
    } else if (event->type() == QEvent::Paint && filled_ && watched->isWidgetType()) {
      if (qobject_cast<MainDlg*>(static_cast<QWidget*>(watched)->window())) {
        // After this paint pass has reached the screen.
        QMetaObject::invokeMethod(
            qApp, [] { std::_Exit(CurrentDatabase != 0 ? 0 : 3); }, Qt::QueuedConnection);
        filled_ = false;
      }
    }
    return false;
  }

 private:
  bool watching_ = false;
  bool filled_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SetUpProgramApplication();
  FirstFilledPaint watcher;
  app.installEventFilter(&watcher);
  AcrefieldMain();
  return 2;  // ended without a painted, filled window
}
