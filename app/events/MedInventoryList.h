// The medical inventory list on the generic list dialog: its All / Active / Depleted
// filter, check boxes with the Depleted button, Copy, Usage, and its picking form for
// the event editor's Medication page.
#pragma once

#include "db/records/RecordBasics.h"
#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

class QDialog;
class QWidget;
class RecordListView;

enum MedInventoryFilter : int { kMedInventoryAll = 0, kMedInventoryActive = 1, kMedInventoryDepletedOnly = 2 };

// Fills `list` with the items that pass `filter` (the preselected item always), each
// with its names; the preselected one selected. 1, or 0 after a database failure.
int MedInventoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                         int sortSlot, RecordId preselected, int filter);
int MedInventoryListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int MedInventoryListCompare(const void* first, const void* second, QDialog* dialog);
// Medication name, form name, lot number or comment.
int MedInventoryListMatch(const char16_t* text, const void* row);
RecordId MedInventoryListSelect(QWidget* dialog, RecordListView* list);
RecordId MedInventoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew);
// The editor on the selected item (titled as a copy with `copy`); 1 when saved.
int MedInventoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list, int copy);
// Refused while an event uses the item; `silent` neither asks nor explains (the
// removal of a copy whose editor was cancelled). 1 when deleted.
int MedInventoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list, int silent);
int MedInventoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list);
// A new item made from the selected one, inserted and selected; 1 when written.
int MedInventoryListCopy(QWidget* dialog, DbHandle database, RecordListView* list);
// 1 while a row is ticked.
int MedInventoryListAnyChecked(RecordListView* list);
// Marks every ticked item depleted (and drops its expiry reminder), unticking each one
// handled; stops at the first failed write. 0 when all went well, else 1.
int MedInventoryListMarkDepleted(QWidget* dialog, DbHandle database, RecordListView* list);

// The Medical Inventory list opened on `filter`; with `picker` it has Select and answers
// the chosen item's key (else 0).
RecordId ShowMedInventoryList(QWidget* window, DbHandle database, RecordId preselected, int filter, int picker);
