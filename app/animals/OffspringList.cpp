/*
 * Wires the offspring of one animal into the generic list dialog through callbacks. The parent's
 * key and gender go in as context1 and kind and come back as arguments of the fill callback, which
 * reads the children, completes and sorts their rows and then inserts them. Cell text and
 * comparison are passed on to the routines for animal rows.
 */
#include "animals/OffspringList.h"

#include "animals/AnimalListRows.h"

#include "core/texts/TextTable.h"
#include "core/texts/TextUtil.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/animals/Offspring.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char16_t kOffspringModule[] = u"ACFMAnimal";
constexpr int kOffspringAnimalColumns = 1040;

}  // namespace

int ShowOffspringList(QWidget* window, DbHandle database, RecordId animal, int gender, const EditAnimalInList& edit) {
  ListDialogParams params;
  params.db = database;
  params.titleId = kTextOffspring.number;
  CopyToField(params.title, kTextOffspring.text);
  params.context1 = animal;
  params.kind = static_cast<uint16_t>(gender);
  params.columnListId = kOffspringAnimalColumns;
  params.sortSlot = 1;
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare&, int sortSlot, int32_t parent,
                   int32_t, int32_t, uint16_t parentGender, int32_t, int32_t) {
    return list ? OffspringListFill(dialog, db, list, sortSlot, parent, parentGender) : 0;
  };
  params.cellText = [](QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
    return OffspringListGetText(dialog, row, column, buffer, capacity);
  };
  params.compare = [](const void* first, const void* second, QDialog* dialog) {
    return AnimalListCompare(first, second, dialog);
  };
  if (edit) {
    // The callback holds edit by reference, so the dialog has to end before ShowOffspringList
    // returns. A nonzero result also marks the dialog's layout as changed.
    params.onEdit = [&edit](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
      const int saved = edit(dialog, db, list);
      if (saved) DialogLayout::Of(dialog)->changed = true;
      return saved;
    };
  }
  params.findMatch = AnimalListFind;
  return RunListDialog(window, params);
}

int OffspringListFill(QWidget* window, DbHandle database, RecordListView* list, int sortSlot, RecordId animal,
                      int gender) {
  list->setUpdatesEnabled(false);
  list->records()->clear();
  UseAnimalListRows(list, sortSlot);
  std::vector<AnimalListRow> rows;
  const int result = ReadOffspring(database, animal, gender, [&](const AnimalRecord& child) {
    rows.emplace_back();
    rows.back().animal = ListAnimal(child);
  });
  if (!result) ReportDbError(window, database, kOffspringModule, __LINE__);
  CompleteAnimalRows(database, rows);
  // Sorting happens in the local vector, so each row can be appended at the end of the list in its
  // final place. Rows that compare equal keep the order in which they were read.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const AnimalListRow& a, const AnimalListRow& b) { return AnimalListCompare(a, b, 0, 1) < 0; });
  for (AnimalListRow& row : rows) InsertListItem(list, list->records()->count(), std::move(row));
  if (result) {
    if (DialogLayout* layout = DialogLayout::Of(list)) SetListSortFirstColumn(layout, sortSlot);
    SetListSortArrow(list, 0, 1);
    // The loop above moved the rows' contents out but left the vector's size alone, so empty()
    // still tells whether a child was read.
    if (!rows.empty()) list->setEnabled(true);
  }
  list->setUpdatesEnabled(true);
  return result;
}

int OffspringListGetText(QWidget* window, const void* row, int column, char16_t* buffer, int capacity) {
  return FormatAnimalColumn(window, row, column, buffer, capacity);
}
