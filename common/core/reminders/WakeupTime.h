// The reminders program's wake-up hour: the setting, and the moment it next falls on.
#pragma once

#include <QDateTime>

#include <cstdint>

// The hours a user can choose; 24 is midnight.
inline constexpr int kWakeupHours[] = {4, 8, 12, 16, 20, 24};
inline constexpr int kDefaultWakeupHour = 12;

// The hour a stored value stands for: one of kWakeupHours, any other value noon.
int WakeupHourOf(int stored);
// `WakeupReminder` under Options\Defaults as stored (12 when missing).
int ReadWakeupHour();
// The write's status.
int32_t WriteWakeupHour(int hour);

// The next moment the local wall clock shows `hour` (WakeupHourOf), at or after `now`:
// today when that is not past yet, else the next calendar day at the same local hour,
// so a change to or from daylight-saving time moves it by no hour. Hour 24 is the
// midnight that ends today. An hour the clock passes twice is the first time it shows
// it; an hour it skips is the moment the clock goes on from (01:00 where midnight is
// skipped). Always a valid moment.
QDateTime NextWakeup(const QDateTime& now, int hour);
