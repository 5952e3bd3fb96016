#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QDialog window;
  window.setWindowTitle(QStringLiteral("Acrefield Manager Reminders"));
  return window.exec() >= 0 ? 0 : 1;
}
