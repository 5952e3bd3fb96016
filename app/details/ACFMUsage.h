// The Usage list: where a reference item (category, location, species, breed, event
// type, lookup list entry, medication, contact, identifier or name type, medical
// inventory item, currency, financial account or category) is used. One row per record
// that refers to it, each a ListNode holding a copy of that record.
#pragma once

#include "details/ACFMDetailNodes.h"

#include "ui/ListDialogParams.h"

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
// list `listId`, adds the rows (item table id in `itemTable`, key in `itemKey`, list TYPE
// in `subtype`), resets the sort slot, sorts with `compare`, selects row 0 when nothing
// is selected and scrolls to the selection.
int UsageListFill(QDialog* dialog, int32_t database, int listId, int reserved, const ListCompare& compare,
                  int sortSlot, int32_t itemTable, int32_t itemKey, int32_t unused, uint16_t subtype, int32_t presetId,
                  int32_t checkBoxes);
