/*
 * Shows the medical inventory in the shared list dialog and carries out its commands: fill,
 * filter, find, add, edit, copy, delete, usage and marking as depleted. ShowMedInventoryList hands
 * the dialog a set of callbacks, which forward to the MedInventoryList functions. Stored records
 * are trimmed, joined with their looked-up names and turned by RowOf into a ListedRow, which keeps
 * cell texts, order values and the item's key. Rows hold no record, so editing, copying and
 * marking read the item again by that key. A row is added or rewritten only after the database
 * write or the editor's OK.
 */
#include "events/MedInventoryList.h"

#include "core/texts/TextBuffer.h"
#include "events/MedInventoryDlg.h"
#include "db/rows/StoredRows.h"
#include "db/events/MedInventoryRules.h"

#include "details/ReferenceRows.h"

#include "core/dates/StoredDate.h"
#include "core/quantities/DecimalAmount.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/dates/DatePickers.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListFill.h"
#include "ui/lists/ListCellTexts.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListedRowFill.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QComboBox>
#include <QDialog>

#include <memory>

namespace {

constexpr char16_t kMedInventoryListModule[] = u"ACFMMedicalInventory";
constexpr int kMedInventoryColumnSet = 1310;

// These numbers are the cell indexes of a ListedRow: RowOf writes by them, and the search and the
// usage command read by them.
enum MedInventoryColumn : int {
  kMedicationColumn = 0,
  kPurchasedColumn = 1,
  kExpiresColumn = 2,
  kDepletedColumn = 3,
  kFormColumn = 4,
  kLotColumn = 5,
  kQuantityColumn = 6,
  kRemainingColumn = 7,
  kSourceColumn = 8,
  kCostColumn = 9,
  kCommentColumn = 10,
};

// A stored amount in the region's way with its units, ordered by its number.
void SetAmount(ListedRow& listed, int column, const char16_t* amount, const QString* units = nullptr) {
  // An empty amount leaves the cell without text but still gets an order value. Ordering by number
  // matters because as text "10" would sort before "9".
  const QString stored = Str(amount);
  if (!stored.isEmpty()) listed.setText(column, units ? AmountFieldText(stored) + u' ' + *units : AmountFieldText(stored));
  listed.setOrderValue(column, StoredAmountOrder(stored));
}

// The list's row of an item with its names; dates shown as `dateFlags` say.
ListedRow RowOf(const MedInventoryRow& row, uint32_t dateFlags) {
  const MedInventoryRecord& item = row.item;
  ListedRow listed;
  // The key is the row's only link back to the stored item; select, edit, delete, usage and copy
  // all start from it.
  listed.key = item.AFID_MIN;
  listed.setText(kMedicationColumn, row.medicationName);
  // An empty stored date leaves its cell unset instead of going through the formatter.
  if (item.DATE[0]) listed.setText(kPurchasedColumn, FormatStoredDate(Str(item.DATE), dateFlags));
  if (item.DATE2[0]) listed.setText(kExpiresColumn, FormatStoredDate(Str(item.DATE2), dateFlags));
  if (IsDepleted(item)) listed.setText(kDepletedColumn, Text(kTextYes));
  listed.setText(kFormColumn, row.formName);
  listed.setText(kLotColumn, Str(item.LOT));
  SetAmount(listed, kQuantityColumn, item.QUANTITY, &row.quantityUnits);
  SetAmount(listed, kRemainingColumn, item.REMAINING, &row.remainingUnits);
  listed.setText(kSourceColumn, row.sourceName);
  // Cost has no units, so the call leaves them out and the cell shows the number alone.
  SetAmount(listed, kCostColumn, item.COST);
  listed.setText(kCommentColumn, Str(item.COMMENT));
  return listed;
}

// For a single changed row: the date settings are read at the time of the call, while a fill
// passes the flags it took at its start.
ListedRow RowOf(const MedInventoryRow& row) { return RowOf(row, FieldDateDisplayFlags()); }

// The stored item of `key` with its texts trimmed and its names; false after a failed
// read (reported).
bool ReadListedItem(QWidget* dialog, DbHandle database, RecordId key, MedInventoryRow& row) {
  // The read takes the address of a pointer, so one already aimed at `row.item` is handed over;
  // everything after it works on `row.item`.
  MedInventoryRecord* slot = &row.item;
  if (!ReadMedInventory(database, key, &slot)) {
    ReportDbError(dialog, database, kMedInventoryListModule, __LINE__);
    return false;
  }
  TrimRecordTexts(TableList, kTableMedicalInventory, &row.item, {});
  CompleteMedInventoryRow(database, row);
  return true;
}

// The rows of one fill: the names they show read once each, the dates shown as the
// settings said when the fill began.
class MedInventoryRows {
 public:
  // The lambdas capture the database handle by value because they are stored in the members and
  // run long after the constructor's argument is gone.
  explicit MedInventoryRows(DbHandle database)
      : dateFlags_(FieldDateDisplayFlags()),
        medications_([database](RecordId key) { return MedicationName(database, key); }),
        entries_([database](RecordId key) { return ListEntryName(database, key); }),
        contacts_([database](RecordId key) { return ContactName(database, key); }) {}

  // `row_` is reused for each record. The item and all five names are assigned every time, so
  // nothing of the previous record shows through; a name added to the row has to be assigned here
  // too.
  std::unique_ptr<ListedRow> operator()(const MedInventoryRecord& item) {
    row_.item = item;
    row_.medicationName = medications_(item.AFID_MEDNAME);
    row_.formName = entries_(item.AFID_FORM);
    row_.quantityUnits = entries_(item.Q_AFID_UNITS);
    row_.remainingUnits = entries_(item.R_AFID_UNITS);
    row_.sourceName = contacts_(item.AFID_SM);
    return std::make_unique<ListedRow>(RowOf(row_, dateFlags_));
  }

 private:
  uint32_t dateFlags_;
  NamesByKey medications_;
  // Forms and both kinds of units are entries of the same lookup, so they share one store of
  // names.
  NamesByKey entries_;
  NamesByKey contacts_;
  MedInventoryRow row_;
};

// The preselected item passes the active and depleted filters whatever its state. With the active
// filter and item 42 preselected, 42 is listed even when depleted, so the current choice can still
// be found.
bool Passes(const MedInventoryRecord& item, int filter, RecordId preselected) {
  switch (filter) {
    case kMedInventoryAll: return true;
    case kMedInventoryActive: return !IsDepleted(item) || item.AFID_MIN == preselected;
    case kMedInventoryDepletedOnly: return IsDepleted(item) || item.AFID_MIN == preselected;
    default: return false;
  }
}

}  // namespace

int MedInventoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                         int sortSlot, RecordId preselected, int filter) {
  if (!list) return 0;
  const BusyCursorScope busy(list);
  // Repainting stays off until the rows are in and sorted. There must be no return between here
  // and the call that turns it on again, or the list would stay frozen.
  list->setUpdatesEnabled(false);
  MedInventoryRows rows(database);
  const int result = FillListedRows<MedInventoryRecord>(
      list, database, kTableMedicalInventory, Conditions{},
      [&](MedInventoryRecord& item) -> std::unique_ptr<ListedRow> {
        // Trimming comes first so that the cells built from the record get the trimmed texts.
        TrimRecordTexts(TableList, kTableMedicalInventory, &item, {});
        if (!Passes(item, filter, preselected)) return nullptr;
        return rows(item);
      },
      ListedRowText, preselected);
  // After a failed read the error is reported, the sort is skipped and the result is 0.
  if (!result) {
    ReportDbError(dialog, database, kMedInventoryListModule, __LINE__);
  } else {
    SortFilledList(dialog, list, sortSlot, compare);
  }
  list->setUpdatesEnabled(true);
  return result ? 1 : 0;
}

int MedInventoryListGetText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(ListedRowText(row, column), buffer, capacity);
  return 1;
}

// A missing row on either side compares as equal.
int MedInventoryListCompare(const void* first, const void* second, QDialog* dialog) {
  if (!first || !second) return 0;
  return CompareListedRows(first, second, dialog);
}

// Only medication, form, lot and comment are searched; a source name or an amount does not match.
int MedInventoryListMatch(const char16_t* text, const void* row) {
  return ListedRowContains(text, row, {kMedicationColumn, kFormColumn, kLotColumn, kCommentColumn});
}

// Returns 0 after the prompt when nothing is selected, so 0 means no choice.
RecordId MedInventoryListSelect(QWidget* dialog, RecordListView* list) {
  const ListedRow* row = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  return row->key;
}

RecordId MedInventoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew) {
  // The default row has an all-zero item, which makes the editor open in its New mode.
  MedInventoryRow row;
  EditMedInventoryDlg editor(database, row, MedInventoryEditMode{}, dialog);
  if (RunModal(editor) != 1) return 0;
  MarkDialogChanged(dialog);
  // The item is already stored by now. Without a list only the display step is skipped, and the
  // key is still returned.
  if (list) {
    InsertListItem(list, list->records()->count(), RowOf(row), selectNew != 0);
    list->setEnabled(true);
  }
  return row.item.AFID_MIN;
}

int MedInventoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list, int copy) {
  const int index = list ? GetSelectedListItem(list) : -1;
  ListedRow* listed = index < 0 ? nullptr : list->records()->recordAt<ListedRow>(index);
  if (!listed) {
    ShowSelectItem(dialog);
    return 0;
  }
  MedInventoryRow edited;
  // The row has only display texts, so the editor gets a fresh read of the stored item.
  if (!ReadListedItem(dialog, database, listed->key, edited)) return 0;
  MedInventoryEditMode mode;
  mode.copy = copy;
  EditMedInventoryDlg editor(database, edited, mode, dialog);
  if (RunModal(editor) != 1) return 0;
  MarkDialogChanged(dialog);
  *listed = RowOf(edited);
  // Only this row is redrawn; it keeps its place even if the edit changed the value the list is
  // sorted by.
  list->records()->refreshRow(index);
  return 1;
}

// With `silent` zero the shared helper does the work and gets key 0 when nothing is selected.
// Otherwise a missing selection or an item in use ends with 0 and no message, and only database
// errors are reported.
int MedInventoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list, int silent) {
  const ListedRow* row = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!silent)
    return DeleteUnreferencedRow(dialog, database, list, row ? row->key : 0, CountEventsUsingMedInventory,
                                 DeleteMedInventoryWithReminders, kMedInventoryListModule);
  if (!row) return 0;
  int inUse = 0;
  // Events that use the item are counted before anything is deleted; a single one is enough to
  // keep it.
  if (!CountEventsUsingMedInventory(database, row->key, &inUse)) {
    ReportDbError(dialog, database, kMedInventoryListModule, __LINE__);
    return 0;
  }
  if (inUse) return 0;
  MarkDialogChanged(dialog);
  if (!DeleteMedInventoryWithReminders(database, row->key)) {
    ReportDbError(dialog, database, kMedInventoryListModule, __LINE__);
    return 0;
  }
  // The row goes last, so a failed delete leaves it in the list.
  list->records()->removeRecordAt(GetSelectedListItem(list));
  return 1;
}

int MedInventoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* row = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!row) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, row->text(kMedicationColumn), kTableMedicalInventory, row->key, 0);
  return 1;
}

int MedInventoryListCopy(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* selected = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!selected) {
    ShowSelectItem(dialog);
    return 0;
  }
  MedInventoryRow copy;
  if (!ReadListedItem(dialog, database, selected->key, copy)) return 0;
  if (!InsertMedInventoryCopy(database, copy.item)) {
    ShowDbError(dialog, DbLastFailure(database));
    return 0;
  }
  // Names are looked up from the item as the insert left it. RowOf also takes the key from there,
  // so the insert has to leave the copy's own key in `copy.item`.
  CompleteMedInventoryRow(database, copy);
  InsertListItem(list, list->records()->count(), RowOf(copy), true);
  return 1;
}

int MedInventoryListAnyChecked(RecordListView* list) {
  if (!list) return 0;
  for (int n = 0; n < list->records()->count(); ++n)
    if (list->records()->isChecked(n)) return 1;
  return 0;
}

// Returns 0 after a full pass and 1 at the first failed read or write. Rows are unchecked as they
// are done: if the third of three fails, the first two stay marked and unchecked, the third stays
// checked, and a second run takes up there.
int MedInventoryListMarkDepleted(QWidget* dialog, DbHandle database, RecordListView* list) {
  if (!list) return 0;
  for (int n = 0; n < list->records()->count(); ++n) {
    if (!list->records()->isChecked(n)) continue;
    ListedRow* listed = list->records()->recordAt<ListedRow>(n);
    if (!listed) continue;
    MedInventoryRow row;
    if (!ReadListedItem(dialog, database, listed->key, row)) return 1;
    if (!MarkMedInventoryDepleted(database, row.item)) {
      ShowDbError(dialog, DbLastFailure(database));
      return 1;
    }
    MarkDialogChanged(dialog);
    *listed = RowOf(row);
    list->records()->setChecked(n, false);
    // The filter is not applied again here, so a row just marked stays visible under the active
    // filter until the next fill.
    list->records()->refreshRow(n);
  }
  return 0;
}

RecordId ShowMedInventoryList(QWidget* window, DbHandle database, RecordId preselected, int filter, int picker) {
  ListDialogParams params;
  params.db = database;
  params.titleId = kTextMedicalInventory.number;
  CopyToField(params.title, kTextMedicalInventory.text);
  // The first context carries the preselected key and the second the filter; the fill callback
  // reads them back in that order.
  params.context1 = preselected;
  params.context2 = filter;
  params.columnListId = kMedInventoryColumnSet;
  params.checkBoxes = 1;
  params.sortSlot = 1;
  params.showRefresh = 1;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  params.custom1.textId = 10135;
  CopyToField(params.custom1.text, u"Depleted");
  // The callbacks capture nothing, so the dialog, database and list they work on come in as
  // arguments.
  params.custom1.enable = [](QDialog*, int32_t, RecordListView* list, int, uint16_t) {
    return MedInventoryListAnyChecked(list);
  };
  params.custom1.action = [](QDialog* dialog, int32_t db, RecordListView* list, int, ListDialogParams*) {
    return MedInventoryListMarkDepleted(dialog, db, list);
  };
  params.filterFill = [](QDialog*, QComboBox* combo, ListDialogParams* p) {
    if (!combo) return 0;
    combo->clear();
    combo->addItem(Text(kTextAllInList), int(kMedInventoryAll));
    combo->addItem(Text(kTextActiveInventory), int(kMedInventoryActive));
    combo->addItem(Text(kTextDepletedInventory), int(kMedInventoryDepletedOnly));
    // The filter number is used as a combo index, so the entries above must stay in the order of
    // the filter values. Anything outside 0 to 2, such as -1 or 5, selects the first entry.
    combo->setCurrentIndex(p->context2 >= 0 && p->context2 <= 2 ? p->context2 : 0);
    return 1;
  };
  params.filterChanged = [](QDialog* dialog, RecordListView* list, QComboBox* combo, ListDialogParams* p) {
    // The filter comes from the entry's data, or is 0 without a current entry. It takes the place
    // of the second context in the refill and is also returned.
    const int chosen = combo && combo->currentIndex() >= 0 ? combo->currentData().toInt() : 0;
    if (p->fill && list)
      p->fill(dialog, p->db, list, 0, p->compare, p->sortSlot, p->context1, chosen, p->context3,
              p->kind, p->presetId, p->checkBoxes);
    return chosen;
  };
  params.fill = [](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                   int32_t context1, int32_t context2, int32_t, uint16_t, int32_t, int32_t) {
    return MedInventoryListFill(dialog, db, list, compare,
                                sortSlot, context1, context2);
  };
  params.cellText = MedInventoryListGetText;
  params.compare = MedInventoryListCompare;
  params.findMatch = MedInventoryListMatch;
  params.onNew = [](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t, uint16_t) {
    return static_cast<int>(MedInventoryListAdd(dialog, db, list, 1));
  };
  // The last argument chooses the editor's mode: non-zero opens the selected item as a copy.
  params.onEdit = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int afterCopy) {
    return MedInventoryListEdit(dialog, db, list, afterCopy);
  };
  // Here the same argument arrives as `silent`, so non-zero deletes without the prompt for a
  // missing selection.
  params.onDelete = [](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int afterCopy) {
    return MedInventoryListDelete(dialog, db, list, afterCopy);
  };
  params.onUsage = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return MedInventoryListUsage(dialog, db, list);
  };
  params.onCopy = [](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return MedInventoryListCopy(dialog, db, list);
  };
  CopyToField(params.helpTopic, u"::/html/AFMedicalInventory.htm#List");
  // The select callback is set only for a picker; otherwise the list is just for upkeep and the
  // function returns 0.
  if (picker)
    params.select1 = [](QDialog* dialog, RecordListView* list) {
      return static_cast<int>(MedInventoryListSelect(dialog, list));
    };
  RunListDialog(window, params);
  return picker ? params.result1 : 0;
}
