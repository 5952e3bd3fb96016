// The code vocabularies of breeding: the kinds of breeding, the fee types and the
// result types, with their display texts, and which fields each result type keeps.
#pragma once

#include "core/texts/TextTable.h"

#include <QString>

#include <cstdint>

// One row of a code vocabulary; a table ends with the row whose code is -1.
struct VocabularyEntry {
  int16_t code;
  int32_t flag;             // breeding types: 1 when the dates read "Bred" and "Bred Again"
  TextId label;             // number 0: the text is shown as it stands
};

extern const VocabularyEntry kBreedingTypes[];        // dbBreeding.TYPE
extern const VocabularyEntry kFeeTypes[];             // dbBreeding.FEETYPE
extern const VocabularyEntry kBreedingResultTypes[];  // dbBreedingXref.TYPE

enum BreedingResultType : int16_t {
  kResultUnconfirmed = 0,
  kResultConfirmed = 1,
  kResultDelivered = 2,
  kResultMiscarried = 3,
  kResultAborted = 4,
  kResultNotPregnant = 5,
};

// The row of `code`, or null when the table has none.
const VocabularyEntry* FindVocabularyEntry(const VocabularyEntry* table, int code);
// The display text of a row (translated when it has a text number).
QString VocabularyText(const VocabularyEntry& entry);
// The text of `code` in `table`; empty when the code is not in the table.
QString VocabularyTextOf(const VocabularyEntry* table, int code);

// The date-label flag of a breeding type (0 for a code not in the table); writes the
// type's text when a buffer with a capacity is given.
int BreedingTypeText(int16_t code, char16_t* buffer, int capacity);
// Writes the fee type's text (empty for 0); a code not in the table leaves the buffer
// as it is. Returns 1.
int FeeTypeText(int16_t code, char16_t* buffer, int capacity);

// The labels of a breeding's two dates for a breeding type's date-label flag:
// "Bred"/"Bred Again" or "Date"/"Removed".
QString BreedingDateLabel(int dateLabelFlag);
QString BreedingRemovalDateLabel(int dateLabelFlag);

// Which fields of a result each result type keeps.
bool ResultKeepsConception(int type);  // Confirmed, Delivered, Miscarried, Aborted
bool ResultKeepsDelivery(int type);    // delivery date and time and the location
bool ResultKeepsOffspring(int type);   // offspring and stillborn: Delivered only
