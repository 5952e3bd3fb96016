// The main window's commands that open the Contacts manager: Lists > Contacts and the
// Medication menu's "Source of Medication" and "Administered by".
#pragma once

class QWidget;

enum ContactCommand : int {
  kCmdContacts = 32906,
  kCmdMedicationSources = 32874,
  kCmdAdministeredBy = 32875,
};

bool IsContactCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunContactCommand(QWidget* window, int commandId);
