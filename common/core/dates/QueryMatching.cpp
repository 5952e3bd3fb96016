/*
 * Tests single record values (dates, timestamps, texts, counts, milk quantities and egg weights)
 * against one search criterion. Dates become a pair of unsigned numbers, a date key and a 24-hour
 * time, and go through Decide; counts, quantities and weights go through Compare. The two matcher
 * classes prepare the criterion once when built, so testing many records converts only the
 * record's side. MatchModifiedCriterion takes its own path to Decide, because its timestamp is a
 * run of digits.
 */
#include "core/dates/QueryMatching.h"

#include "core/texts/CaseFold.h"
#include "core/quantities/Quantity.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"

#include <string_view>

namespace {

bool IsEmpty(const char16_t* text) { return !text || text[0] == 0; }

bool IsFixedKey(uint32_t key) {
  // These keys stand for no calendar date, so ordering a record by one would mean nothing; both
  // callers of Decide test the record's key for them first.
  return key == uint32_t(kSortKeyFreeText) || key == uint32_t(kSortKeyUnknown) || key == uint32_t(kSortKeyDead);
}

// A time of day on the 24-hour scale (hour x 100000 + minute x 1000 + second x 10 + 1),
// so that 2:05 PM comes after 14:00; 0 stays "no time".
uint32_t Time24(int32_t storedTime) { return StoredTime24(storedTime); }

uint32_t Seconds(uint32_t time24) { return time24 / 10 % 100; }

// One end of a comparison: a date key and a 24-hour time.
struct Point {
  uint32_t key = 0;
  uint32_t time = 0;
};

int Sign(uint32_t a, uint32_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The record against one end: the date first, then, unless times are ignored, the time;
// an end typed without seconds takes the record's time to the minute.
int CompareToEnd(const Point& record, const Point& end, bool ignoreTime) {
  if (record.key != end.key) return Sign(record.key, end.key);
  if (ignoreTime) return 0;
  uint32_t time = record.time;
  // For a record at 14:05:30 and an end typed as 14:05, 1405301 becomes 1405001 and the two are
  // equal, so the record is not after 14:05. A time of 0 is left alone, as it means none and sorts
  // before every clock time.
  if (time != 0 && end.time != 0 && Seconds(end.time) == 0) time -= Seconds(time) * 10;
  return Sign(time, end.time);
}

int Decide(const Point& record, int32_t modifier, const Point& first, const Point& second, bool ignoreTime) {
  switch (modifier) {
    case kDateModEqual: return CompareToEnd(record, first, ignoreTime) == 0;
    case kDateModNotEqual: return CompareToEnd(record, first, ignoreTime) != 0;
    case kDateModBefore: return CompareToEnd(record, first, ignoreTime) < 0;
    case kDateModOnOrBefore: return CompareToEnd(record, first, ignoreTime) <= 0;
    case kDateModAfter: return CompareToEnd(record, first, ignoreTime) > 0;
    case kDateModOnOrAfter: return CompareToEnd(record, first, ignoreTime) >= 0;
    case kDateModBetween:
    case kDateModFromTo: {
      // The ends in either order: by date, on the same day by time.
      const bool swapped = first.key != second.key ? first.key > second.key : first.time > second.time;
      const Point& low = swapped ? second : first;
      const Point& high = swapped ? first : second;
      const int fromLow = CompareToEnd(record, low, ignoreTime);
      const int toHigh = CompareToEnd(record, high, ignoreTime);
      // Between leaves both ends out, FromTo takes them in: for 3 to 5 March, a record of 3 March
      // passes only FromTo when no times are given.
      if (modifier == kDateModBetween) return fromLow > 0 && toHigh < 0;
      return fromLow >= 0 && toHigh <= 0;
    }
    default: return 1;
  }
}

Point CriterionEnd(const char16_t* date, int32_t time) {
  // An empty date gets key 0, which no other key lies below. In a range the ends are sorted, so
  // one empty end makes it open downwards: only the filled date still limits the record.
  return Point{IsEmpty(date) ? 0u : uint32_t(StoredDateSortKey(date, 0)), Time24(time)};
}

std::u16string_view View(const char16_t* text) { return text ? std::u16string_view(text) : std::u16string_view(); }

// Whether `word` occurs in `field`, both already folded when case is ignored.
bool Contains(std::u16string_view field, std::u16string_view word) { return field.find(word) != field.npos; }

enum class Comparison { Pass, Equal, NotEqual, Less, LessOrEqual, Between, FromTo, Greater, GreaterOrEqual };

// Maps the quantity codes to the same set of comparisons as the weight codes, so Compare serves
// both; an unknown code passes everything.
Comparison QuantityComparison(int32_t modifier) {
  switch (modifier) {
    case kQuantityEqual: return Comparison::Equal;
    case kQuantityNotEqual: return Comparison::NotEqual;
    case kQuantityLess: return Comparison::Less;
    case kQuantityLessOrEqual: return Comparison::LessOrEqual;
    case kQuantityBetween: return Comparison::Between;
    case kQuantityFromTo: return Comparison::FromTo;
    case kQuantityGreater: return Comparison::Greater;
    case kQuantityGreaterOrEqual: return Comparison::GreaterOrEqual;
    default: return Comparison::Pass;
  }
}

Comparison WeightComparison(int32_t modifier) {
  switch (modifier) {
    case kWeightEqual: return Comparison::Equal;
    case kWeightNotEqual: return Comparison::NotEqual;
    case kWeightLess: return Comparison::Less;
    case kWeightLessOrEqual: return Comparison::LessOrEqual;
    case kWeightBetween: return Comparison::Between;
    case kWeightFromTo: return Comparison::FromTo;
    case kWeightGreater: return Comparison::Greater;
    case kWeightGreaterOrEqual: return Comparison::GreaterOrEqual;
    default: return Comparison::Pass;
  }
}

int Compare(uint32_t value, Comparison comparison, uint32_t a, uint32_t b) {
  // Range ends may come in either order: a 10 and b 3 give 3 to 10. The one-sided comparisons use
  // a alone.
  const uint32_t low = a < b ? a : b;
  const uint32_t high = a < b ? b : a;
  switch (comparison) {
    case Comparison::Equal: return value == a;
    case Comparison::NotEqual: return value != a;
    case Comparison::Less: return value < a;
    case Comparison::LessOrEqual: return value <= a;
    case Comparison::Between: return value > low && value < high;
    case Comparison::FromTo: return value >= low && value <= high;
    case Comparison::Greater: return value > a;
    case Comparison::GreaterOrEqual: return value >= a;
    case Comparison::Pass: return 1;
  }
  return 1;
}

}  // namespace

DateCriterionMatcher::DateCriterionMatcher(int32_t modifier, const char16_t* date1, int32_t time1,
                                           const char16_t* date2, int32_t time2, int32_t ignoreTime, int32_t noDate,
                                           int32_t freeForm)
    : modifier_(modifier), ignoreTime_(ignoreTime != 0), noDate_(noDate != 0), freeForm_(freeForm != 0) {
  const Point first = CriterionEnd(date1, time1);
  const Point second = CriterionEnd(date2, time2);
  firstKey_ = first.key;
  firstTime_ = first.time;
  secondKey_ = second.key;
  secondTime_ = second.time;
}

DateCriterionMatcher::DateCriterionMatcher(const DateCriterion& c)
    : DateCriterionMatcher(c.Modifier, c.Date1, c.Time1, c.Date2, c.Time2, c.IgnoreTime, c.NoDate, c.FreeForm) {}

bool DateCriterionMatcher::operator()(const char16_t* recordDate, int32_t recordTime) const {
  if (passesEverything()) return true;
  // An empty date is settled by its own flag before a key is made; passesKey does not look at that
  // flag.
  if (IsEmpty(recordDate)) return noDate_;
  return passesKey(uint32_t(StoredDateSortKey(recordDate, 0)), recordTime);
}

bool DateCriterionMatcher::passesKey(uint32_t key, int32_t recordTime) const {
  if (passesEverything()) return true;
  // A date without calendar meaning is decided by the free-form flag alone, whatever the modifier.
  // This must come before the modifier test, or such records would be lost when only that box is
  // ticked.
  if (IsFixedKey(key)) return freeForm_;
  // Only the boxes act: an ordinary date is not what they ask for.
  if (modifier_ == 0) return false;
  return Decide(Point{key, Time24(recordTime)}, modifier_, Point{firstKey_, firstTime_}, Point{secondKey_, secondTime_},
                ignoreTime_) != 0;
}

int MatchDateCriterion(const char16_t* recordDate, int32_t recordTime, int32_t modifier, const char16_t* date1,
                       int32_t time1, const char16_t* date2, int32_t time2, int32_t ignoreTime, int32_t noDate,
                       int32_t freeForm) {
  return DateCriterionMatcher(modifier, date1, time1, date2, time2, ignoreTime, noDate, freeForm)(recordDate, recordTime)
             ? 1
             : 0;
}

int MatchDateCriterion(const DateCriterion& c, const char16_t* recordDate, int32_t recordTime) {
  return DateCriterionMatcher(c)(recordDate, recordTime) ? 1 : 0;
}

int MatchModifiedCriterion(const char16_t* timestamp, int32_t modifier, const char16_t* date1, int32_t time1,
                           const char16_t* date2, int32_t time2, int32_t ignoreTime) {
  // No modifier means no criterion, so even an empty timestamp passes; with one set it fails.
  if (modifier == 0) return 1;
  if (IsEmpty(timestamp)) return 0;
  char16_t day[9] = {};
  uint32_t clock = 0;
  // Reads at most 14 characters, eight for the day and six for the clock, and stops at the
  // terminator so that a short text is not read past its end. A non-digit counts as 0 to keep the
  // later digits in place.
  for (int i = 0; i < 14; ++i) {
    const char16_t c = timestamp[i];
    if (c == 0) break;
    const bool digit = c >= u'0' && c <= u'9';
    if (i < 8) {
      day[i] = digit ? c : u'0';
    } else {
      clock = clock * 10 + (digit ? uint32_t(c - u'0') : 0);
    }
  }
  for (int i = 0; i < 8; ++i)
    if (day[i] == 0) day[i] = u'0';
  const uint32_t key = uint32_t(DateTextSortKey(day));
  if (IsFixedKey(key)) return 0;
  // Clock digits 140530 become 1405301, the same scale as Time24. Even midnight gives 1, so a
  // timestamp always has a time and lies after a same-day end without one unless times are
  // ignored.
  return Decide(Point{key, clock * 10 + 1}, modifier, CriterionEnd(date1, time1), CriterionEnd(date2, time2),
                ignoreTime != 0);
}

int MatchModifiedCriterion(const DateCriterion& c, const char16_t* timestamp) {
  return MatchModifiedCriterion(timestamp, c.Modifier, c.Date1, c.Time1, c.Date2, c.Time2, c.IgnoreTime);
}

int MatchTextCriterion(const char16_t* field, int32_t modifier, int32_t ignoreCase, const char16_t* const words[4]) {
  return TextCriterionMatcher(modifier, ignoreCase, words)(field) ? 1 : 0;
}

TextCriterionMatcher::TextCriterionMatcher(int32_t modifier, int32_t ignoreCase, const char16_t* const words[4])
    : modifier_(modifier), ignoreCase_(ignoreCase != 0) {
  // Null words become empty ones. They are folded here once, and the field is folded the same way
  // in each test.
  for (int i = 0; i < 4; ++i) words_[i] = ignoreCase_ ? fold_(View(words[i])) : std::u16string(View(words[i]));
}

bool TextCriterionMatcher::operator()(const char16_t* field) const {
  switch (modifier_) {
    case kTextExact:
    case kTextBeginsWith:
    case kTextDoesNotContain:
    case kTextContainsAny:
    case kTextContainsAll: break;
    default: return true;
  }
  std::u16string folded;
  if (ignoreCase_) folded = fold_(View(field));
  const std::u16string_view value = ignoreCase_ ? std::u16string_view(folded) : View(field);
  const std::u16string& first = words_[0];
  switch (modifier_) {
    case kTextExact: return value == first;
    case kTextBeginsWith: return value.starts_with(first);
    // The empty text occurs in every text, so without this case an empty word would reject all
    // records; instead it lets through those with some text.
    case kTextDoesNotContain: return first.empty() ? !value.empty() : !Contains(value, first);
    default: {
      bool any = false;
      bool all = true;
      for (const std::u16string& word : words_) {
        if (word.empty()) continue;
        const bool found = Contains(value, word);
        any = any || found;
        all = all && found;
      }
      // For the field "black cat" and the words "black" and "dog", any is true and all is false.
      // With four empty words, any is false and rejects, while all is true and passes.
      return modifier_ == kTextContainsAny ? any : all;
    }
  }
}

int MatchCountCriterion(uint32_t value, int32_t quantityModifier, uint32_t first, uint32_t second) {
  return Compare(value, QuantityComparison(quantityModifier), first, second);
}

int MatchMilkQuantityCriterion(uint32_t quantity, int32_t quantityModifier, uint32_t first, uint32_t second) {
  const Comparison comparison = QuantityComparison(quantityModifier);
  if (comparison == Comparison::Pass) return 1;
  // Both sides are brought to one unit before comparing, since the raw numbers carry their own
  // units.
  const auto millilitres = [](uint32_t q) { return QuantityAmount(ConvertQuantity(q, kUnitLiters)); };
  return Compare(millilitres(quantity), comparison, millilitres(first), millilitres(second));
}

int MatchEggWeightCriterion(uint32_t weight, int32_t weightModifier, uint32_t first, uint32_t second) {
  const Comparison comparison = WeightComparison(weightModifier);
  if (comparison == Comparison::Pass) return 1;
  // The division drops the last two digits: converted values 5849 and 5801 both become 58 and
  // count as equal.
  const auto grams = [](uint32_t w) { return ConvertDecimalWeight(w, kDecimalGrams) / 100; };
  return Compare(grams(weight), comparison, grams(first), grams(second));
}
