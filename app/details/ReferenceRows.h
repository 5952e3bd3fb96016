// What the lists of reference items (categories, locations, lookup entries) share beyond
// their cell texts and order: deleting a row nothing refers to, the usage list of a row
// and the block of their managers.
#pragma once

#include "db/records/RecordBasics.h"
#include "ui/lists/ListCellTexts.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListedRow.h"
#include "ui/lists/ListView.h"
#include "ui/reference/ReferenceEditing.h"

#include "core/PrivateHeap.h"

#include "TWACODBC.h"

#include <QString>

#include <cstdint>
#include <functional>

class QDialog;
class QWidget;
class RecordListView;

// Deletes the record behind the selected row of `list` when nothing refers to it: with
// no selection the "select an item" box and 0; a row with key 0 (a special row) 0 without
// a word; `countReferences` failing is reported with `module`, a referenced item refused
// with 10592; then the user is asked (10591), and on Yes the dialog is marked changed and
// `deleteRow` runs; the list row goes only after the record is gone. 1 when deleted.
using CountReferences = std::function<int(DbHandle database, RecordId key, int* inUse)>;
int DeleteUnreferencedRow(QWidget* window, DbHandle database, RecordListView* list, RecordId key,
                          const CountReferences& countReferences, int (*deleteRow)(DbHandle database, RecordId key),
                          const char16_t* module);

// The usage list (dialog 1349 over column set 1220) of item `key` of table `table`:
// titled "Usage: " followed by `subject`; `kind` is the TYPE of a lookup list entry.
void RunReferenceUsage(QWidget* window, DbHandle database, const QString& subject, int table, RecordId key,
                       uint16_t kind);

// The usage list of the item behind the selected row (a ListedRow), the text of its
// first column the subject; with no row or the special row (key 0) selected the "select
// an item" box and 0.
int SelectedItemUsage(QWidget* dialog, DbHandle database, RecordListView* list, int table);

// The selected row of `list` (a ListedRow) with its record read again by its key into
// `record`, so that an edit starts from the record as stored now: null after the "select
// an item" box when no row or the special row (key 0) is selected, after reporting with
// `module` when the read failed, and silently when the record was deleted meanwhile.
// `row` (when given) becomes the selected row.
// `read(key)` answers 1 when read, 0 when the record is gone, -1 when the read failed.
ListedRow* ReadSelectedListedRecord(QWidget* dialog, DbHandle database, RecordListView* list, const char16_t* module,
                                    const std::function<int(RecordId key)>& read, int* row = nullptr);
template <class Record>
ListedRow* ReadSelectedListedRecord(QWidget* dialog, DbHandle database, RecordListView* list, Record& record,
                                    RecordId Record::*keyField,
                                    int (*read)(DbHandle, RecordId, Record**, PrivateHeap*), const char16_t* module,
                                    int* row = nullptr) {
  const auto readKey = [&](RecordId key) {
    Record* slot = &record;
    if (!read(database, key, &slot, nullptr)) return -1;
    return record.*keyField == key ? 1 : 0;
  };
  return ReadSelectedListedRecord(dialog, database, list, module, readKey, row);
}

// A manager of reference items whose commands need nothing but its list: New inserts the
// new row selected; Edit, Delete and Usage act on the selected row.
using ReferenceRowCommand = int (*)(QWidget* dialog, DbHandle database, RecordListView* list);
struct ReferenceManager {
  int titleId;
  const char16_t* title;
  uint32_t columnListId;
  // Fills the list as the fill of ListDialogParams says.
  int (*fill)(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow, const ListCompare& compare,
              int sortSlot, int checkState);
  int (*cellText)(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
  int (*compare)(const void* first, const void* second, QDialog* dialog);
  int (*findMatch)(const char16_t* text, const void* row);
  ReferenceRowCommand add, edit, remove, usage;
};

// Runs the manager's list dialog (sort slot 1); 1 when it changed something.
int RunReferenceManager(QWidget* window, DbHandle database, const ReferenceManager& manager);
