// Combo boxes over the breeding vocabularies: each entry carries its code as item data,
// so a selection is read back by code, never by text or position.
#pragma once

#include <cstdint>

class QComboBox;

// Adds every breeding type and selects `code` ("Unknown" for a code not in the table).
// Answers the selected type's date-label flag, 0 for a code not in the table.
int FillBreedingTypeCombo(QComboBox* combo, int16_t code);
// Adds every fee type (the empty one first) and selects `code` (the empty one for a code
// not in the table).
void FillFeeTypeCombo(QComboBox* combo, int16_t code);
// Adds every result type and selects `code`; a code not in the table selects nothing.
void FillBreedingResultTypeCombo(QComboBox* combo, int16_t code);
// Selects the entry of `code`; nothing for a code not offered. Answers its index or -1.
int SelectVocabularyCode(QComboBox* combo, int16_t code);

// The selected index, or -1 without a selection; the selection's code (0 without one)
// and, for breeding types, its date-label flag.
int GetBreedingTypeSel(const QComboBox* combo, int16_t* code, int32_t* flag);
int GetFeeTypeSel(const QComboBox* combo, int16_t* code);
int GetBreedingResultTypeSel(const QComboBox* combo, int16_t* code);
