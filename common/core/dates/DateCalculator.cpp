/*
 * Moves a date by years, months and days, measures the distance between two dates in the same
 * units, and picks the date a control opens on. The distance is found by trial: guessed counts are
 * run through AddToDate and corrected until the later date is hit, so a change to AddToDate's
 * steps changes the distances too. Intermediate dates are plain numbers, because a step may land
 * on 31 February, which QDate cannot hold.
 */
#include "core/dates/DateCalculator.h"

#include "core/dates/Clock.h"
#include "core/dates/StoredDate.h"

#include <tuple>

namespace {

struct Ymd {
  int year;
  int month;
  int day;
};

bool BeforeFirstCalculated(const Ymd& date) {
  return std::tie(date.year, date.month, date.day) <
         std::tie(kFirstCalculatedYear, kFirstCalculatedMonth, kFirstCalculatedDay);
}

// A step's result must be in range and a real date; a day past the month's end is
// lowered as far as the 28th.
bool Settle(Ymd& date) {
  // Stored dates hold four digits of year.
  if (BeforeFirstCalculated(date) || date.year > 9999) return false;
  while (!QDate::isValid(date.year, date.month, date.day) && date.day >= 29) --date.day;
  // Only the day is repaired; a month of 0 or 13 still fails here.
  return QDate::isValid(date.year, date.month, date.day);
}

bool After(const Ymd& date, const QDate& other) {
  return std::tie(date.year, date.month, date.day) > std::make_tuple(other.year(), other.month(), other.day());
}

}  // namespace

QDate FirstCalculatedDate() { return {kFirstCalculatedYear, kFirstCalculatedMonth, kFirstCalculatedDay}; }
// Lies 17 days after the first calculated date, so a calculation may yield 20 September 1752,
// which PickerDate raises to 1 October.
QDate FirstShownDate() { return {1752, 10, 1}; }

int AddToDate(SystemTime* date, int years, int months, int days, int add) {
  if (!date) return 0;
  const int sign = add ? 1 : -1;
  Ymd moved{date->year, date->month, date->day};
  if (years > 0) {
    moved.year += sign * years;
    if (!Settle(moved)) return 0;
  }
  if (months > 0) {
    moved.year += sign * (months / 12);
    // Back 14 months from February 2024: one year off gives 2023, two months off gives month 0,
    // which becomes December 2022.
    moved.month += sign * (months % 12);
    if (moved.month > 12) {
      moved.month -= 12;
      ++moved.year;
    } else if (moved.month < 1) {
      moved.month += 12;
      --moved.year;
    }
    // Settled before the days are added, as those need a real date to start from: 31 January 2023
    // plus one month and one day goes through 28 February to 1 March.
    if (!Settle(moved)) return 0;
  }
  if (days > 0) {
    const QDate start(moved.year, moved.month, moved.day);
    if (!start.isValid()) return 0;
    const QDate shifted = start.addDays(qint64(sign) * days);
    moved = {shifted.year(), shifted.month(), shifted.day()};
    if (!Settle(moved)) return 0;
  }
  // A start that was never a real date cannot be shown either.
  if (!QDate::isValid(moved.year, moved.month, moved.day)) return 0;
  const SystemTime result = SystemTimeOf(QDate(moved.year, moved.month, moved.day),
                                         QTime(date->hour, date->minute, date->second, date->milliseconds));
  *date = result;
  return 1;
}

DateDistance DateDifference(const QDate& first, const QDate& second) {
  const QDate start = first <= second ? first : second;
  const QDate later = first <= second ? second : first;
  const int total = int(start.daysTo(later));
  const DateDistance daysOnly{0, 0, total};
  DateDistance split = daysOnly;
  if (total > 30) {
    // The first guess takes months of 30 days: 1 January to 15 February 2023 is 45 days, guessed
    // as 1 month 15 days. That reaches 16 February, so one day is taken off and 1 month 14 days is
    // returned.
    split.months = total / 30;
    split.days = total % 30;
    if (split.months > 12) {
      split.years = split.months / 12;
      split.months %= 12;
    }
  }
  const SystemTime origin = SystemTimeOf(start);
  // The limit ends a search that does not hit the later date; the plain day count is returned
  // then.
  for (int step = 0; step < 1000; ++step) {
    SystemTime reached = origin;
    if (!AddToDate(&reached, split.years, split.months, split.days, 1)) return daysOnly;
    const Ymd date{reached.year, reached.month, reached.day};
    if (QDate(date.year, date.month, date.day) == later) return split;
    if (After(date, later)) {
      const int excess = date.year - later.year();
      if (excess > 2) split.years -= excess - 1;
      if (split.days > 0) {
        --split.days;
      } else if (split.months > 0) {
        split.days = 30;
        --split.months;
      } else if (split.years > 0) {
        split.months = 11;
        --split.years;
      }
    } else if (++split.days > 31) {
      split.days = 31;
      if (++split.months > 11) {
        split.months = 11;
        ++split.years;
      }
    }
  }
  return daysOnly;
}

QDate PickerDate(const SystemTime& date, const QDate& today) {
  if (date.year == 0 && date.month == 0 && date.day == 0) return {};
  const int month = date.month ? date.month : 7;
  const int day = date.day ? date.day : 1;
  int year = date.year;
  if (year == 0) {
    // With today at 10 March 2024, a record holding only the month July opens on 1 July 2023.
    const bool ahead = std::make_tuple(month, day) > std::make_tuple(today.month(), today.day());
    year = ahead ? today.year() - 1 : today.year();
  }
  Ymd shown{year, month, day};
  while (!QDate::isValid(shown.year, shown.month, shown.day) && shown.day > 28) --shown.day;
  const QDate result(shown.year, shown.month, shown.day);
  if (!result.isValid()) return {};
  if (result < FirstShownDate()) return FirstShownDate();
  return result;
}

SystemTime StartDateOfField(const char16_t* storedDate, DateLauncher launcher, bool* fromField) {
  if (fromField) *fromField = false;
  SystemTime stored;
  if (StoredDateToDateTime(storedDate, 0, &stored)) {
    if (stored.year != 0) {
      if (fromField) *fromField = true;
      return stored;
    }
    if (launcher == DateLauncher::Calendar) return SystemTime{};
  }
  const QDateTime now = ClockNow();
  // Built from hour, minute and second alone, which drops the clock's milliseconds.
  return SystemTimeOf(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}
