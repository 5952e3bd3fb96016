/*
 * These tests cover the date arithmetic under the estimates: packing three day counts into one
 * number, counting days between dates, adding a period to a date, and placing a date against a
 * period. Dates are texts and times are packed integers, so the tables hold plain values. Counting
 * works on calendar and clock time, which the daylight-saving test proves by switching the process
 * to Berlin time and back. Tests that count up to "now" set the test clock first.
 */
#include "core/dates/Clock.h"
#include "core/dates/DateArithmetic.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// A writable copy of a date text (the day count trims its arguments in place).
struct Text {
  std::u16string value;
  explicit Text(std::u16string_view text = u"") : value(text) {}
  // Gives the writable, null-terminated buffer. After a trim the terminator may sit earlier while
  // the size of value is unchanged, so results are read through this pointer and not from value.
  char16_t* get() { return value.data(); }
};

// Packs a time as hour, two digits of minute, two zeros and a last digit for the kind: 23:00 is
// 2300001. The table below also uses last digit 2 for AM and 3 for PM.
constexpr int32_t k24Hour(int hour, int minute = 0) { return hour * 100000 + minute * 1000 + 1; }

struct CountCase {
  const char* what;
  std::u16string start;
  int32_t startTime;
  std::u16string secondStart;
  int32_t secondTime;
  std::u16string single;
  int32_t singleTime;
  std::u16string end;
  int32_t endTime;
  // When it is not 0, an empty end gives a count of 0. When it is 0, an empty end means now.
  int endRequired;
  // Packed like a gestation triple. Starts on 20 and 30 May with an end on 9 June are 20 and 10
  // days, with a mean of 15: 10015020.
  int32_t expected;
};

}  // namespace

TEST(DateArithmetic, GestationTriplePacksMinimumAverageMaximum) {
  EXPECT_EQ((GestationTriple{143, 145, 147}).pack(), 143145147);
  EXPECT_EQ(GestationTriple::Unpack(10015020), (GestationTriple{10, 15, 20}));
  // Leading zeros are lost in the number, so 145000 must read back as an average of 145 with no
  // minimum or maximum.
  EXPECT_EQ(GestationTriple::Unpack(145000), (GestationTriple{0, 145, 0}));
}

// Each part is limited to 0 to 999 on its own, so a bad one cannot change its neighbours: -1, 5, 0
// packs as 5000. fits() tells the caller that a part was changed.
TEST(DateArithmetic, APartOutsideItsThreeDigitsIsPackedAtItsLimitNeverSpilled) {
  struct Case {
    GestationTriple days;
    bool fits;
    int32_t packed;
  };
  const Case cases[] = {
      {{999, 999, 999}, true, 999999999},
      {{0, 0, 1461}, false, 999},                 // would read 0/1/461
      {{2188, 2190, 2192}, false, 999999999},     // would overflow 32 bits
      {{INT32_MAX, INT32_MAX, INT32_MAX}, false, 999999999},
      {{-1, 5, 0}, false, 5000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.days.fits(), c.fits) << c.days.maximum;
    EXPECT_EQ(c.days.pack(), c.packed) << c.days.maximum;
  }
}

TEST(DateArithmetic, CountDaysSinceTable) {
  // Half a day rounds up, so eleven hours count as 0 days and twelve as 1. If the end lies between
  // two starts, the later start counts 0: 9 and 0 days have a mean of 4, rounded down, which gives
  // 4009.
  const CountCase cases[] = {
      {"start date only: the maximum", u"a20100301", 0, u"", 0, u"", 0, u"a20100609", 0, 0, 100},
      {"single start: the average", u"", 0, u"", 0, u"a20100301", 0, u"a20100609", 0, 0, 100000},
      {"two starts: min, mean, max", u"a20100520", 0, u"a20100530", 0, u"", 0, u"a20100609", 0, 0, 10015020},
      {"second start only: the minimum", u"", 0, u"a20100301", 0, u"", 0, u"a20100609", 0, 0, 100000000},
      {"eleven hours: 0 days", u"", 0, u"", 0, u"a20100301", k24Hour(23), u"a20100302", k24Hour(10), 0, 0},
      {"twelve hours: 1 day", u"", 0, u"", 0, u"a20100301", k24Hour(23), u"a20100302", k24Hour(11), 0, 1000},
      {"11 PM is hour 23", u"", 0, u"", 0, u"a20100301", 1100003, u"a20100302", k24Hour(10), 0, 0},
      {"12 AM is hour 0", u"", 0, u"", 0, u"a20100301", 1200002, u"a20100301", k24Hour(12), 0, 1000},
      {"month ends and a leap day", u"", 0, u"", 0, u"a20120131", 0, u"a20120301", 0, 0, 30000},
      {"blanks are trimmed", u"  a20100301 ", 0, u"", 0, u"", 0, u" a20100311", 0, 0, 10},
      {"an invalid start takes the other", u"a20100231", 0, u"a20100301", 0, u"", 0, u"a20100311", 0, 0, 10},
      {"no valid start: 0", u"a20100231", 0, u"0free text", 0, u"", 0, u"a20100311", 0, 0, 0},
      {"end required but empty: 0", u"a20100301", 0, u"", 0, u"", 0, u"", 0, 1, 0},
      {"end before the start: 0", u"a20100301", 0, u"", 0, u"", 0, u"a20100201", 0, 0, 0},
      {"end inside the start range", u"a20100301", 0, u"a20100320", 0, u"", 0, u"a20100310", 0, 0, 4009},
  };
  for (const CountCase& c : cases) {
    // Every row gets fresh copies, because the function writes into its arguments and the rows are
    // constant.
    Text start(c.start), second(c.secondStart), single(c.single), end(c.end);
    EXPECT_EQ(CountDaysSince(start.get(), c.startTime, second.get(), c.secondTime, single.get(), c.singleTime,
                             end.get(), c.endTime, c.endRequired),
              c.expected)
        << c.what;
  }
}

TEST(DateArithmetic, CountDaysSinceTrimsItsTextsInPlaceAndCountsToNowWithoutAnEnd) {
  SetClockForTests(QDateTime(QDate(2010, 6, 9), QTime(8, 0)));
  Text start(u" a20100301  "), end(u" ");
  // Starts that are not used may be null. The end is a single blank, which is trimmed to nothing
  // and so counts as now.
  EXPECT_EQ(CountDaysSince(start.get(), 0, nullptr, 0, nullptr, 0, end.get(), 0, 0), 100);
  EXPECT_EQ(std::u16string(start.get()), u"a20100301");
  EXPECT_EQ(std::u16string(end.get()), u"");
}

// A day count across a daylight-saving change: the clocks in Berlin went forward an
// hour in the night to 28 March 2010, so 23:00 to 11:00 is eleven real hours but twelve
// hours of calendar and clock, which counts as one day.
TEST(DateArithmetic, DaylightSavingChangesNeverShiftADayCount) {
  const char* oldZone = std::getenv("TZ");
  // The value is copied because setenv may invalidate the pointer that getenv returned. An unset
  // variable stays distinct from an empty one.
  const std::optional<std::string> saved = oldZone ? std::optional<std::string>(oldZone) : std::nullopt;
  ::setenv("TZ", "Europe/Berlin", 1);
  ::tzset();

  const QDateTime before(QDate(2010, 3, 27), QTime(23, 0));
  const QDateTime after(QDate(2010, 3, 28), QTime(11, 0));
  ASSERT_EQ(before.secsTo(after), 11 * 3600) << "the zone should have its spring change here";
  EXPECT_EQ(RoundedDaysBetween(before, after), 1);

  Text single(u"a20100327"), end(u"a20100328");
  EXPECT_EQ(CountDaysSince(nullptr, 0, nullptr, 0, single.get(), k24Hour(23), end.get(), k24Hour(11), 0), 1000);
  // 02:30 never happened that night; it still counts as 02:30.
  Text inGap(u"a20100328"), sameDay(u"a20100328");
  EXPECT_EQ(CountDaysSince(nullptr, 0, nullptr, 0, inGap.get(), k24Hour(2, 30), sameDay.get(), k24Hour(14, 30), 0),
            1000);

  // In the autumn night 23:30 to 11:00 is twelve and a half real hours but eleven and a
  // half on the clock: 0 days, also when the end is "now".
  SetClockForTests(QDateTime(QDate(2010, 10, 31), QTime(11, 0)));
  Text autumn(u"a20101030"), noEnd(u"");
  EXPECT_EQ(CountDaysSince(nullptr, 0, nullptr, 0, autumn.get(), k24Hour(23, 30), noEnd.get(), 0, 0), 0);

  // A variable that was not set before is removed again, since an empty TZ is not the same as
  // none.
  if (saved) ::setenv("TZ", saved->c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
}

TEST(DateArithmetic, AddDayRangeToDateTable) {
  // The minimum counts from the start and the maximum from the end, both less the days back: 1
  // March + 143 - 3 is 19 July, 10 March + 147 - 3 is 1 August. An end that is no date is ignored.
  struct Case {
    const char* what;
    std::u16string start;
    std::u16string end;
    int32_t range;
    int16_t daysBack;
    std::u16string expected;
  } const cases[] = {
      {"average only: one date", u"a20100301", u"", 145000, 0, u"a20100724"},
      {"minimum and maximum: a range", u"a20100301", u"", 143145147, 0, u"e2010072220100726"},
      {"a range of starts", u"a20100301", u"a20100310", 143145147, 3, u"e2010071920100801"},
      {"an invalid end counts from the start", u"a20100301", u"a20100399", 147, 0, u"e2010030120100726"},
      {"across a year end", u"a20101220", u"", 21000, 0, u"a20110110"},
      {"not a date: empty", u"0soon", u"", 145000, 0, u""},
      {"past the year 9999: no estimate", u"a99991201", u"", 280000, 0, u""},
      {"a range ending past 9999: no estimate", u"a99991201", u"", 10000040, 0, u""},
      {"the last day there is", u"a99991201", u"", 30000, 0, u"a99991231"},
  };
  for (const Case& c : cases) {
    // Exactly enough for the longest result: the letter, two dates of eight digits and the
    // terminator.
    char16_t out[18] = u"garbage";
    // The return value is 1 even when there is no estimate, so callers have to look at the text.
    EXPECT_EQ(AddDayRangeToDate(c.start.c_str(), c.end.c_str(), c.range, c.daysBack, out, 18), 1) << c.what;
    EXPECT_EQ(std::u16string(out), c.expected) << c.what;
  }
  // A short buffer gets the text cut to five characters and a terminator. A null end is accepted
  // like an empty one.
  char16_t small[6];
  AddDayRangeToDate(u"a20100301", nullptr, 145000, 0, small, 6);
  EXPECT_EQ(std::u16string(small), u"a2010");
}

TEST(DateArithmetic, MatchDatePeriodTable) {
  struct Case {
    int grouping;
    std::u16string date;
    int expected;
    int position;  // when it belongs
  } const cases[] = {
      {kGroupSameQuarter, u"a20100215", 1, 1},  {kGroupSameQuarter, u"a20100401", 0, 0},
      {kGroupSameQuarter, u"a20100110", 1, 0},
      {kGroupSameQuarter, u"a20100102", 1, -1}, {kGroupSameQuarter, u"a20100331", 1, 1},
      {kGroupSameYear, u"a20101231", 1, 1},     {kGroupSameYear, u"a20090215", 0, 0},
      {kGroupSameMonth, u"a20100110", 1, 0},    {kGroupSameMonth, u"a20100215", 0, 0},
      {kGroupNever, u"a20100110", 0, 0},        {9, u"a19990101", 1, -1},
  };
  for (const Case& c : cases) {
    // The start value is none of the real positions, so the last check can prove that a date which
    // does not match leaves it untouched.
    int position = 42;
    EXPECT_EQ(MatchDatePeriod(c.grouping, u"a20100103", u"a20100120", c.date.c_str(), &position), c.expected)
        << c.grouping << " " << std::string(c.date.begin(), c.date.end());
    EXPECT_EQ(position, c.expected ? c.position : 42);
  }
}
