/*
 * Adds milking and egg records for the selected animal and edits those shown in the details lists.
 * Both add commands share one template that differs only in the dialog it is given. Editing from
 * the first details list picks a matching row in the second list, then hands over to the second
 * list's own editor function, which reads that selection again.
 */
#include "main/ProductionCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "details/DetailNodes.h"
#include "production/EggEditor.h"
#include "production/MilkingEditor.h"

#include "ui/lists/ListView.h"

bool IsProductionCommand(int commandId) {
  switch (commandId) {
    case kCmdAddMilkingContext:
    case kCmdAddMilking:
    case kCmdAddEggsContext:
    case kCmdAddEggs: return true;
    default: return false;
  }
}

bool RunProductionCommand(QWidget* window, int commandId) {
  if (!IsProductionCommand(commandId)) return false;
  // The check above leaves just the two egg ids for the else branch, so a new id in
  // IsProductionCommand needs its own branch here.
  if (commandId == kCmdAddMilking || commandId == kCmdAddMilkingContext)
    AddMilkingFromMenu(window);
  else
    AddEggsFromMenu(window);
  return true;
}

namespace {

template <class Add>
int AddFromMenu(QWidget* window, Add add) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main || !CurrentDatabase) return 0;
  const MainSelection selection = GetMainSelection(main);
  if (!add(main, CurrentDatabase, main->list(MainDlg::kDetails1), selection.animalKey)) return 0;
  // The selection is read again after the dialog, so the refill gets the one in force now.
  RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  return 1;
}

}  // namespace

int AddMilkingFromMenu(QWidget* window) { return AddFromMenu(window, &ShowAddMilkingDialog); }

int AddEggsFromMenu(QWidget* window) { return AddFromMenu(window, &ShowAddEggDialog); }

int EditDetails2ProductionRow(QWidget* window, DbHandle database) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return -1;
  RecordListView* details2 = main->list(MainDlg::kDetails2);
  const int row = GetSelectedListItem(details2);
  const ListNode* node = DetailNodeAt(details2, row);
  if (!node) return -1;
  const RecordId animal = GetMainSelection(main).animalKey;
  // The kind is tested before recordAs, so a node is read as a milking block only when it is one;
  // otherwise block is null and the egg test follows.
  if (auto* block = node->kind == kRowMilking ? node->recordAs<MilkingBlock>() : nullptr)
    return ShowEditMilkingDialog(window, database, details2, row, animal, &block->milking);
  // The egg record names its own animal in AFID_ANI, while the milking branch uses the main
  // window's selection.
  if (auto* block = node->kind == kRowEggs ? node->recordAs<EggBlock>() : nullptr)
    return ShowEditEggDialog(window, database, details2, row, block->egg.AFID_ANI, &block->egg);
  return -1;
}

int EditDetails1ProductionRow(QWidget* window, DbHandle database) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return -1;
  const ListNode* group = DetailNodeAt(main->list(MainDlg::kDetails1), GetSelectedListItem(main->list(MainDlg::kDetails1)));
  if (!group || (group->kind != kRowMilking && group->kind != kRowEggs)) return -1;
  RecordListView* details2 = main->list(MainDlg::kDetails2);
  const ListNode* selected = DetailNodeAt(details2, GetSelectedListItem(details2));
  // A selected row of the group's kind is kept. Otherwise the first such row is taken: for an egg
  // group over rows milking, milking, egg, first ends at 2.
  if (!selected || selected->kind != group->kind) {
    int first = -1;
    for (int row = 0; row < details2->records()->count() && first < 0; ++row)
      if (const ListNode* node = DetailNodeAt(details2, row); node && node->kind == group->kind) first = row;
    if (first < 0) return 0;
    SelectListRow(details2, first);
  }
  // Taken after the row is selected and before the editor opens, so the refill gets the selection
  // as it stood when editing began.
  const MainSelection selection = GetMainSelection(main);
  if (EditDetails2ProductionRow(window, database) != 1) return 0;
  RefillMainLists(main, database, kRefillAnimals, selection, 0);
  return 1;
}
