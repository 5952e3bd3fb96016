/*
 * Turns stored breeding, fee and result codes into display text through tables that end at a row
 * with code -1. One search serves the lookups, and the row it finds gives its text by number or,
 * lacking a number, its built-in text. The buffer variants copy that text out for callers holding
 * plain characters.
 */
#include "core/BreedingVocabulary.h"

#include "core/TextUtil.h"
#include "core/Texts.h"

const VocabularyEntry kBreedingTypes[] = {
    {0, 0, 10326, u"Unknown"},     {1, 1, 10776, u"Artificial Insemination"},
    {2, 1, 10777, u"Embryo Transplant"}, {3, 1, 10771, u"Hand"},
    {4, 1, 10772, u"Timed"},       {5, 1, 10783, u"Observed"},
    {6, 0, 10782, u"Other"},       {7, 0, 10774, u"Paddock"},
    {8, 0, 10773, u"Pasture"},     {9, 0, 10775, u"Unplanned"},
    {-1, 0, 0, u""},
};

// Code 0 is a real row with an empty text, so it is found, unlike an unknown code.
const VocabularyEntry kFeeTypes[] = {
    {0, 0, 0, u""},
    {1, 0, 10778, u"Paid"},
    {2, 0, 10779, u"Received"},
    {-1, 0, 0, u""},
};

const VocabularyEntry kBreedingResultTypes[] = {
    {kResultUnconfirmed, 0, 10799, u"Unconfirmed"}, {kResultConfirmed, 0, 10798, u"Confirmed"},
    {kResultDelivered, 0, 10800, u"Delivered"},     {kResultMiscarried, 0, 10801, u"Miscarried"},
    {kResultAborted, 0, 10802, u"Aborted"},         {kResultNotPregnant, 0, 10803, u"Not Pregnant"},
    {-1, 0, 0, u""},
};

const VocabularyEntry* FindVocabularyEntry(const VocabularyEntry* table, int code) {
  if (code < 0) return nullptr;
  for (const VocabularyEntry* row = table; row->code != -1; ++row)
    if (row->code == code) return row;
  return nullptr;
}

QString VocabularyText(const VocabularyEntry& entry) {
  if (entry.textNumber == 0) return QString::fromUtf16(entry.defaultText);
  return Text(entry.textNumber, entry.defaultText);
}

QString VocabularyTextOf(const VocabularyEntry* table, int code) {
  const VocabularyEntry* row = FindVocabularyEntry(table, code);
  return row ? VocabularyText(*row) : QString();
}

// Returns the row's flag, for example 1 for code 3 and 0 for code 7. An unknown code also gives 0
// but leaves the buffer untouched.
int BreedingTypeText(int16_t code, char16_t* buffer, int capacity) {
  const VocabularyEntry* row = FindVocabularyEntry(kBreedingTypes, code);
  if (!row) return 0;
  // The pointer from utf16() lives only as long as the temporary string, so the copy has to happen
  // in this same statement.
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
  return dateLabelFlag ? Text(10896, u"Bred") : Text(10317, u"Date");
}

QString BreedingRemovalDateLabel(int dateLabelFlag) {
  return dateLabelFlag ? Text(10897, u"Bred Again") : Text(10767, u"Removed");
}

// A range test: it relies on the codes from kResultConfirmed to kResultAborted staying together in
// value, so a code inserted between them would count too.
bool ResultKeepsConception(int type) { return type >= kResultConfirmed && type <= kResultAborted; }
bool ResultKeepsDelivery(int type) { return type >= kResultDelivered && type <= kResultAborted; }
bool ResultKeepsOffspring(int type) { return type == kResultDelivered; }
