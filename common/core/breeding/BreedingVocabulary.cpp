/*
 * Holds the code tables of breeding and looks up their rows, texts and flags. FindVocabularyEntry
 * scans a table for a code, VocabularyText turns the row's label into text, and the other lookups
 * build on these two. The tables carry no length, so the scan depends on the closing row with code
 * -1.
 */
#include "core/breeding/BreedingVocabulary.h"

#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"

// The flag, 1 for types 1 to 5, is what BreedingTypeText returns and the two date label functions
// take.
const VocabularyEntry kBreedingTypes[] = {
    {0, 0, kTextUnknown},     {1, 1, kTextArtificialInsemination},
    {2, 1, kTextEmbryoTransplant}, {3, 1, kTextHand},
    {4, 1, kTextTimed},       {5, 1, kTextObserved},
    {6, 0, kTextOther},       {7, 0, kTextPaddock},
    {8, 0, kTextPasture},     {9, 0, kTextUnplanned},
    {-1, 0, {0, u""}},
};

const VocabularyEntry kFeeTypes[] = {
    {0, 0, {0, u""}},
    {1, 0, kTextPaid},
    {2, 0, kTextReceived},
    {-1, 0, {0, u""}},
};

const VocabularyEntry kBreedingResultTypes[] = {
    {kResultUnconfirmed, 0, kTextUnconfirmed}, {kResultConfirmed, 0, kTextConfirmed},
    {kResultDelivered, 0, kTextDelivered},     {kResultMiscarried, 0, kTextMiscarried},
    {kResultAborted, 0, kTextAborted},         {kResultNotPregnant, 0, kTextNotPregnant},
    {-1, 0, {0, u""}},
};

const VocabularyEntry* FindVocabularyEntry(const VocabularyEntry* table, int code) {
  // Negative codes name no row; -1 is the end mark.
  if (code < 0) return nullptr;
  for (const VocabularyEntry* row = table; row->code != -1; ++row)
    if (row->code == code) return row;
  return nullptr;
}

QString VocabularyText(const VocabularyEntry& entry) {
  if (entry.label.number == 0) return QString::fromUtf16(entry.label.text);
  return Text(entry.label);
}

QString VocabularyTextOf(const VocabularyEntry* table, int code) {
  const VocabularyEntry* row = FindVocabularyEntry(table, code);
  return row ? VocabularyText(*row) : QString();
}

// The flag is returned even without a buffer, so a caller can ask for it alone. An unknown code
// leaves the buffer untouched.
int BreedingTypeText(int16_t code, char16_t* buffer, int capacity) {
  const VocabularyEntry* row = FindVocabularyEntry(kBreedingTypes, code);
  if (!row) return 0;
  // The temporary string lives until the end of this statement, which keeps its utf16() pointer
  // valid during the copy.
  if (buffer && capacity > 0) CopyText(reinterpret_cast<const char16_t*>(VocabularyText(*row).utf16()), buffer, capacity, 0);
  return row->flag;
}

int FeeTypeText(int16_t code, char16_t* buffer, int capacity) {
  const VocabularyEntry* row = FindVocabularyEntry(kFeeTypes, code);
  if (row && buffer && capacity > 0)
    CopyText(reinterpret_cast<const char16_t*>(VocabularyText(*row).utf16()), buffer, capacity, 0);
  return 1;
}

QString BreedingDateLabel(int dateLabelFlag) {
  return dateLabelFlag ? Text(kTextBred) : Text(kTextDate);
}

QString BreedingRemovalDateLabel(int dateLabelFlag) {
  return dateLabelFlag ? Text(kTextBredAgain) : Text(kTextRemoved);
}

// These range checks rely on the numeric order of the result types: 1 to 4 keep the conception, 2
// to 4 the delivery. A type added or renumbered within these ranges changes the answers.
bool ResultKeepsConception(int type) { return type >= kResultConfirmed && type <= kResultAborted; }
bool ResultKeepsDelivery(int type) { return type >= kResultDelivered && type <= kResultAborted; }
bool ResultKeepsOffspring(int type) { return type == kResultDelivered; }
