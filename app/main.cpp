#include "main/ACFMMain.h"
#include "core/AppInfo.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(ProgramName());
  return AcrefieldMain();
}
