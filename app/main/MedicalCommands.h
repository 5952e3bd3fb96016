// The main window's medical commands: the Medication Name list and the Medical
// Inventory list, both to manage.
#pragma once

class QWidget;

enum MedicalCommandId : int {
  kCmdMedicationNames = 32868,
  kCmdMedicalInventory = 32965,
};

bool IsMedicalCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunMedicalCommand(QWidget* window, int commandId);
