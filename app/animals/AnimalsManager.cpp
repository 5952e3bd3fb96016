/*
 * Sets up the generic list dialog for animals and runs it. AnimalsListParams fills a parameter
 * block whose callbacks hand each button press to the shared animal list functions, and
 * ShowAnimalsList passes that block to RunListDialog. The callbacks capture nothing; the dialog,
 * database and list reach them as arguments.
 */
#include "animals/AnimalsManager.h"

#include "animals/AnimalEdits.h"
#include "animals/AnimalListRows.h"
#include "animals/EditAnimalLaunchers.h"

#include "core/texts/TextTable.h"
#include "core/texts/TextUtil.h"
#include "db/animals/AnimalLists.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

// Only `list` is looked at, and a null list counts as no selection. Row 0 is a valid selection,
// hence the test for >= 0.
int IsListRowSelected(QDialog*, DbHandle, RecordListView* list) {
  return list && GetSelectedListItem(list) >= 0 ? 1 : 0;
}

ListDialogParams AnimalsListParams(DbHandle database) {
  ListDialogParams params;
  params.db = database;
  params.titleId = kTextAnimals.number;
  CopyToField(params.title, kTextAnimals.text);
  params.columnListId = 1040;
  params.sortSlot = 2;
  params.kind = static_cast<uint16_t>(kAnyGender);
  UseAnimalListDialog(params);
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int select, int32_t category, int32_t species,
                    int32_t animal, uint16_t gender) {
    // AnimalListAdd gives back a key, while this callback answers with 1 or 0.
    return AnimalListAdd(dialog, db, list, select, category, species, animal, gender) != 0 ? 1 : 0;
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return AnimalListEdit(dialog, db, list);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return AnimalListDelete(dialog, db, list);
  };
  params.custom1.textId = 11618;
  CopyToField(params.custom1.text, u"Toggle Active");
  params.custom1.enable = [](QDialog* dialog, int32_t db, RecordListView* list, int, uint16_t) {
    return IsListRowSelected(dialog, db, list);
  };
  // Returns the toggle's own result, and marks the dialog changed only when that is not 0.
  params.custom1.action = [](QDialog* dialog, int32_t db, RecordListView* list, int, ListDialogParams*) {
    const int toggled = ToggleAnimalActive(dialog, db, list);
    // The main window's lists show the Active mark too: they are refilled afterwards.
    if (toggled)
      MarkDialogChanged(dialog);
    return toggled;
  };
  return params;
}

int ShowAnimalsList(QWidget* window, DbHandle database) {
  ListDialogParams params = AnimalsListParams(database);
  return RunListDialog(window, params);
}
