/*
 * Starts the reminders program: the command line is handled first, and only when that gives no
 * exit status is the Qt application created, named and given its icon before the reminders' own
 * main takes over.
 */
#include "core/AppInfo.h"
#include "core/CommandLine.h"
#include "reminders/ReminderAttention.h"
#include "reminders/RemindersProgram.h"
#include "ui/icons/ProgramIcon.h"

#include <QApplication>

int main(int argc, char* argv[]) {
  ProgramDescription description;
  description.name = "AFReminders";
  description.title = "Acrefield Manager Reminders";
  description.summary = "Shows the reminders of the farms when they fall due.";
  description.version = QString::fromUtf16(kProgramVersion).toStdString();
  if (const auto status = HandleCommandLine(argc, argv, description)) return *status;
  QApplication app(argc, argv);
  QApplication::setApplicationName(RemindersProgramName());
  QApplication::setDesktopFileName(QStringLiteral("afreminders"));
  SetProgramIcon();
  // Declared after app, so it is destroyed before the QApplication.
  DesktopAttention attention;
  return RemindersProgramMain(attention);
}
