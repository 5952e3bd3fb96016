/*
 * Opens the breeding, incubation, milking or eggs clipboard for a menu or context-menu command.
 * Both ids of a pair share one case, and each clipboard gets the selected category. Its answer
 * decides whether the main window's lists are refilled.
 */
#include "main/RecordClipboardCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "clipboards/BreedingClipboardDlg.h"
#include "clipboards/EggsClipboardDlg.h"
#include "clipboards/IncubationClipboardDlg.h"
#include "incubation/IncubationDlg.h"
#include "clipboards/MilkingClipboardDlg.h"

#include "ui/lists/ListView.h"

bool IsRecordClipboardCommand(int commandId) {
  switch (commandId) {
    case kCmdBreedingClipboard:
    case kCmdBreedingClipboardContext:
    case kCmdIncubationClipboard:
    case kCmdIncubationClipboardContext:
    case kCmdMilkingClipboard:
    case kCmdMilkingClipboardContext:
    case kCmdEggsClipboard:
    case kCmdEggsClipboardContext: return true;
    default: return false;
  }
}

bool RunRecordClipboardCommand(QWidget* window, int commandId) {
  if (!IsRecordClipboardCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  // The id was recognised, so the answer is true even when there is no main window or farm to work
  // on.
  if (!main || !CurrentDatabase) return true;
  // Kept apart from the key because the all row is a selected row too, though it has no category
  // key.
  const bool categorySelected = GetSelectedListItem(main->list(MainDlg::kCategories)) >= 0;
  const RecordId category = GetMainSelection(main).categoryKey;
  int refill = 0;
  switch (commandId) {
    case kCmdBreedingClipboard:
    case kCmdBreedingClipboardContext:
      refill = ShowBreedingClipboard(window, CurrentDatabase, categorySelected, category);
      break;
    case kCmdIncubationClipboard:
    case kCmdIncubationClipboardContext:
      // The Incubation dialog is not part of the program yet: the clipboard reviews,
      // deletes and exports eggs, and offers Add and Edit once it is handed an editor.
      refill = ShowIncubationClipboard(window, CurrentDatabase, categorySelected, category, [](QWidget* owner, DbHandle database, RecordId animal, IncubationRecord& incubation) {
        // Fits the clipboard's callback to the editor, which takes the record before the animal
        // and also wants its address.
        return ShowIncubationEditor(owner, database, incubation, animal, &incubation);
      });
      break;
    case kCmdMilkingClipboard:
    case kCmdMilkingClipboardContext:
      refill = ShowMilkingClipboard(window, CurrentDatabase, categorySelected, category);
      break;
    case kCmdEggsClipboard:
    case kCmdEggsClipboardContext:
      // Only here do the two ids of a pair behave differently: the third argument is true for the
      // context-menu command and false for the menu one.
      refill = ShowEggsClipboard(window, CurrentDatabase, commandId == kCmdEggsClipboardContext, category);
      break;
    default: break;
  }
  // Only an answer of exactly 1 refills; the initial 0 and any other value leave the lists alone.
  if (refill == 1) RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  return true;
}
