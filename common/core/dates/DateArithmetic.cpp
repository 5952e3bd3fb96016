#include "core/dates/DateArithmetic.h"

#include "core/dates/Clock.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextUtil.h"

#include "Utf16.h"

#include <algorithm>
#include <optional>
#include <string>

GestationTriple GestationTriple::Unpack(int32_t packed) {
  return {packed / 1000000, packed / 1000 % 1000, packed % 1000};
}

bool GestationTriple::fits() const {
  const auto inRange = [](int days) { return days >= 0 && days <= kMaxPackedDays; };
  return inRange(minimum) && inRange(average) && inRange(maximum);
}

int32_t GestationTriple::pack() const {
  const auto part = [](int days) { return std::clamp(days, 0, kMaxPackedDays); };
  return part(minimum) * 1000000 + part(average) * 1000 + part(maximum);
}

namespace {

void TrimBlanks(char16_t* text) {
  if (text) TrimText(u'B', text);
}

// The number of `count` digits at `from`, 0 when the text ends first or a character is
// not a digit.
int DigitsAt(const char16_t* text, size_t from, size_t count) {
  const size_t length = utf16::Length(text);
  int value = 0;
  for (size_t i = from; i < from + count; ++i) {
    if (i >= length || text[i] < u'0' || text[i] > u'9') return 0;
    value = value * 10 + (text[i] - u'0');
  }
  return value;
}

struct DateFields {
  int year = 0;
  int month = 0;
  int day = 0;
  int number() const { return year * 10000 + month * 100 + day; }
};

// The first date of a stored date: characters 2-9 as year, month and day.
DateFields FirstDateOf(const char16_t* storedDate) {
  return {DigitsAt(storedDate, 1, 4), DigitsAt(storedDate, 5, 2), DigitsAt(storedDate, 7, 2)};
}

// The first date of a stored date as a calendar date; invalid when it is not a whole
// real date.
QDate CalendarDateOf(const char16_t* storedDate) {
  const DateFields fields = FirstDateOf(storedDate);
  if (fields.year == 0) return {};
  return QDate(fields.year, fields.month, fields.day);
}

// The clock time of a stored time (midnight when it is no valid time).
QTime ClockTimeOf(int32_t storedTime) {
  const QTime time(StoredTimeHour24(storedTime), storedTime / 1000 % 100, storedTime / 10 % 100);
  return time.isValid() ? time : QTime(0, 0);
}

// A date and clock time as they read, kept in a zone without daylight saving so that
// no time is moved out of a gap in the local zone (02:30 on a spring-forward night).
QDateTime WallClock(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC); }

std::optional<QDateTime> StartOf(const char16_t* storedDate, int32_t storedTime) {
  const QDate date = CalendarDateOf(storedDate);
  if (!date.isValid()) return std::nullopt;
  return WallClock(date, ClockTimeOf(storedTime));
}

bool IsGiven(const char16_t* text) { return text && text[0]; }

}  // namespace

int RoundedDaysBetween(const QDateTime& start, const QDateTime& end) {
  // Local wall-clock arithmetic: whole calendar days of 86400 seconds plus the
  // difference of the clock times, never the zone's offsets.
  const int64_t seconds = start.date().daysTo(end.date()) * int64_t(86400) +
                          start.time().secsTo(end.time());
  const int64_t hours = seconds / 3600;
  const int64_t shifted = hours + 12;
  // Floor division, so that an end less than half a day before the start still
  // counts 0 and one further back counts -1.
  const int64_t days = shifted >= 0 ? shifted / 24 : -((-shifted + 23) / 24);
  return static_cast<int>(days);
}

GestationTriple CountDaysBetween(char16_t* startDate, int32_t startTime, char16_t* secondStartDate,
                                 int32_t secondStartTime, char16_t* singleStartDate, int32_t singleStartTime,
                                 char16_t* endDate, int32_t endTime, int endRequired) {
  TrimBlanks(startDate);
  TrimBlanks(secondStartDate);
  TrimBlanks(singleStartDate);
  TrimBlanks(endDate);
  if (endRequired && !IsGiven(endDate)) return {};

  const bool single = IsGiven(singleStartDate);
  std::optional<QDateTime> first;
  std::optional<QDateTime> second;
  if (single) {
    first = second = StartOf(singleStartDate, singleStartTime);
  } else {
    first = StartOf(startDate, startTime);
    second = IsGiven(secondStartDate) ? StartOf(secondStartDate, secondStartTime) : first;
  }
  if (!first) first = second;
  if (!second) second = first;
  if (!first) return {};

  QDateTime end;
  if (utf16::Length(endDate) > 8) {
    const QDate date = CalendarDateOf(endDate);
    if (!date.isValid()) return {};
    end = WallClock(date, ClockTimeOf(endTime));
  } else {
    const QDateTime now = ClockNow();
    end = WallClock(now.date(), now.time());
  }

  // An end before a start counts no days from that start.
  const int fromFirst = std::max(0, RoundedDaysBetween(*first, end));
  const int fromSecond = std::max(0, RoundedDaysBetween(*second, end));
  GestationTriple days;
  if (fromFirst != fromSecond) {
    days.minimum = fromSecond;
    days.maximum = fromFirst;
    days.average = (days.minimum + days.maximum) / 2;
  } else if (single) {
    days.average = fromFirst;
  } else if (IsGiven(startDate)) {
    days.maximum = fromFirst;
  } else {
    days.minimum = fromFirst;
  }
  return days;
}

int32_t CountDaysSince(char16_t* startDate, int32_t startTime, char16_t* secondStartDate, int32_t secondStartTime,
                       char16_t* singleStartDate, int32_t singleStartTime, char16_t* endDate, int32_t endTime,
                       int endRequired) {
  return CountDaysBetween(startDate, startTime, secondStartDate, secondStartTime, singleStartDate, singleStartTime,
                          endDate, endTime, endRequired)
      .pack();
}

int AddDayRangeToDate(const char16_t* startDate, const char16_t* endDate, int32_t range, int16_t daysBack,
                      char16_t* storedDate, int capacity) {
  const GestationTriple days = GestationTriple::Unpack(range);
  const QDate start = CalendarDateOf(startDate);
  if (!start.isValid()) {
    CopyText(u"", storedDate, capacity, 0);
    return 1;
  }
  QDate end = IsGiven(endDate) ? CalendarDateOf(endDate) : QDate();
  if (!end.isValid()) end = start;

  QDate first = start.addDays(days.minimum ? days.minimum : days.average);
  QDate second = end.addDays(days.maximum ? days.maximum : days.average);
  first = first.addDays(-daysBack);
  second = second.addDays(-daysBack);
  // A stored date has four digits of year: an estimate beyond them is no estimate.
  const auto storable = [](const QDate& date) { return date.isValid() && date.year() >= 1 && date.year() <= 9999; };
  if (!storable(first) || !storable(second)) {
    CopyText(u"", storedDate, capacity, 0);
    return 1;
  }

  const auto digits = [](const QDate& date) {
    return date.toString(u"yyyyMMdd").toStdU16String();
  };
  const std::u16string text = first == second ? u"a" + digits(first) : u"e" + digits(first) + digits(second);
  CopyText(text.c_str(), storedDate, capacity, 0);
  return 1;
}

int MatchDatePeriod(int grouping, const char16_t* groupFirstDate, const char16_t* groupLastDate,
                    const char16_t* date, int* position) {
  const DateFields first = FirstDateOf(groupFirstDate);
  const DateFields last = FirstDateOf(groupLastDate);
  const DateFields tested = FirstDateOf(date);
  bool belongs = true;
  switch (grouping) {
    case kGroupSameYear:
      belongs = tested.year == first.year;
      break;
    case kGroupSameQuarter:
      belongs = tested.year == first.year && (tested.month - 1) / 3 == (first.month - 1) / 3;
      break;
    case kGroupSameMonth:
      belongs = tested.year == first.year && tested.month == first.month;
      break;
    case kGroupNever:
      belongs = false;
      break;
    default:
      break;
  }
  if (belongs && position) {
    *position = tested.number() < first.number() ? -1 : tested.number() > last.number() ? 1 : 0;
  }
  return belongs ? 1 : 0;
}
