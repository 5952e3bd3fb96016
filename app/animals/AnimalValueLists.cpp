/*
 * Lists the alternate names or identifiers of one animal and lets the user add, change and delete
 * them. The work is done once, in templates over the row type, and ValueRowTraits supplies the
 * record types, queries and texts of each kind. A row holds the value record plus the name of its
 * type for display. Adding and editing run the value editor in check mode, so the editor only
 * collects input and the templates here write it. The database comes first and the list follows
 * after success, so a failed write leaves the rows as they were. The functions at the end bind the
 * templates to a row type, and ShowValuesList plugs them into the general list dialog.
 */
#include "animals/AnimalValueLists.h"

#include "animals/ValueTypeLists.h"
#include "animals/AnimalValueEditor.h"
#include "animals/AnimalValueKinds.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/animals/AnimalValueWrites.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/ColumnChanges.h"
#include "db/queries/Queries.h"
#include "db/records/RecordTables.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"

#include <QDialog>

#include <memory>
#include <string_view>
#include <vector>

namespace {

// Used for the cells as well as for sorting, so the list is ordered by the text it shows. An
// unknown column gives an empty text.
QString NameText(const AnimalNameRow& row, int column) {
  switch (column) {
    case 0: return Str(row.typeName);
    case 1: return Str(row.value.NMVVALUE);
    default: return {};
  }
}
// As NameText, with the comment as a third column.
QString IdText(const AnimalIdRow& row, int column) {
  switch (column) {
    case 0: return Str(row.typeName);
    case 1: return Str(row.value.IDVVALUE);
    case 2: return Str(row.value.COMMENT);
    default: return {};
  }
}

// What differs between the two lists.
template <class Row>
struct ValueRowTraits;

// The keys, the type lookup and the editor call are inherited from AltNameKind; added here is what
// the list alone needs. The templates reach both through T.
template <>
struct ValueRowTraits<AnimalNameRow> : AltNameKind {
  static QString Text(const AnimalNameRow& row, int column) { return NameText(row, column); }
  static int ReadValues(DbHandle db, RecordId a, std::vector<AltNameRecord>* v) { return ReadAnimalAltNames(db, a, v); }
  static DbResult Remove(DbHandle db, RecordId value, RecordId a) { return RemoveAltNameFromAnimal(db, value, a); }
  // Compares the exact characters up to the terminating zero, so changing "Bella" to "bella"
  // counts as a change. The type is not compared, since the editor shows it read-only.
  static int32_t Changes(const AltNameRecord& stored, const AltNameRecord& entered) {
    return std::u16string_view(stored.NMVVALUE) != std::u16string_view(entered.NMVVALUE) ? kAltNameBits.NMVVALUE : 0;
  }
};

// The identifier side must offer the same members with the same signatures as the name side,
// because the templates call them without knowing the kind.
template <>
struct ValueRowTraits<AnimalIdRow> : IdentifierKind {
  static QString Text(const AnimalIdRow& row, int column) { return IdText(row, column); }
  static int ReadValues(DbHandle db, RecordId a, std::vector<IdentifierRecord>* v) {
    return ReadAnimalIdentifiers(db, a, v);
  }
  static DbResult Remove(DbHandle db, RecordId value, RecordId a) { return RemoveIdentifierFromAnimal(db, value, a); }
  static int32_t Changes(const IdentifierRecord& stored, const IdentifierRecord& entered) {
    // ChangedColumns covers the table's columns, but the user can edit just these two. The mask
    // drops any other difference, such as one in the type key, so that it is not written along.
    constexpr int32_t kEditedBits = ColumnBit(schema_tables::kIds, u"IDVVALUE") | ColumnBit(schema_tables::kIds, u"COMMENT");
    return ChangedColumns(schema_tables::kIds, entered, stored) & kEditedBits;
  }
};

template <class Row>
int CompareRows(const void* first, const void* second, QDialog* dialog) {
  const auto text = ValueRowTraits<Row>::Text;
  // A missing row compares as equal to anything, which leaves its order open rather than reading
  // through null.
  if (!first || !second) return 0;
  const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
  // Without a dialog or layout the sort falls back to the first column, ascending. A negative
  // column also means the first.
  const ListSortState sort = layout ? layout->sort : ListSortState{0, 0, 1};
  const int column = sort.column < 0 ? 0 : sort.column;
  // The direction flips the sign: a result of -1 becomes 1 when the direction is negative. A
  // direction of 0 counts as ascending.
  return CompareListTexts(text(*static_cast<const Row*>(first), column),
                          text(*static_cast<const Row*>(second), column)) *
         (sort.direction < 0 ? -1 : 1);
}

// Puts the rows in the list (the layout's sort slot on the first column) and sorts them.
template <class Row>
void ShowRows(QDialog* dialog, RecordListView* list, const ListCompare& compare, int sortSlot, std::vector<Row> rows) {
  DialogLayout* layout = DialogLayout::Of(dialog);
  // Without a list there is nothing to show, and the sort state of the layout is left alone.
  if (!list) return;
  list->records()->clear();
  list->records()->insertRecords(0, std::move(rows));
  // Has to come before the sort, because CompareRows takes its column and direction from the
  // layout.
  SetListSortFirstColumn(layout, sortSlot);
  // The list hands over two rows; the lambda adds the dialog, from which the comparison finds the
  // layout. An empty list or a missing comparison skips the sort.
  if (compare && list->records()->count() > 0)
    list->records()->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
  // An empty list is disabled, so it takes no selection or keyboard focus.
  list->setEnabled(list->records()->count() > 0);
}

// Removes the selected row's value from the animal (see AnimalNameListDelete).
template <class Row>
int DeleteSelectedValue(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  using T = ValueRowTraits<Row>;
  const int selected = GetSelectedListItem(list);
  const Row* row = list->records()->recordAt<Row>(selected);
  // No row means that nothing is selected. The user is told so, and 0 reports that nothing was
  // deleted.
  if (!row) {
    MessageBox(dialog, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  if (MessageBox(dialog, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // The key is taken while the row is still in the list; row must not be used after
  // removeRecordAt.
  const RecordId value = KeyOfRecord(row->value);
  // The value is removed for this animal, which is why its key goes along. If that fails, the row
  // stays in the list and the dialog is not marked as changed.
  if (!CheckDbResult(dialog, T::Remove(database, value, animal))) return 0;
  list->records()->removeRecordAt(selected);
  MarkDialogChanged(dialog);
  return 1;
}

// Picks a type, refuses one the animal already has, takes the value in the editor and
// writes it with the animal's link in one transaction. The new value key, or 0.
template <class Row>
RecordId AddValue(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal) {
  using T = ValueRowTraits<Row>;
  auto params = std::make_unique<typename T::Params>();
  // A cancelled choice, a failed lookup and a type the animal already has all end here with 0.
  // ChooseNewValueType has shown any message that was due, and on success it has filled
  // params->type, which the editor needs.
  if (ChooseNewValueType<T>(dialog, database, animal, nullptr, &params->type) != NewValueType::kChosen) return 0;
  params->animal = animal;
  // In check mode the editor writes nothing. The link is left at key 0, so its animal list holds
  // just this animal.
  params->mode = kValueCheckMode;
  if (T::RunEditor(dialog, database, *params) != 1) return 0;
  auto row = std::make_unique<Row>();
  row->value = params->value;
  // The record in the row is the one passed to the write, and the key returned at the end is read
  // from it afterwards.
  if (!CheckDbResult(dialog, AddValueToAnimal(database, row->value, animal))) return 0;
  // The type name is not part of the value record, so it is copied from the chosen type for the
  // first column.
  CopyToField(row->typeName, params->type.NAME);
  TrimText(u'B', row->typeName);
  MarkDialogChanged(dialog);
  // The list is optional; without one the value is still written and its key returned. The new row
  // goes to the top, whatever the sort order.
  if (list) InsertListItem(list, 0, *row, selectNew != 0);
  return T::Key(row->value);
}

// Changes the selected value's text (and comment) in the editor; 1 when written.
template <class Row>
int EditValue(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  using T = ValueRowTraits<Row>;
  const int selected = GetSelectedListItem(list);
  // The selection is tested first, so that recordAt is not asked for a negative row.
  Row* row = selected < 0 ? nullptr : list->records()->recordAt<Row>(selected);
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  auto params = std::make_unique<typename T::Params>();
  params->animal = animal;
  params->mode = kValueCheckMode;
  // The editor works on a copy. Cancelling it, or a failed write later, leaves the row in the list
  // as it was.
  params->value = row->value;
  T::FindType(database, T::TypeKey(row->value), &params->type);
  if (T::RunEditor(dialog, database, *params) != 1) return 0;
  const int32_t changes = T::Changes(row->value, params->value);
  // OK without a change writes nothing and returns 0, the same as Cancel, and the dialog is not
  // marked as changed.
  if (changes == 0) return 0;
  auto value = std::make_unique<decltype(row->value)>(params->value);
  // The key is taken from the row again, so the write goes to the value that was selected,
  // whatever the editor handed back.
  T::Key(*value) = T::Key(row->value);
  // Just the changed columns are written. If only the comment of an identifier was edited, changes
  // holds the COMMENT bit and the value text is left out.
  if (!CheckDbResult(dialog, WriteValueChanges(database, *value, changes))) return 0;
  MarkDialogChanged(dialog);
  // The row takes over the new text after the write has succeeded, and has to be redrawn to show
  // it.
  row->value = *value;
  list->records()->refreshRow(selected);
  return 1;
}

// The animal's values with their type names, in the list.
template <class Row>
int FillValues(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot,
               RecordId animal) {
  using T = ValueRowTraits<Row>;
  std::vector<decltype(Row::value)> values;
  const int result = T::ReadValues(database, animal, &values);
  // A failed read is reported but does not stop the fill: the list is replaced by whatever values
  // were read, and the caller still gets the failure as the result.
  if (!result) ReportDbError(dialog, database, T::kModule, __LINE__);
  std::vector<Row> rows(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    rows[i].value = values[i];
    // Zeroed anew for each value, so a type that is not found gives an empty name and not that of
    // the row before. Each value costs one type lookup.
    typename T::Type type{};
    T::FindType(database, T::TypeKey(rows[i].value), &type);
    CopyToField(rows[i].typeName, TrimmedText(u'B', Str(type.NAME)));
  }
  ShowRows(dialog, list, compare, sortSlot, std::move(rows));
  return result;
}

template <class Row>
int GetValueText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  // Without a row the buffer is left untouched, and 0 tells the caller not to use it.
  if (!row) return 0;
  CopyToBuffer(ValueRowTraits<Row>::Text(*static_cast<const Row*>(row), column), buffer, capacity);
  return 1;
}

// The list dialog over one animal's values.
template <class Row>
int ShowValuesList(QWidget* window, DbHandle database, RecordId animal, TextId title,
                   uint32_t columnSet) {
  ListDialogParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  params.columnListId = columnSet;
  // The callbacks below capture nothing, so the animal travels as context1 and comes back to them
  // as key.
  params.context1 = animal;
  params.sortSlot = 1;
  // The list dialog passes more arguments than are needed here; the unnamed ones are ignored.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t key,
                   int32_t, int32_t, uint16_t, int32_t, int32_t) {
    return FillValues<Row>(dialog, db, list, compare, sortSlot, key);
  };
  params.cellText = GetValueText<Row>;
  params.compare = CompareRows<Row>;
  // The 1 has the new row selected. The returned value key is nonzero after an add and 0 when
  // nothing was added.
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t key, int32_t, int32_t, uint16_t) {
    return static_cast<int>(AddValue<Row>(dialog, db, list, 1, key));
  };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
    return EditValue<Row>(dialog, db, list, key);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
    return DeleteSelectedValue<Row>(dialog, db, list, key);
  };
  return RunListDialog(window, params);
}

}  // namespace

// The result is that of reading the values; 0 means the read failed, which has been reported by
// then.
int AnimalNameListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot,
                       RecordId animal) {
  return FillValues<AnimalNameRow>(dialog, database, list, compare, sortSlot, animal);
}

int AnimalIdListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare, int sortSlot,
                     RecordId animal) {
  return FillValues<AnimalIdRow>(dialog, database, list, compare, sortSlot, animal);
}

int AnimalNameListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  return GetValueText<AnimalNameRow>(dialog, row, column, buffer, capacity);
}

int AnimalIdListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity) {
  return GetValueText<AnimalIdRow>(dialog, row, column, buffer, capacity);
}

// Has the form of a ListCompare, so it can be handed to AnimalNameListFill as its comparison.
int AnimalNameListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<AnimalNameRow>(first, second, dialog);
}

int AnimalIdListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<AnimalIdRow>(first, second, dialog);
}

// Returns the key of the new value, or 0 if the user cancelled, the type was refused or the write
// failed. The list may be null.
RecordId AnimalNameListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal) {
  return AddValue<AnimalNameRow>(dialog, database, list, selectNew, animal);
}

RecordId AnimalIdListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal) {
  return AddValue<AnimalIdRow>(dialog, database, list, selectNew, animal);
}

// Returns 1 after a write; nothing selected, Cancel, no change and a database error all give 0.
int AnimalNameListEdit(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return EditValue<AnimalNameRow>(dialog, database, list, animal);
}

int AnimalIdListEdit(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return EditValue<AnimalIdRow>(dialog, database, list, animal);
}

// Asks the user first, and returns 1 once the value is off the animal and its row out of the list.
int AnimalNameListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return DeleteSelectedValue<AnimalNameRow>(dialog, database, list, animal);
}

int AnimalIdListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return DeleteSelectedValue<AnimalIdRow>(dialog, database, list, animal);
}

int ShowAnimalNamesList(QWidget* window, DbHandle database, RecordId animal) {
  // The column list must fit NameText, which has texts for columns 0 and 1; a further column would
  // stay empty.
  return ShowValuesList<AnimalNameRow>(window, database, animal, kTextAlternateNames, 1180);
}

int ShowAnimalIdsList(QWidget* window, DbHandle database, RecordId animal) {
  // Here the column list goes with IdText, which also knows column 2, the comment.
  return ShowValuesList<AnimalIdRow>(window, database, animal, kTextIdentifiers, 1160);
}
