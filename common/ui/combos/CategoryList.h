// The list of the user's categories of animals as the editors, the selection dialogs
// and the Categories manager show it: filling it, its cells, order and find, and the
// tick marks of an animal's categories. Each row is a ListedRow: the category's key, its
// name (column 0) and its description (column 1). A row of key 0 is the "<< All >>"
// row: first in either direction.
#pragma once

#include "db/records/AnimalRecords.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListedRow.h"

#include "TWACODBC.h"

#include <vector>

class QDialog;
class QWidget;
class RecordListView;

// The row of `category`.
ListedRow ListedCategory(const CategoryRecord& category);

// Empties `list` and fills it with every category (check mark `checkState`), the row of
// `selectedId` selected; with `withSpecialRow` and at least one category the "<< All >>"
// row goes first, selected when no category is. The sort of `sortSlot` starts on the
// first column ascending and `compare` (when given) orders the rows and header clicks.
// Returns 1; 0 after a database failure (reported; the rows read so far stay).
int CategoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, int withSpecialRow,
                     const ListCompare& compare, int sortSlot, RecordId selectedId, int checkState);
// Column 0 the name ("<< All >>" for the special row), column 1 the description.
int CategoryListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int CategoryListCompare(const void* first, const void* second, QDialog* dialog);
// 1 when the name or the description contains the find text (ignoring case).
int CategoryListFind(const char16_t* text, const void* row);

// Ticks the rows of `list` (filled by CategoryListFill) of the categories the animal
// belongs to; *firstIndex becomes the first ticked row, -1 when none. 1, or 0 after a
// database failure (reported).
int CheckAnimalCategories(QWidget* dialog, DbHandle database, RecordListView* list, RecordId animal, int* firstIndex);
// The keys of the ticked categories of `list` (filled by CategoryListFill), in list order.
std::vector<RecordId> CheckedCategoryKeys(const RecordListView* list);
