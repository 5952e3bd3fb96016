/*
 * Opens the breeding dialogs for what is selected in the main window, then refills the lists.
 * Adding starts from the selected animal and refills on every outcome; editing starts from the
 * selected Details-1 row and refills only after a save. Both read the selection again for the
 * refill, because the dialog has run since the first reading.
 */
#include "main/BreedingCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "breeding/BreedingDlg.h"
#include "details/DetailNodes.h"

#include "ui/lists/ListView.h"

bool IsBreedingCommand(int commandId) {
  return commandId == kCmdAddBreeding || commandId == kCmdAddBreedingFromList;
}

bool RunBreedingCommand(QWidget* window, int commandId) {
  if (!IsBreedingCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  // True means the command belongs here, not that a dialog ran: without an open farm it still
  // counts as handled.
  if (!CurrentDatabase || !main) return true;
  const MainSelection selection = GetMainSelection(main);
  if (selection.animalKey == 0) return true;
  ShowAddBreedingDialog(window, CurrentDatabase, selection.animalKey);
  // Refilled whether or not the dialog saved: the dialog may have created animals.
  RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  return true;
}

int EditDetails1Breeding(QWidget* window, DbHandle database) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return -1;
  RecordListView* details1 = main->list(MainDlg::kDetails1);
  const ListNode* node = DetailNodeAt(details1, GetSelectedListItem(details1));
  if (!node) return -1;
  RecordId breeding = 0;
  if (node->kind == kRowBreeding) {
    if (const auto* record = node->recordAs<BreedingRecord>()) breeding = record->AFID_BRD;
  } else if (node->kind == kRowBreedingResult) {
    // A result row carries its breeding's key, so both kinds of row lead to the same dialog.
    if (const auto* block = node->recordAs<BreedingResultBlock>()) breeding = block->result.AFID_BRD;
  } else {
    return -1;
  }
  const MainSelection selection = GetMainSelection(main);
  const int saved = ShowEditBreedingDialog(window, database, breeding, selection.animalKey);
  if (saved) RefillMainLists(main, database, kRefillAnimals, GetMainSelection(main), 0);
  return saved;
}
