#include "AppInfo.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(ProgramName());
  QDialog mainWindow;
  mainWindow.setWindowTitle(ProgramName());
  mainWindow.resize(800, 600);
  return mainWindow.exec() >= 0 ? 0 : 1;
}
