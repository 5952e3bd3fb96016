// The reminders program's wake-up around changes of the clock: the next wake-up is a
// moment that exists when the clock skips the hour or passes it twice, the timer armed on
// it wakes once when the wall clock gets there, and a wait that ends before the wall
// clock's hour (the zone changed, the clock set back) waits again.
#include "core/dates/Clock.h"
#include "core/reminders/WakeupTime.h"
#include "reminders/WakeupTimer.h"

#include "support/DialogDriving.h"
#include "support/ScopedTimeZone.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr qint64 kHourMs = 3600 * 1000;

// The moment a zone's wall clock reads `date` `time` at `offsetHours` from UTC, as a
// local time of the process's zone.
QDateTime ReadingAt(const QDate& date, const QTime& time, int offsetHours) {
  return QDateTime::fromSecsSinceEpoch(QDateTime(date, time, Qt::UTC).toSecsSinceEpoch() - offsetHours * 3600);
}

class WakeupTimerTest : public testing::Test {
 protected:
  void TearDown() override { SetClockForTests(std::nullopt); }
};

TEST_F(WakeupTimerTest, NextWakeupAroundAClockChangeExistsAndTheTimerWakesOnceThere) {
  struct Case {
    const char* zone;
    QDate day;
    QTime time;
    int offsetHours;  // of the zone at `now`
    int hour;
    QDate wakeDay;
    QTime wakeTime;
    qint64 waitMs;
  };
  const QTime midnight(0, 0);
  const QTime one(1, 0);
  const QTime evening(20, 0);
  const Case cases[] = {
      // Zones whose clock skips midnight: the evening before, the wake-up at midnight is
      // the 01:00 the clock goes on from, four hours later.
      {"America/Havana", {2024, 3, 9}, evening, -5, 24, {2024, 3, 10}, one, 4 * kHourMs},
      {"America/Santiago", {2024, 9, 7}, evening, -4, 24, {2024, 9, 8}, one, 4 * kHourMs},
      {"Atlantic/Azores", {2024, 3, 30}, evening, -1, 24, {2024, 3, 31}, one, 4 * kHourMs},
      {"Asia/Beirut", {2024, 3, 30}, evening, 2, 24, {2024, 3, 31}, one, 4 * kHourMs},
      {"Africa/Cairo", {2024, 4, 25}, evening, 2, 24, {2024, 4, 26}, one, 4 * kHourMs},
      {"America/Asuncion", {2023, 9, 30}, evening, -4, 24, {2023, 10, 1}, one, 4 * kHourMs},
      {"America/Sao_Paulo", {2018, 11, 3}, evening, -3, 24, {2018, 11, 4}, one, 4 * kHourMs},
      // ... the whole day before, from its first minute.
      {"America/Havana", {2024, 3, 9}, QTime(0, 10), -5, 24, {2024, 3, 10}, one, (23 * 60 + 50) * 60 * 1000},
      // A zone whose clock skips 02:00: midnight comes as always, 04:00 an hour early.
      {"America/New_York", {2024, 3, 9}, evening, -5, 24, {2024, 3, 10}, midnight, 4 * kHourMs},
      {"America/New_York", {2024, 3, 9}, evening, -5, 4, {2024, 3, 10}, QTime(4, 0), 7 * kHourMs},
      // The clock set back over midnight: the first midnight wakes, the second does not.
      {"America/Havana", {2024, 11, 2}, evening, -4, 24, {2024, 11, 3}, midnight, 4 * kHourMs},
      {"America/Havana", {2024, 11, 3}, QTime(0, 0, 30), -4, 24, {2024, 11, 4}, midnight, 25 * kHourMs - 30 * 1000},
      {"Atlantic/Azores", {2024, 10, 26}, evening, 0, 24, {2024, 10, 27}, midnight, 4 * kHourMs},
      // Set back from midnight to 23:00: the night is an hour longer.
      {"Asia/Beirut", {2024, 10, 26}, evening, 3, 24, {2024, 10, 27}, midnight, 5 * kHourMs},
  };
  for (const Case& c : cases) {
    const ScopedTimeZone zone(QString::fromLatin1(c.zone));
    const QDateTime now = ReadingAt(c.day, c.time, c.offsetHours);
    const std::string label = std::string(c.zone) + " " + now.toString(Qt::ISODate).toStdString() + " hour " +
                              std::to_string(c.hour);
    ASSERT_EQ(now.time(), c.time) << label;

    const QDateTime moment = NextWakeup(now, c.hour);
    ASSERT_TRUE(moment.isValid()) << label;
    EXPECT_EQ(moment.date(), c.wakeDay) << label;
    EXPECT_EQ(moment.time(), c.wakeTime) << label;
    EXPECT_EQ(now.msecsTo(moment), c.waitMs) << label;

    SetClockForTests(now);
    WakeupTimer timer;
    QSignalSpy woke(&timer, &WakeupTimer::wakeUp);
    timer.start(moment);
    Settle();
    EXPECT_TRUE(timer.armed()) << label;
    EXPECT_EQ(woke.count(), 0) << label;
    SetClockForTests(moment.addSecs(-1));
    timer.checkClock();
    EXPECT_EQ(woke.count(), 0) << label;
    SetClockForTests(moment);
    timer.checkClock();
    timer.checkClock();
    Settle();
    EXPECT_EQ(woke.count(), 1) << label;
    EXPECT_FALSE(timer.armed()) << label;
  }
}

TEST_F(WakeupTimerTest, AMomentThatDoesNotExistIsNotArmed) {
  const ScopedTimeZone havana(QStringLiteral("America/Havana"));
  SetClockForTests(QDateTime(QDate(2024, 3, 9), QTime(20, 0)));
  const QDateTime skipped(QDate(2024, 3, 10), QTime(0, 0));
  ASSERT_FALSE(skipped.isValid());
  WakeupTimer timer;
  QSignalSpy woke(&timer, &WakeupTimer::wakeUp);
  // Armed before, the wake-up for a moment that does not exist leaves it unarmed too.
  timer.start(QDateTime(QDate(2024, 3, 10), QTime(4, 0)));
  timer.start(skipped);
  EXPECT_FALSE(timer.armed());
  Settle();
  timer.checkClock();
  SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(5, 0)));
  timer.checkClock();
  Settle();
  EXPECT_EQ(woke.count(), 0);
}

// The wait ends when the wall clock has not reached the hour yet: the timer waits again,
// and wakes when the clock shows the hour.
TEST_F(WakeupTimerTest, AWaitThatEndsBeforeTheWallClocksHourWaitsAgain) {
  struct Case {
    const char* label;
    const char* zoneAfter;
    QTime clockAfter;  // when the wait ends, on the wall clock of zoneAfter
  };
  const Case cases[] = {
      // Moved from Sydney to London: noon in Sydney is 03:00 in London.
      {"zone changed", "Europe/London", QTime(3, 0)},
      {"clock set back", "Australia/Sydney", QTime(9, 0)},
  };
  const QDate day(2024, 5, 6);
  const QTime noon(12, 0);
  for (const Case& c : cases) {
    const ScopedTimeZone sydney(QStringLiteral("Australia/Sydney"));
    SetClockForTests(QDateTime(day, QTime(11, 59, 59, 800)));
    WakeupTimer timer;
    QSignalSpy woke(&timer, &WakeupTimer::wakeUp);
    timer.start(NextWakeup(ClockNow(), 12));
    ASSERT_TRUE(timer.armed()) << c.label;

    const ScopedTimeZone after(QString::fromLatin1(c.zoneAfter));
    SetClockForTests(QDateTime(day, c.clockAfter));
    // The wait of 200 ms ends: the timer wakes, or waits again for the hours left.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return woke.count() > 0 || timer.momentTimer().remainingTime() > kHourMs; }, 60000))
        << c.label;
    EXPECT_EQ(woke.count(), 0) << c.label;
    EXPECT_TRUE(timer.armed()) << c.label;

    SetClockForTests(QDateTime(day, QTime(11, 59, 59)));
    timer.checkClock();
    EXPECT_EQ(woke.count(), 0) << c.label;
    SetClockForTests(QDateTime(day, noon));
    timer.checkClock();
    EXPECT_EQ(woke.count(), 1) << c.label;
  }
}

}  // namespace
