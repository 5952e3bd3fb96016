/*
 * Checks the matchers that decide whether a record passes one search criterion on a date, a
 * modification stamp, a text, a milk quantity, an egg count or an egg weight. A criterion is a
 * modifier id with its operands, and the answer is 1 or 0. Each test walks a table whose rows hold
 * a description, printed on failure, and the expected answer. The rows share no state, so they can
 * be added or reordered freely. A modifier of 0 turns a criterion off, but for dates the No Date
 * and Freeform boxes still count then.
 */
#include "core/dates/QueryMatching.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 24-hour StoredTime of hh:mm[:ss].
constexpr int32_t At(int hour, int minute, int second = 0) { return hour * 100000 + minute * 1000 + second * 10 + 1; }

// Apart from what and expected, the fields are the arguments of MatchDateCriterion in the order of
// its parameters.
struct DateCase {
  const char* what;
  // The first character is the qualifier, followed by year, month and day as yyyymmdd with zeros
  // for unknown parts; an "e" record holds two such dates. Free text starts with "0", while "A"
  // and "B" stand alone for Unknown and Dead.
  const char16_t* record;
  // Packed as hour, two digits of minutes, two of seconds and a last digit for the kind of clock,
  // 1 for 24 hours and 3 for PM. So 09:30:42 is 930421 and 2:05 PM is 205003; 0 means no time.
  int32_t recordTime;
  int32_t modifier;
  const char16_t* date1;
  int32_t time1;
  // Used by the two range modifiers, between and from/to, and empty in the rows of the others.
  const char16_t* date2;
  int32_t time2;
  // With 1 the days alone are compared, so 09:30 equals 07:00 on the same date.
  int32_t ignoreTime;
  // Lets an empty date pass. It does not cover Unknown, which is stored as "A" and so is not
  // empty.
  int32_t noDate;
  // Lets records without a calendar date pass, such as free text or Dead, even where the modifier
  // could not be met.
  int32_t freeForm;
  int expected;
};

}  // namespace

TEST(QueryMatching, DateCriteriaOfEveryKind) {
  // On one day the order is before, exact, about, which is why an about date counts as after the
  // exact date. A box ticked without a modifier narrows the search to that kind of record, so an
  // ordinary date then fails.
  const DateCase cases[] = {
      // The qualifier is part of the key: exact sorts below about.
      {"equal misses an about date", u"b20100501", 0, kDateModEqual, u"a20100501", 0, u"", 0, 1, 0, 0, 0},
      {"after finds the about date", u"b20100501", 0, kDateModAfter, u"a20100501", 0, u"", 0, 1, 0, 0, 1},
      {"before finds a before date", u"c20100501", 0, kDateModBefore, u"a20100501", 0, u"", 0, 1, 0, 0, 1},
      {"equal exact", u"a20100501", 0, kDateModEqual, u"a20100501", 0, u"", 0, 1, 0, 0, 1},
      {"not equal", u"a20100502", 0, kDateModNotEqual, u"a20100501", 0, u"", 0, 1, 0, 0, 1},
      {"on or before, same day", u"a20100501", 0, kDateModOnOrBefore, u"a20100501", 0, u"", 0, 1, 0, 0, 1},
      {"on or after, day before", u"a20100430", 0, kDateModOnOrAfter, u"a20100501", 0, u"", 0, 1, 0, 0, 0},
      {"a range record sorts by its earlier end", u"e2010050120100601", 0, kDateModBefore, u"a20100502", 0, u"", 0,
       1, 0, 0, 1},
      // Ranges leave out or keep both ends, in either order.
      {"between leaves out the first end", u"a20100501", 0, kDateModBetween, u"a20100501", 0, u"a20100510", 0, 1, 0,
       0, 0},
      {"between leaves out the last end", u"a20100510", 0, kDateModBetween, u"a20100501", 0, u"a20100510", 0, 1, 0, 0,
       0},
      {"between keeps the inside", u"a20100505", 0, kDateModBetween, u"a20100510", 0, u"a20100501", 0, 1, 0, 0, 1},
      {"from/to keeps the first end", u"a20100501", 0, kDateModFromTo, u"a20100501", 0, u"a20100510", 0, 1, 0, 0, 1},
      {"from/to keeps the last end, reversed", u"a20100510", 0, kDateModFromTo, u"a20100510", 0, u"a20100501", 0, 1,
       0, 0, 1},
      // Seasons take fixed days.
      {"fall is 15 October", u"k20100000", 0, kDateModEqual, u"a20101015", 0, u"", 0, 1, 0, 0, 1},
      {"spring after February", u"i20100000", 0, kDateModFromTo, u"a20100201", 0, u"a20100331", 0, 1, 0, 0, 1},
      {"spring not by end of February", u"i20100000", 0, kDateModFromTo, u"a20100101", 0, u"a20100228", 0, 1, 0, 0,
       0},
      // Times on one day.
      {"noon is between 08:00 and 17:00", u"a20100501", At(12, 0), kDateModBetween, u"a20100501", At(8, 0),
       u"a20100501", At(17, 0), 0, 0, 0, 1},
      {"08:00 is not strictly between", u"a20100501", At(8, 0), kDateModBetween, u"a20100501", At(17, 0),
       u"a20100501", At(8, 0), 0, 0, 0, 0},
      {"2:05 PM comes after 14:00", u"a20100501", 2 * 100000 + 5 * 1000 + 3 /* 2:05 PM */, kDateModAfter,
       u"a20100501", At(14, 0), u"", 0, 0, 0, 0, 1},
      {"ignore time: equal on the day", u"a20100501", At(9, 30), kDateModEqual, u"a20100501", At(7, 0), u"", 0, 1, 0,
       0, 1},
      {"time counts without ignore", u"a20100501", At(9, 30), kDateModEqual, u"a20100501", At(7, 0), u"", 0, 0, 0, 0,
       0},
      {"a criterion time without seconds takes the minute", u"a20100501", At(9, 30, 42), kDateModEqual, u"a20100501",
       At(9, 30), u"", 0, 0, 0, 0, 1},
      {"before the minute stays before", u"a20100501", At(9, 29, 59), kDateModBefore, u"a20100501", At(9, 30), u"", 0,
       0, 0, 0, 1},
      // Empty and free-form dates pass only with their boxes, whatever the modifier.
      {"empty date with no modifier and no boxes", u"", 0, 0, u"", 0, u"", 0, 0, 0, 0, 1},
      {"empty date needs No Date", u"", 0, kDateModAfter, u"a20000101", 0, u"", 0, 1, 0, 0, 0},
      {"empty date with No Date", u"", 0, kDateModAfter, u"a20000101", 0, u"", 0, 1, 1, 0, 1},
      {"only No Date: an ordinary date fails", u"a20100501", 0, 0, u"", 0, u"", 0, 0, 1, 0, 0},
      {"only No Date: the empty date passes", u"", 0, 0, u"", 0, u"", 0, 0, 1, 0, 1},
      {"free text needs Freeform", u"0spring lambing", 0, kDateModBefore, u"a29990101", 0, u"", 0, 1, 0, 0, 0},
      {"free text with Freeform", u"0spring lambing", 0, kDateModBefore, u"a20000101", 0, u"", 0, 1, 0, 1, 1},
      {"Dead with Freeform and no modifier", u"B", 0, 0, u"", 0, u"", 0, 0, 0, 1, 1},
      {"Unknown without Freeform", u"A", 0, 0, u"", 0, u"", 0, 0, 1, 0, 0},
      {"an unknown modifier passes", u"a20100501", 0, 1234, u"a20000101", 0, u"", 0, 1, 0, 0, 1},
  };
  for (const DateCase& c : cases) {
    // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every failing row.
    EXPECT_EQ(MatchDateCriterion(c.record, c.recordTime, c.modifier, c.date1, c.time1, c.date2, c.time2, c.ignoreTime,
                                 c.noDate, c.freeForm),
              c.expected)
        << c.what;
  }
}

TEST(QueryMatching, ModifiedCriteriaCompareTheTimestamp) {
  struct Case {
    const char* what;
    // Year, month, day, hour, minute and second as fourteen digits. An empty stamp or one with
    // year 0000 fails once a modifier is set.
    const char16_t* timestamp;
    int32_t modifier;
    const char16_t* date1;
    // A time without seconds stands for its whole minute: 14:30:12 equals 14:30, and "after 14:30"
    // begins at 14:31:00.
    int32_t time1;
    const char16_t* date2;
    int32_t ignoreTime;
    // In the last two rows the stamp is one second before midnight on the end day. With the time
    // ignored it still belongs to 31 January, so from/to keeps it and between drops it.
    int expected;
  } const cases[] = {
      {"off passes even an empty stamp", u"", 0, u"", 0, u"", 0, 1},
      {"an empty stamp never passes", u"", kDateModBefore, u"a20300101", 0, u"", 1, 0},
      {"a stamp without a year never passes", u"00000000120000", kDateModBefore, u"a20300101", 0, u"", 1, 0},
      {"equal day, time ignored", u"20240105143012", kDateModEqual, u"a20240105", 0, u"", 1, 1},
      {"equal hh:mm finds a stamp within that minute", u"20240105143012", kDateModEqual, u"a20240105", At(14, 30), u"",
       0, 1},
      {"equal hh:mm misses the next minute", u"20240105143112", kDateModEqual, u"a20240105", At(14, 30), u"", 0, 0},
      {"after the minute", u"20240105143100", kDateModAfter, u"a20240105", At(14, 30), u"", 0, 1},
      {"from/to the day", u"20240131235959", kDateModFromTo, u"a20240101", 0, u"a20240131", 1, 1},
      {"between leaves out the end day", u"20240131235959", kDateModBetween, u"a20240101", 0, u"a20240131", 1, 0},
  };
  // The literal 0 is the time of the second date. The table has no column for it, so its ranges
  // end on a day and not at a time of day.
  for (const Case& c : cases)
    EXPECT_EQ(MatchModifiedCriterion(c.timestamp, c.modifier, c.date1, c.time1, c.date2, 0, c.ignoreTime), c.expected)
        << c.what;
}

TEST(QueryMatching, TextCriteria) {
  struct Case {
    const char* what;
    const char16_t* field;
    int32_t modifier;
    int32_t ignoreCase;
    // Contains-any and contains-all skip empty slots, so the words may have gaps. For exact and
    // does-not-contain, an empty first word stands for the empty field: exact then finds only an
    // empty field, and does-not-contain only a filled one.
    const char16_t* words[4];
    int expected;
  } const cases[] = {
      {"exact, empty word: empty field", u"", kTextExact, 1, {u"", u"", u"", u""}, 1},
      {"exact, empty word: other field", u"x", kTextExact, 1, {u"", u"", u"", u""}, 0},
      {"exact ignoring case", u"Lame Leg", kTextExact, 1, {u"lame leg", u"", u"", u""}, 1},
      {"exact minding case", u"Lame Leg", kTextExact, 0, {u"lame leg", u"", u"", u""}, 0},
      {"begins with", u"Lame leg", kTextBeginsWith, 0, {u"Lame", u"", u"", u""}, 1},
      {"begins with, elsewhere", u"a Lame leg", kTextBeginsWith, 0, {u"Lame", u"", u"", u""}, 0},
      {"any: Blue tag with case ignored", u"Blue tag only", kTextContainsAny, 1, {u"red", u"blue", u"", u""}, 1},
      {"any: Blue tag minding case", u"Blue tag only", kTextContainsAny, 0, {u"red", u"blue", u"", u""}, 0},
      {"any without words finds nothing", u"Blue", kTextContainsAny, 1, {u"", u"", u"", u""}, 0},
      {"all words", u"red and blue", kTextContainsAll, 0, {u"blue", u"", u"red", u""}, 1},
      {"all words, one missing", u"red only", kTextContainsAll, 0, {u"blue", u"", u"red", u""}, 0},
      {"does not contain", u"red only", kTextDoesNotContain, 0, {u"blue", u"", u"", u""}, 1},
      {"does not contain, present", u"red BLUE", kTextDoesNotContain, 1, {u"blue", u"", u"", u""}, 0},
      {"does not contain, empty word: non-empty field", u"x", kTextDoesNotContain, 1, {u"", u"", u"", u""}, 1},
      {"does not contain, empty word: empty field", u"", kTextDoesNotContain, 1, {u"", u"", u"", u""}, 0},
      {"case folding is not the locale's", u"MÜLLER", kTextExact, 1, {u"müller", u"", u"", u""}, 1},
      {"off", u"anything", 0, 0, {u"zzz", u"", u"", u""}, 1},
  };
  // The array goes to the matcher as it is. A slot left out of a row would be a null pointer and
  // not an empty string, so each row spells out all four.
  for (const Case& c : cases) EXPECT_EQ(MatchTextCriterion(c.field, c.modifier, c.ignoreCase, c.words), c.expected) << c.what;
}

TEST(QueryMatching, CountsWeightsInGramsAndQuantitiesInLitres) {
  // A milk quantity is the amount times 100 plus a unit code: 2 for gallons, counted in fluid
  // ounces, 0 for pounds, counted in ounces, and 4 for litres, counted in millilitres. One gallon
  // is therefore 12802.
  constexpr uint32_t kGallon = 128 * 100 + 2;        // 1 gallon: 128 US fluid ounces
  constexpr uint32_t kGallons2 = 256 * 100 + 2;
  // These are ounces of weight, about 3912 g, so the 3796 ml named in the table takes about 1.03 g
  // to the millilitre.
  constexpr uint32_t kPounds8Oz10 = 138 * 100 + 0;   // 8 lb 10 oz = 138 oz of milk
  // 3790 ml lies between the gallon's 3785 and the 3796 of 8 lb 10 oz, so a small error in either
  // conversion turns a row around.
  constexpr uint32_t kLitres3_79 = 3790 * 100 + 4;   // 3.79 l
  // As a plain number this is 300004, far above the gallon's 12802, so the row comparing them
  // passes only if both are converted first.
  constexpr uint32_t kLitres3 = 3000 * 100 + 4;
  // An egg weight has another layout: whole units times 10000, hundredths times 100, then 0 for
  // ounces or 1 for grams. 56.70 g is 567001.
  constexpr uint32_t kOunces2 = 2 * 10000 + 0;       // 2.00 oz egg
  // Two ounces are 56.699 g, so equality has to hold to the hundredth of a gram and not exactly.
  constexpr uint32_t kGrams56_70 = 56 * 10000 + 70 * 100 + 1;
  constexpr uint32_t kGrams50 = 50 * 10000 + 1;
  constexpr uint32_t kGrams60 = 60 * 10000 + 1;
  struct Case {
    const char* what;
    // The matchers already run while the table is being built, and the loop only compares their
    // answers. This lets three functions with different operands share one table.
    int result;
    // Range limits may come in either order: between 10 and 5 keeps 6 but not 5, and from/to keeps
    // 5 too. A modifier id from the weight set means nothing to the milk matcher, so the record
    // passes.
    int expected;
  } const cases[] = {
      {"138 oz (3796 ml) is more than 3.79 l", MatchMilkQuantityCriterion(kPounds8Oz10, kQuantityGreater, kLitres3_79, 0), 1},
      {"1 gallon (3785 ml) is not", MatchMilkQuantityCriterion(kGallon, kQuantityGreater, kLitres3_79, 0), 0},
      {"1 gallon sorts after 3 litres", MatchMilkQuantityCriterion(kGallon, kQuantityGreater, kLitres3, 0), 1},
      {"between 2 and 1 gallons leaves out 1 gallon",
       MatchMilkQuantityCriterion(kGallon, kQuantityBetween, kGallons2, kGallon), 0},
      {"from/to 2 and 1 gallons keeps 1 gallon",
       MatchMilkQuantityCriterion(kGallon, kQuantityFromTo, kGallons2, kGallon), 1},
      {"less than 0: nothing", MatchMilkQuantityCriterion(0, kQuantityLess, 0, 0), 0},
      {"at least an empty amount: everything", MatchMilkQuantityCriterion(0, kQuantityGreaterOrEqual, 0, 0), 1},
      {"milk: a weight modifier id is not a quantity one", MatchMilkQuantityCriterion(5, kWeightEqual, 9, 0), 1},
      {"eggs: between 10 and 5 keeps 6", MatchCountCriterion(6, kQuantityBetween, 10, 5), 1},
      {"eggs: between 10 and 5 leaves out 5", MatchCountCriterion(5, kQuantityBetween, 10, 5), 0},
      {"eggs: from/to 10 and 5 keeps 5", MatchCountCriterion(5, kQuantityFromTo, 10, 5), 1},
      {"eggs: not equal", MatchCountCriterion(5, kQuantityNotEqual, 5, 0), 0},
      {"eggs: off", MatchCountCriterion(5, 0, 1, 0), 1},
      {"2.00 oz equals 56.70 g", MatchEggWeightCriterion(kGrams56_70, kWeightEqual, kOunces2, 0), 1},
      {"between 60 and 50 g leaves out 50 g", MatchEggWeightCriterion(kGrams50, kWeightBetween, kGrams60, kGrams50), 0},
      {"between 60 and 50 g keeps 56.70 g",
       MatchEggWeightCriterion(kGrams56_70, kWeightBetween, kGrams60, kGrams50), 1},
      {"from/to 60 and 50 g keeps 60 g", MatchEggWeightCriterion(kGrams60, kWeightFromTo, kGrams60, kGrams50), 1},
      {"less than or equal", MatchEggWeightCriterion(kGrams60, kWeightLessOrEqual, kGrams50, 0), 0},
      {"weight off", MatchEggWeightCriterion(kGrams60, 0, kGrams50, 0), 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}
