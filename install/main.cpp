/*
 * Answers command lines that need no wizard, then prepares the context and runs the frame on it.
 * The context lives here, so it outlasts the frame that refers to it.
 */
#include "core/AppInfo.h"
#include "core/CommandLine.h"
#include "install/WizardFrameDlg.h"
#include "install/WizardStart.h"
#include "ui/prompts/MessageBox.h"
#include "ui/icons/ProgramIcon.h"

#include <QApplication>
#include <QLocale>

#include <string>

int main(int argc, char* argv[]) {
  ProgramDescription description;
  description.name = "AFInstall";
  description.title = "Acrefield Manager Install Wizard";
  description.summary = "Installs Acrefield Manager as its control file says.";
  description.version = QString::fromUtf16(kProgramVersion).toStdString();
  // "/CTL=<file>" names another control file.
  description.takesArguments = true;
  description.argumentsHelp = "[/CTL=<control file>]";
  // Runs before QApplication is made, so a command line answered here needs no display.
  if (const auto status = HandleCommandLine(argc, argv, description)) return *status;
  QApplication app(argc, argv);
  SetProgramIcon();

  // The wizard's own words, as one command line: "/CTL=" takes everything after it.
  QStringList words;
  // Skips the program's name. The words "/CTL=My" and "File.ins" join to "/CTL=My File.ins", so an
  // unquoted name with single blanks survives.
  for (int i = 1; i < QCoreApplication::arguments().size(); ++i) words << QCoreApplication::arguments().at(i);
  WizardContext context;
  const WizardStartResult start =
      PrepareWizard(context, QCoreApplication::applicationFilePath(), words.join(u' '), QLocale::system());
  if (start.status != 0) {
    if (!start.message.isEmpty()) MessageBox(nullptr, start.message, QString::fromUtf16(kWizardStartCaption), MB_ICONERROR);
    return start.status;
  }
  // The frame's result is dropped: a cancelled wizard also exits with 0.
  RunWizardFrame(context);
  return 0;
}
