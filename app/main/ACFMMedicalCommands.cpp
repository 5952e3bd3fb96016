/*
 * Opens the medication list or the medical inventory on the open farm's database, then refills the
 * main window's lists.
 */
#include "main/ACFMMedicalCommands.h"

#include "main/ACFMMain.h"
#include "main/ACFMMainDlg.h"
#include "main/ACFMMainLists.h"

#include "events/ACFMMedInventoryList.h"
#include "events/ACFMMeds.h"

bool IsMedicalCommand(int commandId) {
  return commandId == kCmdMedicationNames || commandId == kCmdMedicalInventory;
}

bool RunMedicalCommand(QWidget* window, int commandId) {
  if (!IsMedicalCommand(commandId)) return false;
  // Without an open farm the command still counts as handled, so the caller gets true though
  // nothing was shown.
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
