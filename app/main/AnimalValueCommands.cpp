/*
 * Runs the main window's commands on animals' names, identifiers and characteristics, and routes
 * the edit and delete of a details row. A command id picks the function to call, while for an
 * existing row the kind of its node picks it. The work itself is done by the called functions;
 * here the selection is read, and the main lists are refilled after a command reports a change.
 */
#include "main/AnimalValueCommands.h"

#include "animals/Characteristics.h"
#include "animals/ValueTypeLists.h"
#include "animals/AnimalValueDetails.h"
#include "details/DetailNodes.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "ui/lists/ListView.h"

namespace {

// Add Name, Add ID: for the selected animal; the lists follow what was stored.
void AddForSelectedAnimal(MainDlg* main, int (*add)(QWidget*, DbHandle, RecordListView*, RecordId)) {
  const MainSelection selection = GetMainSelection(main);
  // Key 0 means no animal is selected, and then nothing is added or refilled.
  if (selection.animalKey == 0) return;
  if (!add(main, CurrentDatabase, main->list(MainDlg::kDetails1), selection.animalKey)) return;
  // The selection is read afresh instead of reusing the copy taken before the add.
  RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
}

int SelectedDetails1Kind(MainDlg* main, int* row) {
  *row = GetSelectedListItem(main->list(MainDlg::kDetails1));
  const ListNode* node = DetailNodeAt(main->list(MainDlg::kDetails1), *row);
  return node ? node->kind : 0;
}

}  // namespace

bool IsAnimalValueCommand(int commandId) {
  switch (commandId) {
    case kCmdIdTypes:
    case kCmdAddIdFromList:
    case kCmdAddId:
    case kCmdNameTypes:
    case kCmdAddNameFromList:
    case kCmdAddName:
    case kCmdAddCharacteristic:
    case kCmdAddCharacteristicFromList: return true;
    default: return false;
  }
}

bool RunAnimalValueCommand(QWidget* window, int commandId) {
  if (!IsAnimalValueCommand(commandId)) return false;
  if (!CurrentDatabase) return true;
  auto* main = qobject_cast<MainDlg*>(window);
  switch (commandId) {
    case kCmdIdTypes:
    case kCmdNameTypes: {
      // Both managers open even if the window is not a MainDlg; only the refill needs one. A
      // nonzero answer refills with kRefillAll, where an add uses kRefillAnimals.
      const int changed = commandId == kCmdIdTypes ? ShowIdTypesList(window, CurrentDatabase)
                                                   : ShowNameTypesList(window, CurrentDatabase);
      if (main && changed) RefillMainLists(main, CurrentDatabase, kRefillAll, GetMainSelection(main), 0);
      break;
    }
    case kCmdAddId:
    case kCmdAddIdFromList:
      if (main) AddForSelectedAnimal(main, &AddIdForAnimal);
      break;
    case kCmdAddName:
    case kCmdAddNameFromList:
      if (main) AddForSelectedAnimal(main, &AddNameForAnimal);
      break;
    case kCmdAddCharacteristic:
    case kCmdAddCharacteristicFromList:
      if (main) AddForSelectedAnimal(main, &AddCharacteristicForAnimal);
      break;
    default: break;
  }
  return true;
}

// Reads the row from the main window's own Details-1 list, so a window of another class gives -1.
int EditDetails1Value(QWidget* window, DbHandle database) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return -1;
  int row = -1;
  const int kind = SelectedDetails1Kind(main, &row);
  RecordListView* details1 = main->list(MainDlg::kDetails1);
  const RecordId animal = GetMainSelection(main).animalKey;
  switch (kind) {
    case kRowNameLink: return DetailsNameEdit(window, database, details1, row, animal);
    case kRowIdLink: return DetailsIdEdit(window, database, details1, row, animal);
    case kRowCharacteristic: return DetailsCharacteristicEdit(window, database, details1, row, animal);
    default: return -1;
  }
}

// Unlike the edit, takes the list as an argument and needs no MainDlg. A missing node counts as
// kind 0.
int DeleteDetails1Value(QWidget* window, DbHandle database, RecordListView* details1) {
  const int row = GetSelectedListItem(details1);
  const ListNode* node = DetailNodeAt(details1, row);
  switch (node ? node->kind : 0) {
    case kRowNameLink: return DetailsNameDelete(window, database, details1);
    case kRowIdLink: return DetailsIdDelete(window, database, details1);
    case kRowCharacteristic: return DetailsCharacteristicDelete(window, database, details1);
    default: return -1;
  }
}
