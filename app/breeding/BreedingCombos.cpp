/*
 * Fills combo boxes from the breeding vocabularies and reads selections back through the code
 * stored with each item. The fills append without clearing, so they expect an empty combo.
 */
#include "breeding/BreedingCombos.h"

#include "core/breeding/BreedingVocabulary.h"

#include <QComboBox>

namespace {

// The row with code -1 ends the table, so no real entry may use that code.
void AddEntries(QComboBox* combo, const VocabularyEntry* table) {
  for (const VocabularyEntry* row = table; row->code != -1; ++row) combo->addItem(VocabularyText(*row), row->code);
}

int SelectionCode(const QComboBox* combo, int16_t* code) {
  // Cleared first, so a missing selection gives code 0. Only the index of -1 tells that apart from
  // an entry whose code is 0.
  if (code) *code = 0;
  const int index = combo->currentIndex();
  if (index >= 0 && code) *code = int16_t(combo->itemData(index).toInt());
  return index;
}

}  // namespace

int SelectVocabularyCode(QComboBox* combo, int16_t code) {
  const int index = combo->findData(int(code));
  if (index >= 0) combo->setCurrentIndex(index);
  return index;
}

int FillBreedingTypeCombo(QComboBox* combo, int16_t code) {
  AddEntries(combo, kBreedingTypes);
  const VocabularyEntry* row = FindVocabularyEntry(kBreedingTypes, code);
  combo->setCurrentIndex(row ? combo->findData(int(code)) : 0);
  return row ? row->flag : 0;
}

void FillFeeTypeCombo(QComboBox* combo, int16_t code) {
  AddEntries(combo, kFeeTypes);
  if (SelectVocabularyCode(combo, code) < 0) combo->setCurrentIndex(0);
}

void FillBreedingResultTypeCombo(QComboBox* combo, int16_t code) {
  AddEntries(combo, kBreedingResultTypes);
  // Qt selects the first item added to an empty combo by itself; -1 takes that selection back so
  // an unknown code shows blank.
  if (SelectVocabularyCode(combo, code) < 0) combo->setCurrentIndex(-1);
}

int GetBreedingTypeSel(const QComboBox* combo, int16_t* code, int32_t* flag) {
  int16_t chosen = 0;
  const int index = SelectionCode(combo, &chosen);
  if (code) *code = chosen;
  if (flag) {
    const VocabularyEntry* row = index >= 0 ? FindVocabularyEntry(kBreedingTypes, chosen) : nullptr;
    *flag = row ? row->flag : 0;
  }
  return index;
}

int GetFeeTypeSel(const QComboBox* combo, int16_t* code) { return SelectionCode(combo, code); }

int GetBreedingResultTypeSel(const QComboBox* combo, int16_t* code) { return SelectionCode(combo, code); }
