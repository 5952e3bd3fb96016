// The next date of a repeating reminder: every N days, chosen weekdays every N weeks,
// a day of the month, the n-th day kind of a month, a date every N years.
//
// The steps work on a reminder's stored date (written back as "a" + YYYYMMDD) and its
// stored time (written back as a 24-hour time). A date that cannot be read as a
// calendar date is left as it is, with its time.
#pragma once

#include <QDate>

#include <cstdint>
#include <string>

// Which of the matching days of a month.
enum RecurrenceOrdinal : int {
  kOrdinalFirst = 1,
  kOrdinalSecond = 2,
  kOrdinalThird = 3,
  kOrdinalFourth = 4,
  kOrdinalLast = 5,  // any value outside 2 to 5 counts as First
};

// The kind of day counted: one weekday bit, or day, weekday, weekend day. Weekly
// recurrences take a mask of several weekday bits.
enum RecurrenceDayKind : int {
  kDaySunday = 1,
  kDayMonday = 2,
  kDayTuesday = 4,
  kDayWednesday = 8,
  kDayThursday = 16,
  kDayFriday = 32,
  kDaySaturday = 64,
  kDayAnyDay = 128,
  kDayWeekday = 256,     // Monday to Friday
  kDayWeekendDay = 512,  // Saturday or Sunday
};

// The replication kinds of a reminder, one step each.
enum RecurrenceKind : int {
  kRepeatDaily = 1,
  kRepeatWeekly = 2,
  kRepeatMonthlyOnDay = 3,
  kRepeatMonthlyOnDayKind = 4,
  kRepeatYearlyOnDate = 5,
  kRepeatYearlyOnDayKind = 6,
};

// Days in a month of the Gregorian calendar.
int MonthLength(int year, int month);

// The day of the month that is the `ordinal` day of kind `dayKind` (a weekday bit, or
// day, weekday, weekend day) of the month. An unknown day kind counts as any day.
int NextNthDayOfMonth(int year, int month, int ordinal, int dayKind);

// The steps on calendar dates.
namespace recurrence {
QDate Daily(const QDate& date, int days);
// Moves `date` to the next chosen weekday of `weekdayMask` (bits of RecurrenceDayKind):
// with weeks above 0 the first chosen day of the week `weeks` weeks on (weeks start on
// Sunday); with 0 weeks the first chosen day that is not earlier in the date's own week.
// Returns the bit of the day taken (the date may stay for the same day), or 0 when no
// chosen day qualifies and the date stays.
int Weekly(QDate& date, int weeks, int weekdayMask);
QDate Monthly(const QDate& date, int day, int months);
QDate MonthlyOnDayKind(const QDate& date, int ordinal, int dayKind, int months);
QDate Yearly(const QDate& date, int day, int month, int years);
QDate YearlyOnDayKind(const QDate& date, int ordinal, int dayKind, int month, int years);
}  // namespace recurrence

// A reminder's stored date and stored time, as the steps read and move them.
struct StoredDateTime {
  std::u16string date;
  int32_t time = 0;
};

// The steps on a reminder's stored date and time. All return 1 except NextWeeklyDate,
// which returns the weekday bit it moved to, or the mask when it did not move (the date
// and time are written only when the date moved).
int NextDailyDate(StoredDateTime& at, int16_t days);
int16_t NextWeeklyDate(StoredDateTime& at, int16_t weeks, int16_t weekdayMask);
int NextMonthlyDate(StoredDateTime& at, int day, int months);
int NextMonthlyWeekdayDate(StoredDateTime& at, int ordinal, int dayKind, int months);
int NextYearlyDate(StoredDateTime& at, int day, int month, int years);
int NextYearlyWeekdayDate(StoredDateTime& at, int ordinal, int dayKind, int month, int years);
