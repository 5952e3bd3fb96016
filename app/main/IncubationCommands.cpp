/*
 * Runs Add Incubation for the animal selected in the main window, then refills the lists with the
 * selection read afresh after the dialog.
 */
#include "main/IncubationCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "incubation/IncubationDlg.h"

bool IsIncubationCommand(int commandId) {
  return commandId == kCmdAddIncubation || commandId == kCmdAddIncubationFromList;
}

bool RunIncubationCommand(QWidget* window, int commandId) {
  if (!IsIncubationCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  if (!CurrentDatabase || !main) return true;
  const MainSelection selection = GetMainSelection(main);
  // Key 0 is not stopped here, so the dialog also opens when no animal is selected.
  ShowAddIncubationDialog(window, CurrentDatabase, selection.animalKey);
  // Refilled whether or not the dialog saved: its pickers may have created animals.
  RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  return true;
}
