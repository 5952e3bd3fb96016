// The tests a query makes of one record's values: a stored date (with its time of day)
// or a record's timestamp against a date criterion, a text field against up to four
// words, and counts, milk quantities and egg weights against a comparison. The
// modifiers are the ids of the radio buttons that choose them on the criterion panels.
#pragma once

#include "core/texts/CaseFold.h"

#include <cstdint>
#include <string>

enum DateModifier : int32_t {
  kDateModEqual = 1629,
  kDateModNotEqual = 1635,
  kDateModBefore = 1630,
  kDateModOnOrBefore = 1636,
  kDateModBetween = 1631,
  kDateModFromTo = 1637,
  kDateModAfter = 1632,
  kDateModOnOrAfter = 1638,
};

enum QuantityModifier : int32_t {
  kQuantityEqual = 1641,
  kQuantityNotEqual = 1645,
  kQuantityLess = 1637,
  kQuantityLessOrEqual = 1642,
  kQuantityBetween = 1639,
  kQuantityFromTo = 1643,
  kQuantityGreater = 1638,
  kQuantityGreaterOrEqual = 1644,
};

enum WeightModifier : int32_t {
  kWeightEqual = 1871,
  kWeightNotEqual = 1872,
  kWeightLess = 1873,
  kWeightLessOrEqual = 1874,
  kWeightBetween = 1875,
  kWeightFromTo = 1876,
  kWeightGreater = 1877,
  kWeightGreaterOrEqual = 1878,
};

enum TextModifier : int32_t {
  kTextExact = 1893,
  kTextBeginsWith = 1894,
  kTextContainsAny = 1895,
  kTextContainsAll = 1900,
  kTextDoesNotContain = 1896,
};

// The date part of a query. Modifier 0 compares nothing; the dates are exact stored
// dates ("a" + YYYYMMDD), Date2 only for the two range modifiers; the times are
// StoredTime values, 0 when none was typed.
struct DateCriterion {
  int32_t Modifier = 0;
  char16_t Date1[256] = {};
  char16_t Date2[256] = {};
  int32_t Time1 = 0;
  int32_t Time2 = 0;
  int32_t IgnoreTime = 0;
  int32_t NoDate = 0;    // records with an empty date pass
  int32_t FreeForm = 0;  // records dated by free text, "Unknown" or "Dead" pass
};

// 1 when a record's stored date and time (0: none) pass the criterion. The ends of a
// range may come in either order. Times compare on the 24-hour clock; a criterion time
// typed without seconds compares the record's time to the minute.
int MatchDateCriterion(const char16_t* recordDate, int32_t recordTime, int32_t modifier, const char16_t* date1,
                       int32_t time1, const char16_t* date2, int32_t time2, int32_t ignoreTime, int32_t noDate,
                       int32_t freeForm);
int MatchDateCriterion(const DateCriterion& criterion, const char16_t* recordDate, int32_t recordTime);

// The same test made ready for many records: the criterion's ends keyed once.
class DateCriterionMatcher {
 public:
  explicit DateCriterionMatcher(const DateCriterion& criterion);
  DateCriterionMatcher(int32_t modifier, const char16_t* date1, int32_t time1, const char16_t* date2, int32_t time2,
                       int32_t ignoreTime, int32_t noDate, int32_t freeForm);
  bool operator()(const char16_t* recordDate, int32_t recordTime) const;
  // The test of a stored date that is not empty, by its sort key (StoredDateSortKey with
  // latest 0): a caller that keys dates without decoding them asks this.
  bool passesKey(uint32_t key, int32_t recordTime) const;
  // Whether no stored date can fail (the criterion is off).
  bool passesEverything() const { return modifier_ == 0 && !noDate_ && !freeForm_; }

 private:
  int32_t modifier_;
  bool ignoreTime_, noDate_, freeForm_;
  uint32_t firstKey_, firstTime_, secondKey_, secondTime_;
};

// 1 when a TIMESTAMP ("YYYYMMDDhhmmss") passes; an empty or yearless one never passes a
// criterion that is on.
int MatchModifiedCriterion(const char16_t* timestamp, int32_t modifier, const char16_t* date1, int32_t time1,
                           const char16_t* date2, int32_t time2, int32_t ignoreTime);
int MatchModifiedCriterion(const DateCriterion& criterion, const char16_t* timestamp);

// 1 when `field` passes the text modifier with `words` (four terminated texts, already
// trimmed); any other modifier passes everything.
int MatchTextCriterion(const char16_t* field, int32_t modifier, int32_t ignoreCase, const char16_t* const words[4]);

// The same test made ready for many fields: the words are folded once.
class TextCriterionMatcher {
 public:
  TextCriterionMatcher(int32_t modifier, int32_t ignoreCase, const char16_t* const words[4]);
  bool operator()(const char16_t* field) const;

 private:
  int32_t modifier_;
  bool ignoreCase_;
  FindFolder fold_;
  std::u16string words_[4];
};

// Plain unsigned comparisons; a modifier that is not one of its kind passes.
int MatchCountCriterion(uint32_t value, int32_t quantityModifier, uint32_t first, uint32_t second);
// Milk quantities, all three converted to millilitres first.
int MatchMilkQuantityCriterion(uint32_t quantity, int32_t quantityModifier, uint32_t first, uint32_t second);
// Egg weights (DecimalWeight), all three converted to grams first.
int MatchEggWeightCriterion(uint32_t weight, int32_t weightModifier, uint32_t first, uint32_t second);
