// The species and breed combos of the editors and lists: the species in name order,
// the breeds of one species in name order, and the species a combo's text names.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <cstdint>

class QComboBox;
class QWidget;

// Fills `combo` with the species (in name order) whose OPTIONS share a bit with
// `optionMask` (0: all), each entry's data its key, after an empty entry with
// `addEmpty`; selects `select`. The selected index, -1 when none or failed (reported
// over `reportOwner`).
int FillSpecieCombo(QComboBox* combo, QWidget* reportOwner, DbHandle database, RecordId select, int32_t optionMask,
                    int addEmpty);
// The same for a combo that is no dialog control (the details list's cell editor): all
// species, no item data, no report. 1, or 0 when reading failed.
int FillSpecieCellCombo(QComboBox* combo, DbHandle database, RecordId select, int addEmpty);
// The key the selected entry's text names (0 when empty or no such species; -1 when
// the look-up failed).
RecordId SpecieKeyOfCombo(const QComboBox* combo, DbHandle database);

// What FillBreedCombo reports besides the selected index.
struct BreedComboResult {
  int count = 0;           // breeds added
  RecordId species = 0;    // the species whose breeds they are
  RecordId breed = 0;      // the breed selected
};
// Fills `combo` with the breeds (in name order) of the species that `specieCombo` names
// (when given), else of `species`; each entry's data its key, after an empty entry with
// `addEmpty`. Selects the breed `select` or the one named `selectName` (ignoring case).
// The selected index, or -1. A failed read is reported over `dialog`.
int FillBreedCombo(QWidget* dialog, const QComboBox* specieCombo, QComboBox* combo, DbHandle database,
                   RecordId species, RecordId select, const char16_t* selectName, int addEmpty,
                   BreedComboResult* result = nullptr);
// The same for a combo that is no dialog control: no item data, no report. 1, or 0
// when reading failed.
int FillBreedCellCombo(QComboBox* combo, DbHandle database, RecordId species, RecordId select, int addEmpty);
