// The platform's date-and-time record of the stored-date conversions: calendar fields
// of a local date and time.
#pragma once

#include <QDateTime>

#include <cstdint>

struct SystemTime {
  uint16_t year = 0;
  uint16_t month = 0;      // 1 to 12
  uint16_t dayOfWeek = 0;  // 0 Sunday to 6 Saturday
  uint16_t day = 0;
  uint16_t hour = 0;
  uint16_t minute = 0;
  uint16_t second = 0;
  uint16_t milliseconds = 0;
};

// The record of a local date and time (an invalid time counts as midnight).
SystemTime SystemTimeOf(const QDate& date, const QTime& time = QTime(0, 0));
// The local date and time of a record; invalid when its date is not a calendar date.
QDateTime DateTimeOf(const SystemTime& record);
