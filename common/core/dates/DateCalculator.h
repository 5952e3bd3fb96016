// The counting behind the calendar and the date calculator: moving a date by years,
// months and days, expressing the distance between two dates in years, months and
// days, the date a date control is given, and the date a field's stored date opens on.
//
// Dates before 14 September 1752 (the first day of the Gregorian calendar in the
// English-speaking world) are out of range for the date controls.
#pragma once

#include "core/dates/SystemTime.h"

#include <QDate>

// The first date a calculation may reach, and the first date a control shows.
inline constexpr int kFirstCalculatedYear = 1752, kFirstCalculatedMonth = 9, kFirstCalculatedDay = 14;
QDate FirstCalculatedDate();
QDate FirstShownDate();  // 1 October 1752

// Moves `date` by the years, then the months, then the days, forward when `add` is
// non-zero, else back; a count of 0 or less is no step. After each step a day that does
// not exist in its month is lowered to the month's last day (31 January + 1 month gives
// 28 or 29 February). Returns 1 with the date changed; 0 (date unchanged) when a step
// reaches before 14 September 1752.
int AddToDate(SystemTime* date, int years, int months, int days, int add);

// The distance between two dates as the calculator shows it: years, months and days
// such that the earlier date plus them gives the later one; only days when no such
// split is found.
struct DateDistance {
  int years = 0;
  int months = 0;
  int days = 0;
};
DateDistance DateDifference(const QDate& first, const QDate& second);

// The date a month calendar or date picker is set to for a date record: invalid (leave
// the control as it is) when year, month and day are all zero; otherwise a missing
// month becomes July, a missing day the 1st, a missing year this year unless month and
// day lie after today (then last year); a day past the month's end its last day; a date
// before 1 October 1752 that date.
QDate PickerDate(const SystemTime& date, const QDate& today);

// The date a Calendar or Calculator button opens on for a field's stored date: the
// stored first date (month and day 1 when unknown) at midnight when the text is a dated
// form with a year; else, for the calendar, all zeros when the dated form has no year
// (the calendar then shows its own default); else today at the current time.
// *fromField (when given) becomes true when the date came from the stored date.
enum class DateLauncher { Calendar, Calculator };
SystemTime StartDateOfField(const char16_t* storedDate, DateLauncher launcher, bool* fromField = nullptr);
