#include "core/AppInfo.h"
#include "core/CommandLine.h"
#include "ui/ProgramIcon.h"

#include <QApplication>
#include <QDialog>

int main(int argc, char* argv[]) {
  ProgramDescription description;
  description.name = "AFInstall";
  description.title = "Acrefield Manager Install Wizard";
  description.summary = "Installs Acrefield Manager as its control file says.";
  description.version = QString::fromUtf16(kProgramVersion).toStdString();
  // "/CTL=<file>" names another control file.
  description.takesArguments = true;
  description.argumentsHelp = "[/CTL=<control file>]";
  if (const auto status = HandleCommandLine(argc, argv, description)) return *status;
  QApplication app(argc, argv);
  SetProgramIcon();
  QDialog wizard;
  wizard.setWindowTitle(QStringLiteral("Acrefield Manager Setup"));
  return wizard.exec() >= 0 ? 0 : 1;
}
