// The location combo box of the editors and options dialogs, and adding or saving a
// location through the name-and-description dialog. These sit below the main program's
// folders because the media and options dialogs choose locations too.
#pragma once

#include "db/records/ReferenceRecords.h"
#include "ui/lists/ListedRow.h"

#include "TWACODBC.h"

#include <cstdint>

class QComboBox;
class QDialog;
class QWidget;
class RecordListView;
struct NameDescParams;

// The off-site bit of a location's FLAGS.
inline constexpr int32_t kOffSiteLocation = 0x1;

// Fills `combo` with the farm's locations in name order, each with its key as item data;
// with `withNone` an empty item with key 0 comes first and is selected when `selectedId`
// names no location. Returns 1; 0 after a database failure, which is reported only when
// `dialog` is given.
int FillLocationCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selectedId, int withNone);
// The key of the combo's selected entry (its item data); 0 without a selection.
int32_t SelectedLocationKey(const QComboBox* combo);

// The save function of the location dialog: checks the name (not empty, no forbidden
// character, no other location of that name in any letter case), then updates the
// location of params->recordId or inserts a new one (its key goes back into the block).
// Saving what is stored already writes nothing. 1 when the dialog may close.
int LocationEditSave(QDialog* dialog, NameDescParams* params, const char16_t* name, const char16_t* description,
                     int offSite);

// The row of `location` in a list of locations: its key, its name (column 0), "Yes" or
// "No" for off-site (column 1, ordered by the flag) and its description (column 2).
// A fill's rows share their off-site texts through `shared` (when given).
ListedRow ListedLocation(const LocationRecord& location, SharedTexts* shared = nullptr);

// "New" location through the name-and-description dialog. When `list` is given the new
// location is also inserted at its top (selected when `selectNew`). Returns the new key,
// 0 when the user cancelled.
RecordId LocationListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew);
