// The reminders program's next wake-up: the hour of the setting on the local wall clock,
// today or on the next calendar day, in a zone with daylight saving.
#include "core/reminders/WakeupTime.h"

#include "support/InBerlin.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

using WakeupInBerlin = InBerlin;

QDateTime At(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
  return QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms));
}

TEST_F(WakeupInBerlin, NextWakeupIsTheLocalHourTodayOrOnTheNextDay) {
  struct Case {
    QDateTime now;
    int hour;
    QDateTime moment;
    qint64 waitMs;
  };
  const Case cases[] = {
      // Midnight is the one that ends today.
      {At(2024, 5, 6, 23, 30), 24, At(2024, 5, 7, 0, 0), 30 * 60 * 1000},
      {At(2024, 5, 6, 0, 10), 24, At(2024, 5, 7, 0, 0), (23 * 60 + 50) * 60 * 1000},
      // Exactly at the hour wakes now; a second later, tomorrow.
      {At(2024, 5, 6, 8, 0), 8, At(2024, 5, 6, 8, 0), 0},
      {At(2024, 5, 6, 8, 0, 1), 8, At(2024, 5, 7, 8, 0), 24 * 3600 * 1000 - 1000},
      // An hour that is not one of the choices means noon.
      {At(2024, 5, 6, 9, 0), 7, At(2024, 5, 6, 12, 0), 3 * 3600 * 1000},
      // Across the spring change the night is an hour shorter, across the autumn change
      // an hour longer: the wake-up stays at 08:00 on the wall clock.
      {At(2024, 3, 30, 9, 0), 8, At(2024, 3, 31, 8, 0), 22 * 3600 * 1000},
      {At(2024, 10, 26, 9, 0), 8, At(2024, 10, 27, 8, 0), 24 * 3600 * 1000},
  };
  for (const Case& c : cases) {
    const QDateTime moment = NextWakeup(c.now, c.hour);
    EXPECT_EQ(moment, c.moment) << c.now.toString().toStdString() << " hour " << c.hour;
    EXPECT_EQ(moment.time(), c.moment.time());
    EXPECT_EQ(c.now.msecsTo(moment), c.waitMs) << c.now.toString().toStdString() << " hour " << c.hour;
  }
}

TEST(WakeupHour, StoredSettingAndItsDefault) {
  EXPECT_EQ(ReadWakeupHour(), 12);
  WriteWakeupHour(20);
  EXPECT_EQ(ReadWakeupHour(), 20);
  for (int stored : {4, 8, 12, 16, 20, 24}) EXPECT_EQ(WakeupHourOf(stored), stored);
  for (int stored : {0, 7, 25, -4}) EXPECT_EQ(WakeupHourOf(stored), 12);
}

}  // namespace
