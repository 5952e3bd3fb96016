/*
 * Checks date arithmetic on SystemTime records: stepping a date by years, months and days,
 * splitting the distance between two dates, completing a partly filled picker date and choosing
 * the start date for a stored date field. The distance test feeds its result back to AddToDate, so
 * the two functions have to agree. The last test depends on the current time, so it pins the clock
 * first and releases it at the end.
 */
#include "core/dates/Clock.h"
#include "core/dates/DateCalculator.h"

#include <gtest/gtest.h>

namespace {

// The return code goes out through result and is not checked here, so a caller can also try a step
// that AddToDate refuses.
QDate Added(const QDate& start, int years, int months, int days, bool add, int* result = nullptr) {
  SystemTime date = SystemTimeOf(start, QTime(9, 30));
  const int ok = AddToDate(&date, years, months, days, add ? 1 : 0);
  if (result) *result = ok;
  EXPECT_EQ(date.hour, 9);  // the time of day goes along unchanged
  return QDate(date.year, date.month, date.day);
}

TEST(DateCalculator, AddsYearsMonthsAndDaysKeepingRealDates) {
  // A step that lands past the end of a month takes its last day: 31 January plus one month is 28
  // February in 2010 and 29 February in 2012. Fourteen months back from February 2010 are one year
  // and two months, which gives December 2008.
  const struct {
    QDate start;
    int years, months, days;
    bool add;
    QDate expected;
  } cases[] = {
      {{2010, 1, 31}, 0, 1, 0, true, {2010, 2, 28}},
      {{2012, 1, 31}, 0, 1, 0, true, {2012, 2, 29}},
      {{2012, 3, 1}, 0, 0, 1, false, {2012, 2, 29}},
      {{2012, 2, 29}, 1, 0, 0, true, {2013, 2, 28}},
      {{2010, 11, 30}, 0, 3, 0, true, {2011, 2, 28}},
      {{2010, 2, 15}, 0, 14, 0, false, {2008, 12, 15}},
      {{2010, 1, 1}, 1, 1, 1, true, {2011, 2, 2}},
      {{2010, 5, 5}, 0, 0, 0, true, {2010, 5, 5}},
      {{2010, 5, 5}, -3, -2, -1, true, {2010, 5, 5}},  // counts below 1 are no steps
  };
  for (const auto& c : cases) {
    int ok = 0;
    EXPECT_EQ(Added(c.start, c.years, c.months, c.days, c.add, &ok), c.expected) << c.start.toString(Qt::ISODate).toStdString();
    EXPECT_EQ(ok, 1);
  }
}

TEST(DateCalculator, RefusesDatesBeforeTheCalendarChange) {
  SystemTime date = SystemTimeOf(QDate(2010, 6, 1));
  const SystemTime before = date;
  // 300 years back from 2010 is 1710: the call returns 0 and leaves the date as it was.
  EXPECT_EQ(AddToDate(&date, 300, 0, 0, 0), 0);
  EXPECT_EQ(QDate(date.year, date.month, date.day), QDate(before.year, before.month, before.day));

  // 14 September 1752 is the first day accepted: the step from the 15th reaches it, the step from
  // the 14th fails.
  int ok = 0;
  EXPECT_EQ(Added({1752, 9, 15}, 0, 0, 1, false, &ok), QDate(1752, 9, 14));
  EXPECT_EQ(ok, 1);
  Added({1752, 9, 14}, 0, 0, 1, false, &ok);
  EXPECT_EQ(ok, 0);
}

TEST(DateCalculator, DistanceInYearsMonthsAndDays) {
  // 29 February 2000 plus ten years is cut to 28 February 2010, and one more day reaches 1 March.
  const struct {
    QDate first, second;
    DateDistance expected;
  } cases[] = {
      {{2010, 1, 1}, {2010, 3, 15}, {0, 2, 14}},
      {{2010, 3, 15}, {2010, 1, 1}, {0, 2, 14}},  // the earlier date is the start
      {{2010, 1, 1}, {2010, 1, 11}, {0, 0, 10}},
      {{2010, 1, 1}, {2010, 1, 1}, {0, 0, 0}},
      {{2000, 2, 29}, {2010, 3, 1}, {10, 0, 1}},
      {{2009, 6, 30}, {2010, 7, 31}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    const DateDistance d = DateDifference(c.first, c.second);
    EXPECT_EQ(std::tie(d.years, d.months, d.days), std::tie(c.expected.years, c.expected.months, c.expected.days))
        << c.first.toString(Qt::ISODate).toStdString() << " " << c.second.toString(Qt::ISODate).toStdString();
    // Whatever the split, adding it to the start gives the later date.
    SystemTime reached = SystemTimeOf(std::min(c.first, c.second));
    ASSERT_EQ(AddToDate(&reached, d.years, d.months, d.days, 1), 1);
    EXPECT_EQ(QDate(reached.year, reached.month, reached.day), std::max(c.first, c.second));
  }
}

TEST(DateCalculator, PickerDateFillsWhatIsMissing) {
  const QDate today(2021, 5, 20);
  auto picked = [&](int y, int m, int d) {
    SystemTime date;
    date.year = uint16_t(y);
    date.month = uint16_t(m);
    date.day = uint16_t(d);
    return PickerDate(date, today);
  };
  // A zero marks a missing part, and with all three missing there is no date to complete.
  EXPECT_FALSE(picked(0, 0, 0).isValid());
  EXPECT_EQ(picked(1995, 0, 0), QDate(1995, 7, 1));
  EXPECT_EQ(picked(0, 3, 4), QDate(2021, 3, 4));
  EXPECT_EQ(picked(0, 5, 21), QDate(2020, 5, 21));  // after today: last year
  EXPECT_EQ(picked(1700, 1, 1), QDate(1752, 10, 1));
  EXPECT_EQ(picked(2021, 2, 31), QDate(2021, 2, 28));
}

TEST(DateCalculator, StartDateOfAField) {
  // The hour 14 tells a start taken from the clock from one taken from the field, which has hour
  // 0.
  SetClockForTests(QDateTime(QDate(2021, 5, 20), QTime(14, 7, 9)));
  bool fromField = false;
  SystemTime about = StartDateOfField(u"b19950000", DateLauncher::Calculator, &fromField);
  EXPECT_EQ(QDate(about.year, about.month, about.day), QDate(1995, 1, 1));
  EXPECT_EQ(about.hour, 0);
  EXPECT_TRUE(fromField);
  about = StartDateOfField(u"b19950000", DateLauncher::Calendar, &fromField);
  EXPECT_EQ(QDate(about.year, about.month, about.day), QDate(1995, 1, 1));

  // Month and day without a year: the calendar keeps its own default, the calculator
  // opens on today.
  const SystemTime calendar = StartDateOfField(u"a00000304", DateLauncher::Calendar, &fromField);
  EXPECT_EQ(calendar.year + calendar.month + calendar.day, 0);
  EXPECT_FALSE(fromField);
  const SystemTime calculator = StartDateOfField(u"a00000304", DateLauncher::Calculator);
  EXPECT_EQ(QDate(calculator.year, calculator.month, calculator.day), QDate(2021, 5, 20));

  for (const char16_t* text : {u"0next spring", u"", u"A"}) {
    const SystemTime today = StartDateOfField(text, DateLauncher::Calendar, &fromField);
    EXPECT_EQ(QDate(today.year, today.month, today.day), QDate(2021, 5, 20));
    EXPECT_EQ(today.hour, 14);
    EXPECT_FALSE(fromField);
  }
  // The pinned clock outlives the test, so without this call later tests in the same process would
  // still see 2021.
  SetClockForTests(std::nullopt);
}

}  // namespace
