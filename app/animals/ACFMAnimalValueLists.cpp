#include "animals/ACFMAnimalValueLists.h"

#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/AnimalLists.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/QueryIo.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace {

QString Utf16(const char16_t* text) { return QString::fromUtf16(text); }

// What differs between the two lists.
struct ValueKind {
  const char16_t* module;
  int linkTable;
  const char16_t* valueColumn;
  int (*deleteValue)(DbHandle, RecordId);
};
constexpr ValueKind kNames{u"ACFMName", kTableNameXref, u"AFID_NMV", &DeleteAltNameRow};
constexpr ValueKind kIds{u"ACFMID", kTableIdXref, u"AFID_IDV", &DeleteIdentifierRow};

QString NameText(const AnimalNameRow& row, int column) {
  switch (column) {
    case 0: return Utf16(row.typeName);
    case 1: return Utf16(row.value.NMVVALUE);
    default: return {};
  }
}
QString IdText(const AnimalIdRow& row, int column) {
  switch (column) {
    case 0: return Utf16(row.typeName);
    case 1: return Utf16(row.value.IDVVALUE);
    case 2: return Utf16(row.value.COMMENT);
    default: return {};
  }
}

template <class Row>
int CompareRows(const void* first, const void* second, QDialog* dialog, QString (*text)(const Row&, int)) {
  if (!first || !second) return 0;
  const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
  const ListSortState sort = layout ? layout->sort : ListSortState{0, 0, 1};
  const int column = sort.column < 0 ? 0 : sort.column;
  return CompareListTexts(text(*static_cast<const Row*>(first), column),
                          text(*static_cast<const Row*>(second), column)) *
         (sort.direction < 0 ? -1 : 1);
}

// Puts the rows in the list (the layout's sort slot on the first column) and sorts them.
template <class Row>
void ShowRows(QDialog* dialog, int listId, const ListCompare& compare, int sortSlot, std::vector<Row> rows) {
  DialogLayout* layout = DialogLayout::Of(dialog);
  auto* list = layout ? layout->control<RecordListView>(listId) : nullptr;
  if (!list) return;
  list->records()->clear();
  list->records()->insertRecords(0, std::move(rows));
  SetListSortFirstColumn(layout, sortSlot);
  if (compare && list->records()->count() > 0)
    list->records()->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
  list->setEnabled(list->records()->count() > 0);
}

// Removes the selected row's value from the animal (see AnimalNameListDelete).
template <class Row>
int DeleteSelectedValue(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal,
                        const ValueKind& kind) {
  const int selected = GetSelectedListItem(list);
  const Row* row = list->records()->recordAt<Row>(selected);
  if (!row) {
    MessageBox(dialog, Text(10596, u"Please select an item from the list"), ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  if (MessageBox(dialog, Text(10591, u"Are you sure you want to delete this item?"), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  const RecordId value = *reinterpret_cast<const int32_t*>(&row->value);
  const int16_t valueColumn = TableOrdinal(kind.linkTable, kind.valueColumn);
  DbTransaction transaction(database);
  int32_t remaining = 0;
  const bool deleted =
      transaction.IsOpen() &&
      DeleteRows(database, kind.linkTable,
                 {Int32Condition(valueColumn, value),
                  Int32Condition(TableOrdinal(kind.linkTable, u"AFID_ANI"), animal)}) &&
      CountRows(database, kind.linkTable, {Int32Condition(valueColumn, value)}, &remaining) &&
      (remaining != 0 || kind.deleteValue(database, value)) && transaction.Commit();
  if (!deleted) {
    ReportDbError(dialog, database, kind.module, __LINE__);
    return 0;
  }
  list->records()->removeRecordAt(selected);
  if (DialogLayout* layout = DialogLayout::Of(dialog)) layout->changed = true;
  return 1;
}

// The list dialog over one animal's values.
int ShowValuesList(QWidget* window, DbHandle database, RecordId animal, int titleId, const char16_t* title,
                   uint32_t columnSet, decltype(ListDialogParams::fill) fill,
                   decltype(ListDialogParams::cellText) cellText, ListCompare compare,
                   decltype(ListDialogParams::onDelete) onDelete) {
  ListDialogParams params;
  params.db = database;
  params.titleId = titleId;
  CopyText(title, params.title, 256, 0);
  params.columnListId = columnSet;
  params.context1 = animal;
  params.sortSlot = 1;
  params.fill = std::move(fill);
  params.cellText = std::move(cellText);
  params.compare = std::move(compare);
  params.onDelete = std::move(onDelete);
  return RunListDialog(window, params);
}

}  // namespace

int AnimalNameListFill(QDialog* dialog, DbHandle database, int listId, const ListCompare& compare, int sortSlot,
                       RecordId animal) {
  std::vector<AltNameRecord> values;
  const int result = ReadAnimalAltNames(database, animal, &values);
  if (!result) ReportDbError(dialog, database, kNames.module, __LINE__);
  std::vector<AnimalNameRow> rows(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    rows[i].value = values[i];
    NameTypeRecord type{};
    FindNameTypeById(database, values[i].AFID_NMT, &type);
    CopyToBuffer(TrimmedText(u'B', Utf16(type.NAME)), rows[i].typeName, 51);
  }
  ShowRows(dialog, listId, compare, sortSlot, std::move(rows));
  return result;
}

int AnimalIdListFill(QDialog* dialog, DbHandle database, int listId, const ListCompare& compare, int sortSlot,
                     RecordId animal) {
  std::vector<IdentifierRecord> values;
  const int result = ReadAnimalIdentifiers(database, animal, &values);
  if (!result) ReportDbError(dialog, database, kIds.module, __LINE__);
  std::vector<AnimalIdRow> rows(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    rows[i].value = values[i];
    IdTypeRecord type{};
    FindIdTypeById(database, values[i].AFID_IDT, &type);
    CopyToBuffer(TrimmedText(u'B', Utf16(type.NAME)), rows[i].typeName, 51);
  }
  ShowRows(dialog, listId, compare, sortSlot, std::move(rows));
  return result;
}

int AnimalNameListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  if (!row) return 0;
  CopyToBuffer(NameText(*static_cast<const AnimalNameRow*>(row), column), buffer, capacity);
  return 1;
}

int AnimalIdListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  if (!row) return 0;
  CopyToBuffer(IdText(*static_cast<const AnimalIdRow*>(row), column), buffer, capacity);
  return 1;
}

int AnimalNameListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<AnimalNameRow>(first, second, dialog, &NameText);
}

int AnimalIdListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<AnimalIdRow>(first, second, dialog, &IdText);
}

int AnimalNameListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return DeleteSelectedValue<AnimalNameRow>(dialog, database, list, animal, kNames);
}

int AnimalIdListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return DeleteSelectedValue<AnimalIdRow>(dialog, database, list, animal, kIds);
}

int ShowAnimalNamesList(QWidget* window, DbHandle database, RecordId animal) {
  return ShowValuesList(
      window, database, animal, 11535, u"Alternate Names", 1180,
      [](QDialog* dialog, int32_t db, int listId, int, const ListCompare& compare, int sortSlot, int32_t key, int32_t,
         int32_t, uint16_t, int32_t, int32_t) { return AnimalNameListFill(dialog, db, listId, compare, sortSlot, key); },
      AnimalNameListGetText, AnimalNameListCompare,
      [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
        return AnimalNameListDelete(dialog, db, list, key);
      });
}

int ShowAnimalIdsList(QWidget* window, DbHandle database, RecordId animal) {
  return ShowValuesList(
      window, database, animal, 11534, u"Identifiers", 1160,
      [](QDialog* dialog, int32_t db, int listId, int, const ListCompare& compare, int sortSlot, int32_t key, int32_t,
         int32_t, uint16_t, int32_t, int32_t) { return AnimalIdListFill(dialog, db, listId, compare, sortSlot, key); },
      AnimalIdListGetText, AnimalIdListCompare,
      [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
        return AnimalIdListDelete(dialog, db, list, key);
      });
}
