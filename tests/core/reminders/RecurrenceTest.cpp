/*
 * Tests the steps that move a repeating reminder to its next date. The functions in the recurrence
 * namespace work on a QDate; the Next functions apply such steps to a StoredDateTime, whose date
 * is a letter followed by year, month and day. Weekdays are bits in a mask. A weekly step goes to
 * the first chosen day in the week it reaches, so a caller clears that bit and steps again with 0
 * weeks to get the next one.
 */
#include "core/reminders/Recurrence.h"

#include <QDate>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A century year has a leap day only if it divides by 400, so 2000 has one and 2100 has none.
TEST(Recurrence, MonthLengthsAndLeapYears) {
  EXPECT_EQ(MonthLength(2010, 1), 31);
  EXPECT_EQ(MonthLength(2010, 4), 30);
  EXPECT_EQ(MonthLength(2010, 2), 28);
  EXPECT_EQ(MonthLength(2012, 2), 29);
  EXPECT_EQ(MonthLength(2100, 2), 28);
  EXPECT_EQ(MonthLength(2000, 2), 29);
}

// The wanted day is an argument of its own: from 5 November with day 20, fourteen months on is 20
// January 2012, not the 5th. A day the month lacks becomes its last day. October 2010 ends on a
// Sunday, so its last weekday is Friday the 29th.
TEST(Recurrence, MonthlyAndYearlyStepsKeepTheDayInsideTheMonth) {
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
  // One week on from Wednesday the 3rd is the week starting on Sunday the 7th, and its first
  // chosen day is Monday the 8th. The return value has just that day's bit, not the whole mask.
  EXPECT_EQ(recurrence::Weekly(date, 1, kDayMonday | kDayThursday), kDayMonday);
  EXPECT_EQ(date, QDate(2010, 3, 8));
  EXPECT_EQ(recurrence::Weekly(date, 0, kDayThursday), kDayThursday);
  EXPECT_EQ(date, QDate(2010, 3, 11));

  // Weeks run from Sunday: from a Sunday two weeks on to the Saturday of that week.
  date = QDate(2010, 3, 7);
  EXPECT_EQ(recurrence::Weekly(date, 2, kDaySaturday), kDaySaturday);
  EXPECT_EQ(date, QDate(2010, 3, 27));

  // With 0 weeks a day earlier in the week, or no day at all, leaves the date.
  date = QDate(2010, 3, 11);  // a Thursday
  EXPECT_EQ(recurrence::Weekly(date, 0, kDayMonday | kDayTuesday), 0);
  // The date is already a Thursday, so it stays, but the bit returned shows that a day matched.
  // The 0 in the line above means that none did.
  EXPECT_EQ(recurrence::Weekly(date, 0, kDayThursday), kDayThursday);
  EXPECT_EQ(recurrence::Weekly(date, 1, kDayAnyDay), 0);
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
        // Ends when adding a day leaves the month, so the month length comes from QDate and not
        // from the code under test.
        for (QDate day(year, month, 1); day.month() == month; day = day.addDays(1)) {
          // QDate numbers Monday 1 to Sunday 7. The remainder turns Sunday into 0, which makes the
          // number the bit position of the weekday.
          const int weekday = day.dayOfWeek() % 7;  // Sunday 0
          const bool matches = kind == kDayAnyDay    ? true
                               : kind == kDayWeekday ? weekday >= 1 && weekday <= 5
                               : kind == kDayWeekendDay ? weekday == 0 || weekday == 6
                                                        : kind == (1 << weekday);
          if (matches) days.push_back(day.day());
        }
        // Four is the most that is certain: a February of 28 days has each weekday exactly four
        // times, so days[ordinal - 1] stays inside the list. The last match is checked on its own
        // because some months have a fifth.
        for (int ordinal = 1; ordinal <= 4; ++ordinal) {
          EXPECT_EQ(NextNthDayOfMonth(year, month, ordinal, kind), days[ordinal - 1])
              << year << "-" << month << " kind " << kind << " ordinal " << ordinal;
        }
        EXPECT_EQ(NextNthDayOfMonth(year, month, kOrdinalLast, kind), days.back())
            << year << "-" << month << " kind " << kind << " last";
        // An ordinal of 0 is treated as the first.
        EXPECT_EQ(NextNthDayOfMonth(year, month, 0, kind), days.front());
      }
    }
  }
}

TEST(Recurrence, StepsOnAStoredDateWriteAnExactDateAndA24HourTime) {
  StoredDateTime monthly{u"b20100131", 205003};  // 2:05 PM
  // The step changes the stored value in place. The leading letter goes from b to a, and the time
  // moves from the 12-hour form ending in 3 to the 24-hour form ending in 1.
  EXPECT_EQ(NextMonthlyDate(monthly, 31, 1), 1);
  EXPECT_EQ(monthly.date, u"a20100228");
  EXPECT_EQ(monthly.time, 1405001);

  // The weekly example as the replication of reminders runs it.
  StoredDateTime weekly{u"a20100303", 0};
  int mask = kDayMonday | kDayThursday;
  const int first = NextWeeklyDate(weekly, 1, int16_t(mask));
  EXPECT_EQ(first, kDayMonday);
  EXPECT_EQ(weekly.date, u"a20100308");
  // Removes the day just used, so the next call with 0 weeks goes on to Thursday in the same week.
  mask &= ~first;
  EXPECT_EQ(NextWeeklyDate(weekly, 0, int16_t(mask)), kDayThursday);
  EXPECT_EQ(weekly.date, u"a20100311");

  // A weekday earlier in the week: the date and its time stay, the mask comes back.
  StoredDateTime stays{u"b20100311", 205003};
  // Here the mask comes back where recurrence::Weekly returns 0, so this result alone doesn't tell
  // that the date moved. As no step was made, the letter and the time form aren't rewritten
  // either.
  EXPECT_EQ(NextWeeklyDate(stays, 0, kDayMonday), kDayMonday);
  EXPECT_EQ(stays.date, u"b20100311");
  EXPECT_EQ(stays.time, 205003);

  StoredDateTime lastWeekday{u"a20100914", 930001};
  NextMonthlyWeekdayDate(lastWeekday, kOrdinalLast, kDayWeekday, 1);
  EXPECT_EQ(lastWeekday.date, u"a20101029");
  EXPECT_EQ(lastWeekday.time, 930001);

  StoredDateTime leapDay{u"a20120229", 930001};
  NextYearlyDate(leapDay, 29, 2, 1);
  EXPECT_EQ(leapDay.date, u"a20130228");
  // Two years on from 2013, the first weekend day of June 2015 is Saturday the 6th. Each step here
  // starts from the date the one before it left.
  NextYearlyWeekdayDate(leapDay, kOrdinalFirst, kDayWeekendDay, 6, 2);
  EXPECT_EQ(leapDay.date, u"a20150606");
  NextDailyDate(leapDay, 30);
  EXPECT_EQ(leapDay.date, u"a20150706");

  // A step past the year 9999 writes a fifth digit of the year.
  StoredDateTime lastYear{u"a99991231", 0};
  NextDailyDate(lastYear, 1);
  EXPECT_EQ(lastYear.date, u"a100000101");
}

TEST(Recurrence, StepsLeaveADateTheyCannotReadAlone) {
  for (const std::u16string& text : {std::u16string(u"0next spring"), std::u16string(u"A"),
                                     std::u16string(u"a00000000"), std::u16string(u"")}) {
    StoredDateTime at{text, 205003};
    // The result is 1 here as well as after a successful step, so a caller can't use it to detect
    // an unreadable date. "a00000000" has the right shape but names no real month or day.
    EXPECT_EQ(NextDailyDate(at, 7), 1);
    EXPECT_EQ(NextWeeklyDate(at, 1, kDayMonday), kDayMonday);
    EXPECT_EQ(at.date, text);
    // The time keeps its 12-hour form, since the rewrite belongs to a step that was made.
    EXPECT_EQ(at.time, 205003);
  }
}
