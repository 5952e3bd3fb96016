/*
 * Opens the dialog for adding an incubation, starting from the animal selected in the main window,
 * and refills the main lists afterwards.
 */
#include "main/ACFMIncubationCommands.h"

#include "main/ACFMMain.h"
#include "main/ACFMMainDlg.h"
#include "main/ACFMMainLists.h"

#include "incubation/ACFMIncubation.h"

bool IsIncubationCommand(int commandId) {
  return commandId == kCmdAddIncubation || commandId == kCmdAddIncubationFromList;
}

bool RunIncubationCommand(QWidget* window, int commandId) {
  if (!IsIncubationCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  // Claimed as handled even though there is no database or main window to work with.
  if (!CurrentDatabase || !main) return true;
  const MainSelection selection = GetMainSelection(main);
  ShowAddIncubationDialog(window, CurrentDatabase, selection.animalKey);
  // Refilled whether or not the dialog saved: its pickers may have created animals.
  RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  return true;
}
