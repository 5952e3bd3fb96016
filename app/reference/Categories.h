// Categories: the user's groups of animals. The commands through which the generic list
// dialog and the main window's category list change them, the save function of the
// name-and-description dialog and the category combo. The list's rows, cells and tick
// marks are in ui/CategoryList.h.
#pragma once

#include "db/records/RecordBasics.h"
#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

#include <vector>

class QComboBox;
class QDialog;
class QWidget;
class RecordListView;
struct NameDescParams;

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

// The Categories manager; 1 when it changed something.
int ShowCategoriesList(QWidget* window, DbHandle database);
