// The Usage list: where a reference item (category, location, species, breed, event
// type, lookup list entry, medication, contact, identifier or name type, medical
// inventory item, currency, financial account or category) is used. One row per record
// that refers to it, each a ListNode holding a copy of that record.
#pragma once

#include "details/DetailNodes.h"

#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

#include <QString>

#include <cstdint>

class QDialog;

// The list id of the generic list dialog's list.
inline constexpr int kUsageListId = 1147;

// Adds to `list` (at the top, unselected) a row for every record that refers to item
// `itemKey` of table `itemTable`; `listType` is the TYPE of a lookup list entry (table
// 11). The searches of a location or a medication stop at the first failure; those of a
// species or a contact all run. Failures are reported with `window`. Returns the result
// of the last search that ran, 1 when the table has none.
int AddUsageRows(QWidget* window, DbHandle database, RecordListView* list, int itemTable, RecordId itemKey,
                 int listType);

// The fill callback of the generic list dialog in its Usage form: empties the dialog's
// list, adds the rows (item table id in `itemTable`, key in `itemKey`, list TYPE
// in `subtype`), resets the sort slot, sorts with `compare`, selects row 0 when nothing
// is selected and scrolls to the selection.
int UsageListFill(QDialog* dialog, int32_t database, RecordListView* list, int reserved, const ListCompare& compare,
                  int sortSlot, int32_t itemTable, int32_t itemKey, int32_t unused, uint16_t subtype, int32_t presetId,
                  int32_t checkBoxes);

// The text of a Usage row's column: 0 the animal, 1 a two-letter code of the referring
// record's kind, 2 its type, 3 its date, 4 its details. The records the texts name are
// read from `database` (the date display follows the regional setting); an unknown kind
// or column gives an empty text.
QString UsageListText(DbHandle database, const ListNode* node, int column);
// The cell-text function of the Usage list dialog, reading through its database.
int UsageListGetText(QDialog* dialog, const void* node, int column, char16_t* buffer, int capacity);
// The order of the Usage list: by the clicked column (the date column by date) in the
// dialog's direction; with no clicked column by animal name, animal, kind, date, type
// and date text, always ascending. Two rows of which one is null compare equal.
int UsageListCompare(const void* first, const void* second, QDialog* dialog);
