/*
 * Lists, adds, edits and deletes an animal's alternate names and identifiers, two lists that
 * behave alike and share their templates. A value has its own row and a link row ties it to the
 * animal: adding writes both, editing writes only the value, and deleting drops the link, then the
 * value once no link is left. ValueKind gives the delete its tables; ValueRowTraits gives add and
 * edit their types and calls. The Show functions hand the callbacks to a list dialog with the
 * animal as context. A successful change marks the dialog's layout as changed.
 */
#include "animals/ACFMAnimalValueLists.h"

#include "animals/ACFMTypeLists.h"
#include "animals/ACFMValueEditor.h"

#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/AnimalLists.h"
#include "db/ChangeTracking.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/QueryIo.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/ReferenceEditing.h"

#include <QDialog>

#include <memory>
#include <string_view>
#include <vector>

namespace {

// Reads up to the terminating zero, so the record fields passed in must be terminated; a null
// pointer gives an empty string.
QString Utf16(const char16_t* text) { return QString::fromUtf16(text); }

// What differs between the two lists.
struct ValueKind {
  // Passed to ReportDbError with the source line to say where a failure arose.
  const char16_t* module;
  // The table whose rows tie one value to one animal; valueColumn is its column holding the
  // value's key.
  int linkTable;
  const char16_t* valueColumn;
  // Called only after the last link to the value is gone.
  int (*deleteValue)(DbHandle, RecordId);
};
constexpr ValueKind kNames{u"ACFMName", kTableNameXref, u"AFID_NMV", &DeleteAltNameRow};
constexpr ValueKind kIds{u"ACFMID", kTableIdXref, u"AFID_IDV", &DeleteIdentifierRow};

// The cell text and CompareRows both come from here, so the list is ordered by the text its cells
// show. An unknown column is empty for each row, which makes the rows equal when sorted by it.
QString NameText(const AnimalNameRow& row, int column) {
  switch (column) {
    case 0: return Utf16(row.typeName);
    case 1: return Utf16(row.value.NMVVALUE);
    default: return {};
  }
}
// Identifiers have a third column, the comment; a column added to the list needs its case here for
// both display and sorting.
QString IdText(const AnimalIdRow& row, int column) {
  switch (column) {
    case 0: return Utf16(row.typeName);
    case 1: return Utf16(row.value.IDVVALUE);
    case 2: return Utf16(row.value.COMMENT);
    default: return {};
  }
}

// Orders two rows by their text in the column that the dialog's layout is sorted on. A null row
// counts as equal to the other, and without a layout a default sort state is used.
template <class Row>
int CompareRows(const void* first, const void* second, QDialog* dialog, QString (*text)(const Row&, int)) {
  if (!first || !second) return 0;
  const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
  const ListSortState sort = layout ? layout->sort : ListSortState{0, 0, 1};
  // A negative column stands for no chosen column and falls back to the first.
  const int column = sort.column < 0 ? 0 : sort.column;
  // Descending order flips the sign: if the first text sorts earlier, a result of -1 becomes 1 and
  // the row moves behind the other.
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
  // Must come before the sort, because the comparison reads its column and direction from the
  // layout for each pair of rows.
  SetListSortFirstColumn(layout, sortSlot);
  if (compare && list->records()->count() > 0)
    list->records()->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
  // An empty list is disabled, and a later fill that brings rows enables it again.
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
  // Reads the value's key as the first 32-bit field of the record, so AltNameRecord and
  // IdentifierRecord must both keep their key in first place.
  const RecordId value = *reinterpret_cast<const int32_t*>(&row->value);
  const int16_t valueColumn = TableOrdinal(kind.linkTable, kind.valueColumn);
  // The link and the value are handled in one transaction, so that a failure between the steps
  // does not commit a link removed without its value.
  DbTransaction transaction(database);
  int32_t remaining = 0;
  // Each step runs only if the one before it succeeded, and Commit comes last. The count must
  // follow the link's deletion: a value shared by two animals then has remaining 1 and stays,
  // while one used by this animal alone has 0 and is deleted too.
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
  // The row leaves the list only after the commit, so a failed delete still shows it.
  list->records()->removeRecordAt(selected);
  if (DialogLayout* layout = DialogLayout::Of(dialog)) layout->changed = true;
  return 1;
}


// What the Add and Edit of the two lists need besides the rows.
template <class Row>
struct ValueRowTraits;

template <>
struct ValueRowTraits<AnimalNameRow> {
  using Params = NameEditParams;
  using Type = NameTypeRecord;
  using Link = NameXrefRecord;
  static constexpr const char16_t* kModule = u"ACFMName";
  static constexpr int kValueTable = kTableNames;
  static constexpr int kLinkTable = kTableNameXref;
  // Lets the user pick the type; AddValue takes 0 as nothing picked and stops.
  static RecordId Pick(QWidget* w, DbHandle db) { return PickNameType(w, db, nullptr); }
  static int FindType(DbHandle db, RecordId key, Type* t) { return FindNameTypeById(db, key, t); }
  // The return value says whether the lookup worked; the answer itself comes back in `found`.
  static int HasOfType(DbHandle db, RecordId a, RecordId t, int* found) { return AnimalHasNameOfType(db, a, t, found); }
  static int RunEditor(QWidget* w, DbHandle db, Params& p) { return RunEditNameDialog(w, db, p); }
  // A reference, since callers both read the key and assign a new one through it.
  static RecordId& Key(AltNameRecord& v) { return v.AFID_NMV; }
  static RecordId& TypeKey(AltNameRecord& v) { return v.AFID_NMT; }
  // Answers the bits of the changed fields for MODIFIED, 0 when nothing differs. The views compare
  // the characters, where the bare arrays would compare as addresses.
  static int32_t Changes(const AltNameRecord& stored, const AltNameRecord& entered) {
    return std::u16string_view(stored.NMVVALUE) != std::u16string_view(entered.NMVVALUE) ? 0x2 : 0;
  }
  static int Write(DbHandle db, AltNameRecord& v) { return WriteAltName(db, v, false); }
  // Clears the link's own key as well, so the new key must be assigned through LinkKey after this
  // call, not before.
  static void LinkTo(Link& l, RecordId value) { l.AFID_NMX = 0; l.AFID_NMV = value; }
  static RecordId& LinkKey(Link& l) { return l.AFID_NMX; }
  static int WriteLink(DbHandle db, Link& l) { return WriteNameXref(db, l, false); }
};

template <>
struct ValueRowTraits<AnimalIdRow> {
  using Params = IdEditParams;
  using Type = IdTypeRecord;
  using Link = IdXrefRecord;
  // From here on the same members as for the names, under the same names, because AddValue and
  // EditValue reach both kinds through them.
  static constexpr const char16_t* kModule = u"ACFMID";
  static constexpr int kValueTable = kTableIds;
  static constexpr int kLinkTable = kTableIdXref;
  static RecordId Pick(QWidget* w, DbHandle db) { return PickIdType(w, db, nullptr); }
  static int FindType(DbHandle db, RecordId key, Type* t) { return FindIdTypeById(db, key, t); }
  static int HasOfType(DbHandle db, RecordId a, RecordId t, int* found) { return AnimalHasIdOfType(db, a, t, found); }
  static int RunEditor(QWidget* w, DbHandle db, Params& p) { return RunEditIdDialog(w, db, p); }
  static RecordId& Key(IdentifierRecord& v) { return v.AFID_IDV; }
  static RecordId& TypeKey(IdentifierRecord& v) { return v.AFID_IDT; }
  // Text and comment have a bit each: a new text alone gives 0x2, a new comment alone 0x4, and
  // both give 0x6.
  static int32_t Changes(const IdentifierRecord& stored, const IdentifierRecord& entered) {
    int32_t changes = 0;
    if (std::u16string_view(stored.IDVVALUE) != std::u16string_view(entered.IDVVALUE)) changes |= 0x2;
    if (std::u16string_view(stored.COMMENT) != std::u16string_view(entered.COMMENT)) changes |= 0x4;
    return changes;
  }
  static int Write(DbHandle db, IdentifierRecord& v) { return WriteIdentifier(db, v, false); }
  // As with the names, this resets the link's own key and has to run before LinkKey is set.
  static void LinkTo(Link& l, RecordId value) { l.AFID_IDX = 0; l.AFID_IDV = value; }
  static RecordId& LinkKey(Link& l) { return l.AFID_IDX; }
  static int WriteLink(DbHandle db, Link& l) { return WriteIdXref(db, l, false); }
};

// Picks a type, refuses one the animal already has, takes the value in the editor and
// writes it with the animal's link in one transaction. The new value key, or 0.
template <class Row>
RecordId AddValue(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal) {
  using T = ValueRowTraits<Row>;
  const RecordId typeKey = T::Pick(dialog, database);
  if (typeKey == 0) return 0;
  auto params = std::make_unique<typename T::Params>();
  // A type that cannot be read, or one without a name, ends the add without a message.
  if (T::FindType(database, typeKey, &params->type) != 1 || params->type.NAME[0] == 0) return 0;
  int found = 0;
  // Checked before the editor opens, so the user does not type a value that would be refused. A
  // failed lookup is reported as a database error and not taken as "not found".
  if (!T::HasOfType(database, animal, typeKey, &found)) {
    ReportDbError(dialog, database, T::kModule, __LINE__);
    return 0;
  }
  if (found) {
    MessageBox(dialog, Text(10636, u"The animal already has this type and duplicates are not allowed"),
               ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  params->animal = animal;
  params->mode = kValueCheckMode;
  // Anything but 1 from the editor counts as cancelled; up to here nothing has been written.
  if (T::RunEditor(dialog, database, *params) != 1) return 0;
  auto row = std::make_unique<Row>();
  // The remaining fields, the type's key among them, are taken as the editor left them; only the
  // key, MODIFIED and the timestamp are set here.
  row->value = params->value;
  // The value needs its key before LinkTo copies it into the link row below.
  T::Key(row->value) = NewRecordId(database, T::kValueTable, 1);
  row->value.MODIFIED = kNewRow;
  GetNowTimestamp(row->value.TIMESTAMP);
  typename T::Link link{};
  T::LinkTo(link, T::Key(row->value));
  T::LinkKey(link) = NewRecordId(database, T::kLinkTable, 1);
  link.AFID_ANI = animal;
  link.MODIFIED = kNewRow;
  GetNowTimestamp(link.TIMESTAMP);
  DbTransaction transaction(database);
  // Value first, then the link that refers to it. The first failure skips the remaining steps, so
  // Commit is reached only with both rows written.
  if (!transaction.IsOpen() || !T::Write(database, row->value) || !T::WriteLink(database, link) ||
      !transaction.Commit()) {
    ReportDbError(dialog, database, T::kModule, __LINE__);
    return 0;
  }
  // The new row gets its type name trimmed in the same way as the fill functions do it, so it
  // shows and sorts like the rows already listed.
  CopyText(params->type.NAME, row->typeName, 51, 0);
  TrimText(u'B', row->typeName);
  if (DialogLayout* layout = DialogLayout::Of(dialog)) layout->changed = true;
  // The list may be null; the value is then stored and its key returned without anything being
  // shown.
  if (list) InsertListItem(list, 0, *row, selectNew != 0);
  return T::Key(row->value);
}

// Changes the selected value's text (and comment) in the editor; 1 when written.
template <class Row>
int EditValue(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  using T = ValueRowTraits<Row>;
  const int selected = GetSelectedListItem(list);
  // With nothing selected the index is negative and must not reach recordAt; a null row leads to
  // the same prompt.
  Row* row = selected < 0 ? nullptr : list->records()->recordAt<Row>(selected);
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  auto params = std::make_unique<typename T::Params>();
  params->animal = animal;
  params->mode = kValueCheckMode;
  // The editor works on a copy, so cancelling leaves the listed row as it was.
  params->value = row->value;
  T::FindType(database, T::TypeKey(row->value), &params->type);
  if (T::RunEditor(dialog, database, *params) != 1) return 0;
  const int32_t changes = T::Changes(row->value, params->value);
  // Closing the editor without a change answers 0, the same as a cancel: nothing is written and
  // the dialog is not marked as changed.
  if (changes == 0) return 0;
  auto value = std::make_unique<decltype(row->value)>(params->value);
  // Takes the key from the listed row, so the write goes to the existing value whatever the editor
  // returned in that field.
  T::Key(*value) = T::Key(row->value);
  // Tells the write which fields differ: for an identifier with a new text and comment, 0x2 | 0x4
  // gives 0x6, joined by the timestamp's own bit.
  value->MODIFIED = changes | kChangedTimestamp;
  GetNowTimestamp(value->TIMESTAMP);
  // A single row is written and the link is left alone, hence no transaction as in AddValue.
  if (!T::Write(database, *value)) {
    ReportDbError(dialog, database, T::kModule, __LINE__);
    return 0;
  }
  if (DialogLayout* layout = DialogLayout::Of(dialog)) layout->changed = true;
  // The listed row takes the new value only after a successful write, so on failure the list goes
  // on showing the old text.
  row->value = *value;
  list->records()->refreshRow(selected);
  return 1;
}

// The list dialog over one animal's values.
int ShowValuesList(QWidget* window, DbHandle database, RecordId animal, int titleId, const char16_t* title,
                   uint32_t columnSet, decltype(ListDialogParams::fill) fill,
                   decltype(ListDialogParams::cellText) cellText, ListCompare compare,
                   decltype(ListDialogParams::onNew) onNew, decltype(ListDialogParams::onEdit) onEdit,
                   decltype(ListDialogParams::onDelete) onDelete) {
  ListDialogParams params;
  params.db = database;
  params.titleId = titleId;
  CopyText(title, params.title, 256, 0);
  params.columnListId = columnSet;
  // Comes back to the fill, new, edit and delete callbacks as their `key` argument, which is how
  // they know the animal.
  params.context1 = animal;
  // Handed to the fill, which passes it on to ShowRows for setting the first sort column.
  params.sortSlot = 1;
  params.fill = std::move(fill);
  params.cellText = std::move(cellText);
  params.compare = std::move(compare);
  params.onNew = std::move(onNew);
  params.onEdit = std::move(onEdit);
  params.onDelete = std::move(onDelete);
  return RunListDialog(window, params);
}

}  // namespace

// Reads the animal's names and joins each with the name of its type. Answers the result of the
// read, 0 after a reported failure.
int AnimalNameListFill(QDialog* dialog, DbHandle database, int listId, const ListCompare& compare, int sortSlot,
                       RecordId animal) {
  std::vector<AltNameRecord> values;
  const int result = ReadAnimalAltNames(database, animal, &values);
  if (!result) ReportDbError(dialog, database, kNames.module, __LINE__);
  std::vector<AnimalNameRow> rows(values.size());
  for (size_t i = 0; i < values.size(); ++i) {
    rows[i].value = values[i];
    // Starts zeroed for each value, so that a type that is not found gives an empty type name and
    // not that of the row before.
    NameTypeRecord type{};
    FindNameTypeById(database, values[i].AFID_NMT, &type);
    CopyToBuffer(TrimmedText(u'B', Utf16(type.NAME)), rows[i].typeName, 51);
  }
  // Runs after a failed read as well, so the rows of an earlier fill are replaced by whatever was
  // read.
  ShowRows(dialog, listId, compare, sortSlot, std::move(rows));
  return result;
}

// Works as AnimalNameListFill does, with identifiers and their types; the comment is part of the
// record and needs no lookup.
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

// Answers 0 for a null row and leaves the buffer untouched.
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

// Takes untyped rows to fit ListCompare; the list must hold AnimalNameRow records, as CompareRows
// casts without a check.
int AnimalNameListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<AnimalNameRow>(first, second, dialog, &NameText);
}

int AnimalIdListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareRows<AnimalIdRow>(first, second, dialog, &IdText);
}

// Answers the new name's key, or 0 when the user cancelled, the type was refused or the write
// failed.
RecordId AnimalNameListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal) {
  return AddValue<AnimalNameRow>(dialog, database, list, selectNew, animal);
}

RecordId AnimalIdListAdd(QDialog* dialog, DbHandle database, RecordListView* list, int selectNew, RecordId animal) {
  return AddValue<AnimalIdRow>(dialog, database, list, selectNew, animal);
}

// Answers 1 only when a changed name was written; the animal's key serves the editor and is not
// used for the write.
int AnimalNameListEdit(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return EditValue<AnimalNameRow>(dialog, database, list, animal);
}

int AnimalIdListEdit(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return EditValue<AnimalIdRow>(dialog, database, list, animal);
}

// Takes the name from this animal only; the name itself survives while another link refers to it.
int AnimalNameListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return DeleteSelectedValue<AnimalNameRow>(dialog, database, list, animal, kNames);
}

int AnimalIdListDelete(QDialog* dialog, DbHandle database, RecordListView* list, RecordId animal) {
  return DeleteSelectedValue<AnimalIdRow>(dialog, database, list, animal, kIds);
}

// The lambdas adapt the dialog's longer callback signatures to the functions above and drop the
// arguments that names do not use.
int ShowAnimalNamesList(QWidget* window, DbHandle database, RecordId animal) {
  return ShowValuesList(
      window, database, animal, 11535, u"Alternate Names", 1180,
      [](QDialog* dialog, int32_t db, int listId, int, const ListCompare& compare, int sortSlot, int32_t key, int32_t,
         int32_t, uint16_t, int32_t, int32_t) { return AnimalNameListFill(dialog, db, listId, compare, sortSlot, key); },
      AnimalNameListGetText, AnimalNameListCompare,
      [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t key, int32_t, int32_t, uint16_t) {
        // Passes 1 to have the new row selected; the key doubles as the result, with 0 for nothing
        // added.
        return static_cast<int>(AnimalNameListAdd(dialog, db, list, 1, key));
      },
      [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
        return AnimalNameListEdit(dialog, db, list, key);
      },
      [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
        return AnimalNameListDelete(dialog, db, list, key);
      });
}

// The same wiring as for the names, with the identifiers' own title, column set and callbacks.
int ShowAnimalIdsList(QWidget* window, DbHandle database, RecordId animal) {
  return ShowValuesList(
      window, database, animal, 11534, u"Identifiers", 1160,
      [](QDialog* dialog, int32_t db, int listId, int, const ListCompare& compare, int sortSlot, int32_t key, int32_t,
         int32_t, uint16_t, int32_t, int32_t) { return AnimalIdListFill(dialog, db, listId, compare, sortSlot, key); },
      AnimalIdListGetText, AnimalIdListCompare,
      [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t key, int32_t, int32_t, uint16_t) {
        return static_cast<int>(AnimalIdListAdd(dialog, db, list, 1, key));
      },
      [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
        return AnimalIdListEdit(dialog, db, list, key);
      },
      [](QDialog* dialog, int32_t db, RecordListView* list, int32_t key, uint16_t, int) {
        return AnimalIdListDelete(dialog, db, list, key);
      });
}
