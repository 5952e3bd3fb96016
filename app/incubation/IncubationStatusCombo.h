// The status combo of the Incubation dialog: the statuses in table order, each entry
// carrying its code, so a selection is read back by code.
#pragma once

#include <cstdint>

class QComboBox;

// Adds every status and selects `code` (nothing for a code not in the table).
void FillIncubationStatusCombo(QComboBox* combo, int16_t code);
// The selected index, or -1 without a selection; *code gets the selection's code (0
// without one).
int ReadIncubationStatusCombo(const QComboBox* combo, int16_t* code);
// Selects the entry of `code`; nothing for a code not in the table.
void SelectIncubationStatus(QComboBox* combo, int16_t code);
