// Event types in lists: the callbacks through which the generic list dialog shows, adds,
// edits, deletes, finds and picks event types (column set 1060), the classification filter
// of the picker, the event type combo, the Event Types manager and the picker that opens
// before a new event.
#pragma once

#include "db/records/EventRecords.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListedRow.h"

#include "TWACODBC.h"

#include <cstdint>

class QComboBox;
class QDialog;
class QWidget;
class RecordListView;

// A row of these lists is a ListedRow: the type's key, the texts of its columns, and
// its classification (TYPE) as the order value of the classification column, which the
// lists still order by its text.
inline constexpr int kEventTypeClassificationValue = 2;
// The row of `type` (its default location's name read from `database`).
ListedRow ListedEventType(DbHandle database, const EventTypeRecord& type);

// Empties `list` and fills it with the event types whose TYPE is `classification` (0:
// every type), sorted on the first column of `sortSlot` with `compare`. 1, or 0 after a
// database failure (reported; the rows read so far stay).
int EventTypeListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                      int sortSlot, int16_t classification, bool checkBoxes = false);
// Column 0 the name, 1 the group, 2 the classification, 3 the default location's name,
// 4 "X" for a shared type.
int EventTypeListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int EventTypeListCompare(const void* first, const void* second, QDialog* dialog);
// 1 when the upper-cased name contains the upper-cased find text.
int EventTypeListMatch(const char16_t* text, const void* row);
// The selected row's key; without a selection a message and 0.
int32_t EventTypeListSelect(QWidget* dialog, RecordListView* list);

// "New" event type: the editor on an empty record; the written type goes into `list`
// (when given), selected when `selectNew`. The new key, 0 when cancelled.
RecordId EventTypeListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew);
// The editor on the selected row's type; 1 when it was written.
int EventTypeListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// The selected type, unless an event uses it; 1 when deleted.
int EventTypeListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
// The usage list of the selected type.
int EventTypeListUsage(QWidget* dialog, DbHandle database, RecordListView* list);

// The picker's filter combo: "<< All >>", then the classifications 1 to 10, item i
// standing for classification i; the first selected.
int EventTypeListFilterFill(QDialog* dialog, QComboBox* filter, ListDialogParams* params);
// Refills the list with the chosen classification; answers it.
int EventTypeListFilterChanged(QDialog* dialog, RecordListView* list, QComboBox* filter, ListDialogParams* params);

// Fills a combo with the event type names in name order (with an empty first entry, key 0,
// when `withEmpty`), each with its key as item data; a filter of 0 or -1 takes every type,
// another value only the types of that classification. Selects `selected` when it was
// listed. 1, or 0 after a database failure (reported).
int FillEventTypeCombo(QWidget* dialog, QComboBox* combo, DbHandle database, int16_t classification,
                       RecordId selected, int withEmpty);

// The Event Types manager (no select); 1 when it changed something.
int ShowEventTypesList(QWidget* window, DbHandle database);
// The picker before a new event: with `fullList` the whole list with New, Edit, Delete and
// the classification filter, else only the types of `classification`. The chosen key, 0.
RecordId PickEventType(QWidget* window, DbHandle database, int16_t classification, bool fullList);
