/*
 * Answers the command line first: when HandleCommandLine() yields a status, main returns it before
 * a QApplication exists; otherwise the application is set up and AcrefieldMain() runs the program.
 */
#include "main/AppContext.h"
#include "core/AppInfo.h"
#include "core/CommandLine.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  ProgramDescription description;
  description.name = "Acrefield";
  description.title = "Acrefield Manager";
  description.summary = "Record keeping for small farms.";
  description.version = QString::fromUtf16(kProgramVersion).toStdString();
  if (const auto status = HandleCommandLine(argc, argv, description)) return *status;
  QApplication app(argc, argv);
  SetUpProgramApplication();
  return AcrefieldMain();
}
