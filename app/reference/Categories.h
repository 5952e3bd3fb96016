// Categories: the user's groups of animals. The callbacks through which the generic list
// dialog and the main window's category list show and change them, the save function of
// the name-and-description dialog, the category combo and the tick marks of an animal's
// categories. A row of key 0 is the "<< All >>" row: first in either direction, never
// edited or deleted.
#pragma once

#include "db/RecordBasics.h"
#include "ui/ListDialogParams.h"

#include "TWACODBC.h"

#include <vector>

class QComboBox;
class QDialog;
class QWidget;
class RecordListView;
struct NameDescParams;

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

// "New" category; inserted at the top of `list` (selected when `selectNew`). The new
// key, 0 when cancelled.
RecordId CategoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew, int checkState = 0);
// The selected category in the dialog; 1 when saved.
int CategoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// The selected category, unless an animal belongs to it; 1 when deleted.
int CategoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
// The usage list of the selected category.
int CategoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list);

// The save function of the category dialog (see LocationEditSave).
int CategoryEditSave(QDialog* dialog, NameDescParams* params, const char16_t* name, const char16_t* description);

// Fills `combo` with the category names in name
// order, after an empty item (`withBlank`) and "<< All >>" (`withAll`, chosen for
// `selectedId` 0); each item's data is its category's key (0 for "<< All >>", none for
// the empty item). 1, or 0 after a database failure (reported only when `dialog` is
// given).
int FillCategoryCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selectedId,
                      int withAll, int withBlank);

// Ticks the rows of `list` (filled by CategoryListFill) of the categories the animal
// belongs to; *firstIndex becomes the first ticked row, -1 when none. 1, or 0 after a
// database failure (reported).
int CheckAnimalCategories(QWidget* dialog, DbHandle database, RecordListView* list, RecordId animal, int* firstIndex);
// The keys of the ticked categories of `list` (filled by CategoryListFill), in list order.
std::vector<RecordId> CheckedCategoryKeys(const RecordListView* list);

// The Categories manager; 1 when it changed something.
int ShowCategoriesList(QWidget* window, DbHandle database);
