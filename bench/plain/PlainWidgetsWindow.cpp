// The yardstick of the start-up benchmark: a plain Qt Widgets program with a main window,
// a menu and a list of rows, which ends at its first paint, as the program does there.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTreeWidget>

#include <cstdlib>

namespace {

class FirstPaint : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      QMetaObject::invokeMethod(qApp, [] { std::_Exit(0); }, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool seen_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  FirstPaint watcher;
  app.installEventFilter(&watcher);
  QMainWindow window;
  window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Exit"));
  auto* list = new QTreeWidget;
  list->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Gender")});
  for (int i = 0; i < 100; ++i) list->addTopLevelItem(new QTreeWidgetItem({QStringLiteral("Animal %1").arg(i), QStringLiteral("F")}));
  window.setCentralWidget(list);
  window.resize(800, 600);
  window.show();
  return app.exec();
}
