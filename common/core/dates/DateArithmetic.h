// Day counts, day ranges and period grouping on stored dates.
//
// All arithmetic is on local calendar dates and clock times: a day is always 24 hours,
// so a daylight-saving change never shifts a count or an estimate.
#pragma once

#include <QDate>
#include <QDateTime>

#include <cstdint>

// A range of days packed into one integer, as the species, breed, animal and breeding
// result columns store gestation, heat and incubation periods:
// minimum * 1,000,000 + average * 1,000 + maximum, each part 0 to 999 days.
inline constexpr int kMaxPackedDays = 999;
struct GestationTriple {
  int minimum = 0;
  int average = 0;
  int maximum = 0;

  static GestationTriple Unpack(int32_t packed);
  // Every part 0 to kMaxPackedDays, so that pack() keeps it as it is.
  bool fits() const;
  // A part outside 0 to kMaxPackedDays is packed as the nearer end of that range: a
  // part never spills into its neighbour, and the packed value never overflows. Check
  // fits() first where a cut value must be refused or told.
  int32_t pack() const;
  bool operator==(const GestationTriple&) const = default;
};

// The grouping argument of MatchDatePeriod.
enum PeriodGrouping : int {
  kGroupSameYear = 1,
  kGroupSameQuarter = 2,
  kGroupSameMonth = 3,
  kGroupNever = 4,  // any other value always matches
};

// Whole days from `start` to `end`, counted on their dates and clock times as they read
// (whatever their zones): the difference cut to whole hours, plus 12 hours, divided by
// 24 (nearest day, half a day rounding up). Negative when the end lies before the start.
int RoundedDaysBetween(const QDateTime& start, const QDateTime& end);

// The days from one or two possible starts to the end, unpacked (parts may pass
// kMaxPackedDays), by the rules of CountDaysSince below.
GestationTriple CountDaysBetween(char16_t* startDate, int32_t startTime, char16_t* secondStartDate,
                                 int32_t secondStartTime, char16_t* singleStartDate, int32_t singleStartTime,
                                 char16_t* endDate, int32_t endTime, int endRequired);
// The days from one or two possible starts to the end, as a packed GestationTriple
// (a part beyond kMaxPackedDays packed as kMaxPackedDays). Each start and the end are a stored date (its first date is used) and a stored time.
// `singleStartDate`, when given, replaces both starts. The end is "now" when its text
// holds no date; with `endRequired` an empty end gives 0. The four date texts are
// trimmed of blanks in place; null pointers count as empty. An end before a start
// counts 0 days from that start, so the result is never negative; 0 also when no start
// is a valid date.
int32_t CountDaysSince(char16_t* startDate, int32_t startTime, char16_t* secondStartDate,
                       int32_t secondStartTime, char16_t* singleStartDate, int32_t singleStartTime,
                       char16_t* endDate, int32_t endTime, int endRequired);

// The stored date that results from adding the day range `range` (a GestationTriple)
// to a date, or to the range startDate..endDate, moved back by `daysBack` days:
// "a" + one date when both ends fall on the same day, else "e" + first + second date.
// The output is cut to `capacity` characters. A start that is not a valid date, or an
// end beyond the four-digit years a stored date holds, gives an empty text. Returns 1.
int AddDayRangeToDate(const char16_t* startDate, const char16_t* endDate, int32_t range, int16_t daysBack,
                      char16_t* storedDate, int capacity);

// 1 when `date` belongs to the group that spans groupFirstDate..groupLastDate by the
// grouping (year, quarter or month of the group's first date). When it belongs,
// *position is -1 (before the group's first date), 1 (after its last date) or 0.
int MatchDatePeriod(int grouping, const char16_t* groupFirstDate, const char16_t* groupLastDate,
                    const char16_t* date, int* position);
