/*
 * Converts between Qt's dates and the flat record; a date that is not valid becomes an all-zero
 * record, and that record converts back to an invalid date-time.
 */
#include "core/dates/SystemTime.h"

SystemTime SystemTimeOf(const QDate& date, const QTime& time) {
  SystemTime record;
  if (!date.isValid()) return record;
  record.year = uint16_t(date.year());
  record.month = uint16_t(date.month());
  // Qt counts Monday as 1 and Sunday as 7, so the remainder makes Sunday 0.
  record.dayOfWeek = uint16_t(date.dayOfWeek() % 7);
  record.day = uint16_t(date.day());
  if (time.isValid()) {
    record.hour = uint16_t(time.hour());
    record.minute = uint16_t(time.minute());
    record.second = uint16_t(time.second());
    record.milliseconds = uint16_t(time.msec());
  }
  return record;
}

QDateTime DateTimeOf(const SystemTime& record) {
  const QDate date(record.year, record.month, record.day);
  if (!date.isValid()) return {};
  return QDateTime(date, QTime(record.hour, record.minute, record.second, record.milliseconds));
}
