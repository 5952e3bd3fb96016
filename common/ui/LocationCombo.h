// The location combo box of the editors and options dialogs, and adding a location from
// beside it.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

class QComboBox;
class QWidget;

// Fills the combo with the farm's locations in name order, each with its key as item
// data; with `withEmptyEntry` an empty entry (key 0) comes first. Selects the entry of
// `locationKey`, or the empty entry when no location has that key. Returns 1; 0 after a
// database failure (reported).
int FillLocationCombo(QComboBox* combo, DbHandle database, int32_t locationKey, int withEmptyEntry);
// The key of the combo's selected entry (its item data); 0 without a selection.
int32_t SelectedLocationKey(const QComboBox* combo);

// "New" location through the name-and-description dialog: name (required, not yet
// used), description and the off-site flag. Returns the new location's key, 0 when the
// user cancelled.
int32_t LocationListAdd(QWidget* parent, DbHandle database);
