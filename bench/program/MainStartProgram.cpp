// The program as bench/MainStart starts it: the program's own main, watched by an event
// filter that ends the process at the first paint of the main window after its lists
// were filled. A program of its own, linked as the program is, so that it loads what the
// program loads and nothing of the benchmark.
//
// With "--close <file>" it closes its main window at that paint instead, as the user
// does, and writes the seconds from the close request to the end of the program's main
// into <file>.
#include "main/AppContext.h"
#include "main/MainDlg.h"

#include "core/AppMessage.h"
#include "db/Schema.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::chrono::steady_clock::time_point g_closeRequested;

class FirstFilledPaint : public QObject {
 public:
  explicit FirstFilledPaint(bool close) : close_(close) {}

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
      if (auto* main = qobject_cast<MainDlg*>(static_cast<QWidget*>(watched)->window())) {
        filled_ = false;
        if (close_) {
          // After this paint pass, as a click on the window's close button would.
          QMetaObject::invokeMethod(
              qApp,
              [main] {
                g_closeRequested = std::chrono::steady_clock::now();
                PostAppMessage(main, kMsgClose, 1);
              },
              Qt::QueuedConnection);
        } else {
          // After this paint pass has reached the screen.
          QMetaObject::invokeMethod(
              qApp, [] { std::_Exit(CurrentDatabase != 0 ? 0 : 3); }, Qt::QueuedConnection);
        }
      }
    }
    return false;
  }

 private:
  bool close_;
  bool watching_ = false;
  bool filled_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  const char* closeTimeFile = argc > 2 && std::strcmp(argv[1], "--close") == 0 ? argv[2] : nullptr;
  QApplication app(argc, argv);
  SetUpProgramApplication();
  FirstFilledPaint watcher(closeTimeFile != nullptr);
  app.installEventFilter(&watcher);
  AcrefieldMain();
  if (!closeTimeFile || g_closeRequested.time_since_epoch().count() == 0) return 2;  // no painted, filled window
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - g_closeRequested).count();
  FILE* out = std::fopen(closeTimeFile, "w");
  if (!out) return 4;
  std::fprintf(out, "%.6f\n", seconds);
  std::fclose(out);
  std::_Exit(0);
}
