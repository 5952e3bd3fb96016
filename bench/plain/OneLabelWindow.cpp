// The smallest Qt Widgets program: one label in a window, ended at its first paint. The
// start-up benchmark reports against it too, as the cost of Qt and the display alone.
#include "FirstPaintExit.h"

#include <QLabel>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaintExit watcher;
  app.installEventFilter(&watcher);
  QLabel label(QStringLiteral("Acrefield"));
  label.resize(980, 620);
  label.show();
  return app.exec();
}
