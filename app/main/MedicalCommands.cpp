/*
 * Opens the medication or medical inventory list for its command, then refills the main lists if
 * the window is a MainDlg.
 */
#include "main/MedicalCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "events/MedInventoryList.h"
#include "events/Medications.h"

bool IsMedicalCommand(int commandId) {
  return commandId == kCmdMedicationNames || commandId == kCmdMedicalInventory;
}

bool RunMedicalCommand(QWidget* window, int commandId) {
  if (!IsMedicalCommand(commandId)) return false;
  // Without an open database the command still counts as handled: the result is true, though no
  // list opens.
  if (!CurrentDatabase) return true;
  if (commandId == kCmdMedicationNames) {
    ShowMedicationsList(window, CurrentDatabase, 0, 0);
  } else {
    ShowMedInventoryList(window, CurrentDatabase, 0, kMedInventoryAll, 0);
  }
  // Event rows show medication names, so the lists are refilled after either list.
  if (auto* main = qobject_cast<MainDlg*>(window))
    RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  return true;
}
