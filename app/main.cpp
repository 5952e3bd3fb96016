#include "ACFMMain.h"
#include "AppInfo.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(ProgramName());
  return AcrefieldMain();
}
