/*
 * Moves a stored date to its next occurrence under a daily, weekly, monthly or yearly rule. The
 * functions in the recurrence namespace work on plain QDate values; the stored-date functions at
 * the end wrap them through StepStoredDate, which unpacks the date, applies the rule and writes
 * date and time back together. Rules such as the second Tuesday or the last weekday go through
 * NextNthDayOfMonth, which works from the weekdays of the month's first and last day.
 */
#include "core/reminders/Recurrence.h"

#include "core/dates/StoredDate.h"

#include <algorithm>
#include <iterator>

namespace {

// Weekdays counted Sunday 0 to Saturday 6.
int WeekdayIndex(const QDate& date) { return date.dayOfWeek() % 7; }

int WeekdayIndex(int year, int month, int day) { return WeekdayIndex(QDate(year, month, day)); }

// The date with its day set to `day`, lowered to the month's length.
QDate WithDay(int year, int month, int day) {
  return QDate(year, month, std::clamp(day, 1, MonthLength(year, month)));
}

// `months` months after year/month, December running into January of the next year.
void AdvanceMonths(int& year, int& month, int months) {
  // Counting months from year 0 lets one division do the carry: November 2023 plus 3 is 24289,
  // which gives 2024 and month 2. A negative count is taken as 0.
  const int index = year * 12 + (month - 1) + std::max(0, months);
  year = index / 12;
  month = index % 12 + 1;
}

// The nth Monday-to-Friday day, found by stepping from the first one and adding 2 days when the
// steps cross a weekend. In a month that begins on Thursday the first four are 1, 2, 5 and 6.
int NthWeekday(int firstWeekday, int ordinal, int length, int lastWeekday) {
  // The first Monday-to-Friday day of the month.
  const int first = firstWeekday == 0 ? 2 : firstWeekday == 6 ? 3 : 1;
  const int weekdayOfFirst = (firstWeekday + first - 1) % 7;
  switch (ordinal) {
    case kOrdinalSecond:
      return first + (weekdayOfFirst == 5 ? 3 : 1);
    case kOrdinalThird:
      return first + (weekdayOfFirst >= 4 ? 4 : 2);
    case kOrdinalFourth:
      return first + (weekdayOfFirst >= 3 ? 5 : 3);
    case kOrdinalLast:
      return length - (lastWeekday == 6 ? 1 : lastWeekday == 0 ? 2 : 0);
    default:
      return first;
  }
}

// The first weekend day is a Saturday unless the month begins on Sunday. From Saturday the 1st the
// days run 1, 2, 8, 9; from Sunday the 1st they run 1, 7, 8, 14.
int NthWeekendDay(int firstWeekday, int ordinal, int length, int lastWeekday) {
  // The first Saturday or Sunday of the month.
  const int first = (firstWeekday == 0 || firstWeekday == 6) ? 1 : 1 + (6 - firstWeekday);
  const bool firstIsSaturday = (firstWeekday + first - 1) % 7 == 6;
  switch (ordinal) {
    case kOrdinalSecond:
      return first + (firstIsSaturday ? 1 : 6);
    case kOrdinalThird:
      return first + 7;
    case kOrdinalFourth:
      return first + (firstIsSaturday ? 8 : 13);
    case kOrdinalLast:
      // From Monday to Friday the weekday index is also the number of days back to Sunday: a 30th
      // on Wednesday (3) gives 27.
      return length - (lastWeekday >= 1 && lastWeekday <= 5 ? lastWeekday : 0);
    default:
      return first;
  }
}

int NthOfOneWeekday(int weekday, int firstWeekday, int ordinal, int length) {
  // Adding 7 keeps the remainder from going negative: Monday (1) in a month starting on Wednesday
  // (3) gives 1 + 5 = 6.
  const int first = 1 + (weekday - firstWeekday + 7) % 7;
  switch (ordinal) {
    case kOrdinalSecond:
      return first + 7;
    case kOrdinalThird:
      return first + 14;
    case kOrdinalFourth:
      return first + 21;
    case kOrdinalLast:
      // The fifth occurrence counts only if the month has it: a first of 6 would give 34, so the
      // last is 27.
      return first + 28 > length ? first + 21 : first + 28;
    default:
      return first;
  }
}

// The weekday index of a single weekday bit, or -1.
int WeekdayOfBit(int dayKind) {
  for (int index = 0; index < 7; ++index) {
    if (dayKind == (1 << index)) return index;
  }
  return -1;
}

}  // namespace

int MonthLength(int year, int month) {
  switch (month) {
    case 4:
    case 6:
    case 9:
    case 11:
      return 30;
    case 2:
      return QDate::isLeapYear(year) ? 29 : 28;
    default:
      return 31;
  }
}

int NextNthDayOfMonth(int year, int month, int ordinal, int dayKind) {
  const int length = MonthLength(year, month);
  const int firstWeekday = WeekdayIndex(year, month, 1);
  const int lastWeekday = WeekdayIndex(year, month, length);
  if (dayKind == kDayWeekday) return NthWeekday(firstWeekday, ordinal, length, lastWeekday);
  if (dayKind == kDayWeekendDay) return NthWeekendDay(firstWeekday, ordinal, length, lastWeekday);
  if (const int weekday = WeekdayOfBit(dayKind); weekday >= 0) {
    return NthOfOneWeekday(weekday, firstWeekday, ordinal, length);
  }
  // Any other kind counts plain calendar days, and an unknown ordinal means the first.
  switch (ordinal) {
    case kOrdinalSecond:
    case kOrdinalThird:
    case kOrdinalFourth:
      return ordinal;
    case kOrdinalLast:
      return length;
    default:
      return 1;
  }
}

namespace recurrence {

QDate Daily(const QDate& date, int days) { return date.addDays(days); }

// Takes only the lowest set day of the mask, Sunday being bit 0, and returns its bit, or 0 with
// the date untouched.
int Weekly(QDate& date, int weeks, int weekdayMask) {
  int lowest = -1;
  for (int index = 0; index < 7 && lowest < 0; ++index) {
    if (weekdayMask & (1 << index)) lowest = index;
  }
  if (lowest < 0) return 0;
  const int today = WeekdayIndex(date);
  if (weeks > 0) {
    const int toNextSunday = 7 - today;
    // Goes to the Sunday that starts the next week, then on: from a Wednesday, with 2 weeks and
    // Monday as the lowest day, it is 4 + 7 + 1 = 12 days.
    date = date.addDays(toNextSunday + (weeks - 1) * 7 + lowest);
    return 1 << lowest;
  }
  // With no weeks to add, the search stays in the current week: a day already past gives 0, today
  // itself the same date.
  if (lowest < today) return 0;
  date = date.addDays(lowest - today);
  return 1 << lowest;
}

// The wanted day comes from the caller, not from the date, so a short month leaves no trace: day
// 31 gives the end of February and then 31 March.
QDate Monthly(const QDate& date, int day, int months) {
  int year = date.year();
  int month = date.month();
  AdvanceMonths(year, month, months);
  return WithDay(year, month, day);
}

QDate MonthlyOnDayKind(const QDate& date, int ordinal, int dayKind, int months) {
  int year = date.year();
  int month = date.month();
  AdvanceMonths(year, month, months);
  return QDate(year, month, NextNthDayOfMonth(year, month, ordinal, dayKind));
}

QDate Yearly(const QDate& date, int day, int month, int years) {
  const int year = date.year() + years;
  return WithDay(year, std::clamp(month, 1, 12), day);
}

QDate YearlyOnDayKind(const QDate& date, int ordinal, int dayKind, int month, int years) {
  const int year = date.year() + years;
  const int inMonth = std::clamp(month, 1, 12);
  return QDate(year, inMonth, NextNthDayOfMonth(year, inMonth, ordinal, dayKind));
}

}  // namespace recurrence

namespace {

// Reads the stored date and time, moves the date by `step` and writes both back.
// Nothing is written when the date cannot be read or the step gives no date.
template <typename Step>
bool StepStoredDate(StoredDateTime& at, Step step) {
  SystemTime record;
  if (!StoredDateToDateTime(at.date.c_str(), at.time, &record)) return false;
  const QDate current(record.year, record.month, record.day);
  if (!current.isValid()) return false;
  const QDate next = step(current);
  if (!next.isValid()) return false;
  // Only the date moves; the time of day is carried over, and both stored fields are replaced
  // after the checks have passed.
  const SystemTime moved = SystemTimeOf(next, QTime(record.hour, record.minute, record.second));
  char16_t movedDate[16] = {};  // "a" and a year of up to five digits, month and day
  at.time = StoreDateAndTime(&moved, movedDate, int(std::size(movedDate)));
  at.date = movedDate;
  return true;
}

}  // namespace

// Returns 1 whether or not the stored date could be moved.
int NextDailyDate(StoredDateTime& at, int16_t days) {
  StepStoredDate(at, [&](const QDate& from) { return recurrence::Daily(from, days); });
  return 1;
}

int16_t NextWeeklyDate(StoredDateTime& at, int16_t weeks, int16_t weekdayMask) {
  int taken = 0;
  StepStoredDate(at, [&](const QDate& from) {
    QDate to = from;
    taken = recurrence::Weekly(to, weeks, weekdayMask);
    return taken ? to : QDate();
  });
  // When no day was taken, the mask is handed back as it came.
  return static_cast<int16_t>(taken ? taken : weekdayMask);
}

int NextMonthlyDate(StoredDateTime& at, int day, int months) {
  StepStoredDate(at, [&](const QDate& from) { return recurrence::Monthly(from, day, months); });
  return 1;
}

int NextMonthlyWeekdayDate(StoredDateTime& at, int ordinal, int dayKind, int months) {
  StepStoredDate(at, [&](const QDate& from) {
    return recurrence::MonthlyOnDayKind(from, ordinal, dayKind, months);
  });
  return 1;
}

int NextYearlyDate(StoredDateTime& at, int day, int month, int years) {
  StepStoredDate(at, [&](const QDate& from) { return recurrence::Yearly(from, day, month, years); });
  return 1;
}

int NextYearlyWeekdayDate(StoredDateTime& at, int ordinal, int dayKind, int month, int years) {
  StepStoredDate(at, [&](const QDate& from) {
    return recurrence::YearlyOnDayKind(from, ordinal, dayKind, month, years);
  });
  return 1;
}
