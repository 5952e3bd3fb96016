/*
 * Checks the date arithmetic behind repeating events against fixed dates and a plain listing of
 * days. The monthly, yearly and daily steps return a new date, while the weekly step changes the
 * date passed to it and returns a weekday mask. The last test works out each expected day
 * independently, so it does not lean on the functions it checks.
 */
#include "core/Recurrence.h"

#include <QDate>

#include <gtest/gtest.h>

#include <vector>

TEST(Recurrence, MonthLengthsAndLeapYears) {
  EXPECT_EQ(MonthLength(2010, 1), 31);
  EXPECT_EQ(MonthLength(2010, 4), 30);
  EXPECT_EQ(MonthLength(2010, 2), 28);
  EXPECT_EQ(MonthLength(2012, 2), 29);
  // Divisible by 100 but not by 400, so 2100 has no leap day, while 2000 has one.
  EXPECT_EQ(MonthLength(2100, 2), 28);
  EXPECT_EQ(MonthLength(2000, 2), 29);
}

TEST(Recurrence, MonthlyAndYearlyStepsKeepTheDayInsideTheMonth) {
  // The wanted day is passed apart from the start date, so a day shortened by one month can return
  // in a longer one. Months carry into years: November 2010 plus 14 is January 2012.
  struct Case {
    const char* what;
    QDate result;
    QDate expected;
  } const cases[] = {
      {"31 Jan + 1 month", recurrence::Monthly(QDate(2010, 1, 31), 31, 1), QDate(2010, 2, 28)},
      {"31 Jan + 1 month, leap year", recurrence::Monthly(QDate(2012, 1, 31), 31, 1), QDate(2012, 2, 29)},
      {"century, no leap day", recurrence::Monthly(QDate(2100, 1, 31), 31, 1), QDate(2100, 2, 28)},
      {"400 years, leap day", recurrence::Monthly(QDate(2000, 1, 31), 31, 1), QDate(2000, 2, 29)},
      {"to a 30-day month", recurrence::Monthly(QDate(2010, 3, 31), 31, 1), QDate(2010, 4, 30)},
      {"December into January", recurrence::Monthly(QDate(2010, 12, 15), 15, 1), QDate(2011, 1, 15)},
      {"fourteen months on", recurrence::Monthly(QDate(2010, 11, 5), 20, 14), QDate(2012, 1, 20)},
      {"29 Feb + 1 year", recurrence::Yearly(QDate(2012, 2, 29), 29, 2, 1), QDate(2013, 2, 28)},
      {"29 Feb + 4 years", recurrence::Yearly(QDate(2012, 2, 29), 29, 2, 4), QDate(2016, 2, 29)},
      {"daily over a year end", recurrence::Daily(QDate(2010, 12, 30), 5), QDate(2011, 1, 4)},
      {"last weekday of a month ending on a Sunday",
       recurrence::MonthlyOnDayKind(QDate(2010, 9, 14), kOrdinalLast, kDayWeekday, 1), QDate(2010, 10, 29)},
      {"second Tuesday of next March",
       recurrence::YearlyOnDayKind(QDate(2010, 5, 1), kOrdinalSecond, kDayTuesday, 3, 1), QDate(2011, 3, 8)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Recurrence, WeeklyStepsMoveToTheChosenWeekdays) {
  QDate date(2010, 3, 3);  // a Wednesday
  // One week on means the week starting Sunday 7 March, so Thursday the 4th is passed over and
  // Monday the 8th is the first match. The return value names the day that was hit, not the whole
  // mask.
  EXPECT_EQ(recurrence::Weekly(date, 1, kDayMonday | kDayThursday), kDayMonday);
  EXPECT_EQ(date, QDate(2010, 3, 8));
  EXPECT_EQ(recurrence::Weekly(date, 0, kDayThursday), kDayThursday);
  EXPECT_EQ(date, QDate(2010, 3, 11));

  // Weeks run from Sunday: from a Sunday two weeks on to the Saturday of that week.
  date = QDate(2010, 3, 7);
  // Two weeks on is the week starting Sunday the 21st, and its Saturday is the 27th.
  EXPECT_EQ(recurrence::Weekly(date, 2, kDaySaturday), kDaySaturday);
  EXPECT_EQ(date, QDate(2010, 3, 27));

  // With 0 weeks a day earlier in the week, or no day at all, leaves the date.
  date = QDate(2010, 3, 11);  // a Thursday
  EXPECT_EQ(recurrence::Weekly(date, 0, kDayMonday | kDayTuesday), kDayMonday | kDayTuesday);
  // The current day does not count as a match with 0 weeks. The result equals that of a successful
  // move, so only the date shows whether anything changed.
  EXPECT_EQ(recurrence::Weekly(date, 0, kDayThursday), kDayThursday);
  EXPECT_EQ(recurrence::Weekly(date, 1, kDayAnyDay), kDayAnyDay);
  EXPECT_EQ(date, QDate(2010, 3, 11));
}

// Every day kind and ordinal in every month of a leap year and a common year, against
// the days of the month listed one by one.
TEST(Recurrence, NthDayOfMonthMatchesTheListedDays) {
  const int kinds[] = {kDayAnyDay,     kDayWeekday,    kDayWeekendDay, kDaySunday,   kDayMonday,
                       kDayTuesday,    kDayWednesday,  kDayThursday,   kDayFriday,   kDaySaturday};
  for (int year : {2010, 2012}) {
    for (int month = 1; month <= 12; ++month) {
      for (int kind : kinds) {
        std::vector<int> days;
        for (QDate day(year, month, 1); day.month() == month; day = day.addDays(1)) {
          // Qt numbers Monday 1 to Sunday 7; the remainder turns Sunday into 0, matching the
          // single-day kinds, whose bits run from Sunday as 1 << 0 to Saturday as 1 << 6.
          const int weekday = day.dayOfWeek() % 7;  // Sunday 0
          const bool matches = kind == kDayAnyDay    ? true
                               : kind == kDayWeekday ? weekday >= 1 && weekday <= 5
                               : kind == kDayWeekendDay ? weekday == 0 || weekday == 6
                                                        : kind == (1 << weekday);
          if (matches) days.push_back(day.day());
        }
        // Even a 28-day month holds every weekday four times, so this index stays in range. A
        // fifth may be absent and is reached only through kOrdinalLast.
        for (int ordinal = 1; ordinal <= 4; ++ordinal) {
          EXPECT_EQ(NextNthDayOfMonth(year, month, ordinal, kind), days[ordinal - 1])
              << year << "-" << month << " kind " << kind << " ordinal " << ordinal;
        }
        EXPECT_EQ(NextNthDayOfMonth(year, month, kOrdinalLast, kind), days.back())
            << year << "-" << month << " kind " << kind << " last";
        // Ordinal 0 gives the same day as ordinal 1.
        EXPECT_EQ(NextNthDayOfMonth(year, month, 0, kind), days.front());
      }
    }
  }
}
