/*
 * Serves the generic list dialog with the entries of one kind, or of all kinds together, out of a
 * single table in which a number tells the kinds apart. ListEntryListParams bundles the callbacks,
 * and the kind travels in that block to each callback that needs it. List rows hold just the key
 * and the shown texts, so editing first reads the stored record again and afterwards rebuilds the
 * row from it. New and edited names take one path: the name dialog calls ListEntryEditSave, which
 * writes the entry and puts its key and name back into the block for the caller.
 */
#include "reference/LookupLists.h"

#include "details/ReferenceRows.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/reference/ReferenceSaves.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListedRowFill.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/reference/ReferenceEditing.h"

#include <QComboBox>
#include <QDialog>

#include <memory>
#include <string_view>

namespace {

constexpr int kEntryNameCapacity = 26;  // 25 characters and the terminator

// The three texts are the same for the first four kinds. The last two need them apart: kind 5 has
// a plural title over a singular field label, and kind 6 has three different texts.
struct KindTexts {
  TextId title;
  TextId label;
  TextId type;
};

// The position is the kind minus 1, and the same number is stored in each entry's TYPE, so
// reordering these rows would put existing entries under another kind's texts.
constexpr KindTexts kKinds[6] = {
    {kTextRouteOfAdministration, kTextRouteOfAdministration, kTextRouteOfAdministration},
    {kTextFormOfMedication, kTextFormOfMedication, kTextFormOfMedication},
    {kTextDeliveryMethod, kTextDeliveryMethod, kTextDeliveryMethod},
    {kTextDeliveryLocation, kTextDeliveryLocation, kTextDeliveryLocation},
    {kTextUnits, kTextUnit, kTextUnits},
    {kTextDimensionTypes, kTextDimension, kTextDimensions},
};

// Kind 1 gives kKinds[0] and kind 6 gives kKinds[5]; 0 or 7 gives null, which the text functions
// below turn into an empty string.
const KindTexts* Kind(int kind) { return kind >= 1 && kind <= 6 ? &kKinds[kind - 1] : nullptr; }

// The entry's row: its key, its name and, in the list of every kind, its kind's name.
// The rows of a fill share their kinds' names through `shared` (when given).
std::unique_ptr<ListedRow> EntryRow(const ListEntryRecord& entry, bool withKind, SharedTexts* shared = nullptr) {
  if (withKind) return std::make_unique<ListedRow>(ListedListEntry(entry, shared));
  // Column 1 stays empty here. ListEntryListEdit relies on that to tell a row of a one-kind list
  // from a row of the list of all kinds.
  auto row = std::make_unique<ListedRow>();
  row->key = entry.AFID_LST;
  row->setText(0, QString::fromUtf16(entry.NAME));
  return row;
}

// Fills what a new and an edited entry have in common. The key and the present name are left
// alone; ListEntryListEdit sets them afterwards, and for a new entry the save function supplies
// the key.
NameDescParams EntryParams(DbHandle database, int kind, TextId title, TextId label) {
  NameDescParams params;
  params.db = database;
  params.titleId = title.number;
  CopyToField(params.title, title.text);
  params.kind = static_cast<uint16_t>(kind);
  params.nameLimit = kEntryNameCapacity - 1;
  params.nameLabelId = label.number;
  CopyToField(params.nameLabel, label.text);
  params.save = ListEntryEditSave;
  return params;
}

// Reads the entry `key` and inserts it into `list`; a failed read is shown.
void InsertReadEntry(QWidget* dialog, DbHandle database, RecordListView* list, RecordId key, int selectNew) {
  auto entry = std::make_unique<ListEntryRecord>();
  ListEntryRecord* slot = entry.get();
  if (!ReadListEntry(database, key, &slot)) {
    ShowDbError(dialog, DbLastFailure(database));
    return;
  }
  // A key still 0 after a successful read means no entry came back, so no row is made. Otherwise
  // the position passed is the row count, that is, after the last row.
  if (entry->AFID_LST != 0) InsertListItem(list, list->records()->count(), std::move(*EntryRow(*entry, false)), selectNew != 0);
}

// Reads the rows of `conditions` (with their kinds' names when `withKind`) and sorts as
// a fill does.
int FillEntries(QWidget* dialog, DbHandle database, RecordListView* list, const Conditions& conditions,
                const ListCompare& compare, int sortSlot, int checkState, bool withKind) {
  if (!list) return 0;
  // Painting is off while rows arrive. The only early return stands before this line, so both
  // success and failure reach the call that turns it on again.
  list->setUpdatesEnabled(false);
  // Must outlive the fill, because the row builder below holds a reference to it.
  SharedTexts shared;
  const int result = FillListedRows<ListEntryRecord>(
      list, database, kTableLists, conditions,
      [withKind, &shared](const ListEntryRecord& entry) { return EntryRow(entry, withKind, &shared); }, ListedRowText, 0,
      checkState != 0);
  if (!result) {
    // After a failure neither the rows nor the sort state are touched; only the error is reported.
    ReportDbError(dialog, database, u"ACFMList", __LINE__);
  } else if (compare) {
    SortFilledList(dialog, list, sortSlot, compare);
  } else {
    ResetListSort(DialogLayout::Of(dialog), sortSlot);
    if (list->records()->count() > 0) list->setEnabled(true);
  }
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

// An unknown kind is not refused here; the fill then simply asks for rows with that TYPE.
Conditions OfKind(int kind) {
  return Conditions{IntCondition(TableOrdinal(kTableLists, u"TYPE"), kValueInt16, kind)};
}

}  // namespace

QString ListEntryTitle(int kind) {
  const KindTexts* texts = Kind(kind);
  return texts ? Text(texts->title) : QString();
}

// The text's number goes out beside the text because the dialog's block takes both; an unknown
// kind sets it to 0.
QString ListEntryLabel(int kind, int* textId) {
  const KindTexts* texts = Kind(kind);
  if (textId) *textId = texts ? texts->label.number : 0;
  return texts ? Text(texts->label) : QString();
}

QString ListEntryTypeText(int kind) {
  const KindTexts* texts = Kind(kind);
  return texts ? Text(texts->type) : QString();
}

int ListEntryListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                      int sortSlot, int kind) {
  return FillEntries(dialog, database, list, OfKind(kind), compare, sortSlot, 0, false);
}

int ListEntryListGetText(QDialog*, const void* row, int, char16_t* buffer, int capacity) {
  PutCellText(AsListedRow(row).text(0), buffer, capacity);
  return 1;
}

int ListEntryListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareCellTexts(AsListedRow(first).text(0), AsListedRow(second).text(0), dialog);
}

int ListEntryListFind(const char16_t* text, const void* row) { return ListedRowTextContains(text, row, 0); }

int ListEntryListSelect(QDialog* dialog, RecordListView* list) {
  const ListedRow* entry = SelectedRecord<ListedRow>(list);
  if (!entry) {
    ShowSelectItem(dialog);
    return 0;
  }
  return entry->key;
}

RecordId ListEntryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, int kind) {
  int labelId = 0;
  // Kept in a named variable because the TextId below is built on its characters, which have to
  // last through the call.
  const QString label = ListEntryLabel(kind, &labelId);
  const RecordId added =
      AddListEntry(dialog, database, kind, TextId{labelId, Utf16Chars(label)}, nullptr, 0);
  // AddListEntry was given no list, so the row is inserted here and appears once.
  if (added != 0 && list) InsertReadEntry(dialog, database, list, added, selectNew);
  return added;
}

RecordId AddListEntry(QWidget* window, DbHandle database, int kind, TextId label,
                      RecordListView* list, int selectNew) {
  NameDescParams params = EntryParams(database, kind, kTextNew, label);
  if (RunNameDescDialog(window, params) != IDOK) return 0;
  // Comes before the row is read back: the entry is already stored, so the caller's dialog counts
  // as changed even if that read fails.
  MarkDialogChanged(window);
  if (list) InsertReadEntry(window, database, list, params.recordId, selectNew);
  return params.recordId;
}

// `listed` is the row inside the list itself. It is overwritten in place and then repainted by its
// index, so the list keeps its row count and order.
int ListEntryListEdit(QWidget* dialog, DbHandle database, RecordListView* list, int kind) {
  // The dialog opens the entry as stored now.
  auto entry = std::make_unique<ListEntryRecord>();
  int row = -1;
  ListedRow* listed =
      ReadSelectedListedRecord(dialog, database, list, *entry, &ListEntryRecord::AFID_LST, &ReadListEntry, u"ACFMList", &row);
  if (!listed) return 0;
  int labelId = 0;
  const QString label = ListEntryLabel(kind, &labelId);
  NameDescParams params =
      EntryParams(database, kind, kTextEdit, TextId{labelId, Utf16Chars(label)});
  params.recordId = entry->AFID_LST;
  CopyToField(params.name, entry->NAME);
  if (RunNameDescDialog(dialog, params) != IDOK) return 0;
  MarkDialogChanged(dialog);
  // The saved name goes into the record read earlier, which spares a second read. The row is then
  // rebuilt with its type text only if it had one before.
  CopyToField(entry->NAME, params.name);
  *listed = std::move(*EntryRow(*entry, !listed->text(1).isEmpty()));
  list->records()->refreshRow(row);
  return 1;
}

int ListEntryListDelete(QWidget* dialog, DbHandle database, RecordListView* list, int kind) {
  const ListedRow* entry = SelectedRecord<ListedRow>(list);
  // The kind is bound into the callback because the reference count depends on it, while the
  // delete helper passes only the key.
  const auto count = [kind](DbHandle db, RecordId key, int* inUse) {
    return CountReferencesToListEntry(db, key, kind, inUse);
  };
  return DeleteUnreferencedRow(dialog, database, list, entry ? entry->key : 0, count, DeleteListEntryRow,
                               u"ACFMList");
}

int ListEntryListUsage(QWidget* dialog, DbHandle database, RecordListView* list, int kind) {
  const ListedRow* entry = SelectedRecord<ListedRow>(list);
  if (!entry) {
    ShowSelectItem(dialog);
    return 0;
  }
  // The subject is the kind's title, a comma and the entry's name; if either of the two is empty,
  // no comma is added.
  QString subject = ListEntryTitle(kind);
  const QString& name = entry->text(0);
  if (!subject.isEmpty() && !name.isEmpty()) subject += QStringLiteral(", ") + name;
  RunReferenceUsage(dialog, database, subject, kTableLists, entry->key, static_cast<uint16_t>(kind));
  return 1;
}

// Returns 1 when the name is stored or needed no writing, and 0 when it was refused, the database
// failed or the entry no longer exists.
int ListEntryEditSave(QDialog* dialog, NameDescParams* params, const char16_t* name, const char16_t*, int) {
  auto entry = std::make_unique<ListEntryRecord>();
  const ListEntrySave save = SaveListEntryEdit(params->db, name, kEntryNameCapacity,
                                               static_cast<int16_t>(params->kind), params->recordId, *entry);
  if (save.refused) {
    ShowErrorBox(dialog, save.refused->message);
    return 0;
  }
  if (!CheckDbResult(dialog, save.result) || save.gone) return 0;
  // Nothing was written, so the block already holds the right key and name.
  if (!save.written) return 1;
  // AddListEntry reads the new key from here, and ListEntryListEdit the name as stored.
  params->recordId = entry->AFID_LST;
  CopyToField(params->name, entry->NAME);
  return 1;
}

ListedRow ListedListEntry(const ListEntryRecord& entry, SharedTexts* shared) {
  ListedRow row;
  row.key = entry.AFID_LST;
  row.setText(1, shared ? (*shared)(ListEntryTypeText(entry.TYPE)) : ListEntryTypeText(entry.TYPE));
  row.setText(0, QString::fromUtf16(entry.NAME));
  return row;
}

int AllListEntriesFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                       int sortSlot, int checkState) {
  // Empty conditions put no limit on TYPE, so entries of every kind are read.
  return FillEntries(dialog, database, list, Conditions{}, compare, sortSlot, checkState, true);
}

int AllListEntriesGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(column == 0 || column == 1 ? AsListedRow(row).text(column) : QString(), buffer, capacity);
  return 1;
}

int AllListEntriesCompare(const void* first, const void* second, QDialog* dialog) {
  const ListedRow& a = AsListedRow(first);
  const ListedRow& b = AsListedRow(second);
  const int column = SortColumn(dialog);
  if (column == -1) {
    // Before any click: grouped by kind, then by name, always ascending.
    const int byType = CompareListTexts(a.text(1), b.text(1));
    return byType != 0 ? byType : CompareListTexts(a.text(0), b.text(0));
  }
  // For a column that this list does not have, all rows count as equal.
  if (column != 0 && column != 1) return 0;
  return CompareCellTexts(a.text(column), b.text(column), dialog);
}

ListDialogParams ListEntryListParams(DbHandle database, int kind) {
  ListDialogParams params;
  params.db = database;
  params.titleId = 0;
  PutCellText(ListEntryTitle(kind), params.title, 256);
  params.kind = static_cast<uint16_t>(kind);
  // Each kind has its own column set: kind 1 gives 1070, kind 6 gives 1075.
  params.columnListId = static_cast<uint32_t>(1070 + kind - 1);
  params.sortSlot = 1;
  // A picker's presetId names the entry the caller holds: its row is selected.
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t,
                   int32_t, int32_t, uint16_t listKind, int32_t presetId, int32_t) {
    const int result = ListEntryListFill(dialog, db, list, compare, sortSlot, listKind);
    // Runs after the fill because sorting settles the row numbers. A preset of 0 skips the loop,
    // and a key that is not listed selects nothing.
    for (int row = 0; presetId != 0 && row < list->records()->count(); ++row) {
      const auto* entry = list->records()->recordAt<ListedRow>(row);
      if (entry && entry->key == presetId) SelectListRow(list, row);
    }
    return result;
  };
  params.cellText = ListEntryListGetText;
  params.compare = ListEntryListCompare;
  params.findMatch = ListEntryListFind;
  // The new key doubles as the callback's result, so 0 means that no entry was made. The 1 selects
  // the new row.
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t,
                    uint16_t listKind) { return static_cast<int>(ListEntryListAdd(dialog, db, list, 1, listKind)); };
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t listKind, int) {
    return ListEntryListEdit(dialog, db, list, listKind);
  };
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t listKind, int) {
    return ListEntryListDelete(dialog, db, list, listKind);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t listKind) {
    return ListEntryListUsage(dialog, db, list, listKind);
  };
  return params;
}

int ShowListEntries(QWidget* window, DbHandle database, int kind) {
  ListDialogParams params = ListEntryListParams(database, kind);
  return RunListDialog(window, params);
}
