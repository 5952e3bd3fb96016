#include "core/reminders/WakeupTime.h"

#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr char16_t kDefaultsSubKey[] = u"Options\\Defaults";
constexpr char16_t kWakeupValue[] = u"WakeupReminder";

constexpr qint64 kDaySeconds = 24 * 3600;

int OffsetAt(qint64 secondsSinceEpoch) {
  return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch).offsetFromUtc();
}

// The first moment the local wall clock reads `date` `time`. A reading the clock passes
// twice (when it is set back) is the earlier of the two; a reading it skips (when it is
// set forward over it) is the moment it goes on from after the skip. Worked out from the
// offsets from UTC around the reading, because a local QDateTime in a skip is invalid and
// one in a repeated hour may be either. The result carries its offset, so that it names
// one moment.
QDateTime FirstMomentReading(const QDate& date, const QTime& time) {
  const qint64 reading = QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
  // The offsets a day either side: at most one change of the clock lies between them.
  const int before = OffsetAt(reading - kDaySeconds);
  const int after = OffsetAt(reading + kDaySeconds);
  std::optional<qint64> first;
  for (const int offset : {before, after}) {
    const qint64 moment = reading - offset;
    if (OffsetAt(moment) == offset && (!first || moment < *first)) first = moment;
  }
  if (!first) {
    // Skipped: the clock read `before` until the change and `after` from it on. The
    // reading under the new offset lies before the change, under the old one after it.
    qint64 old = reading - after;
    qint64 changed = reading - before;
    while (changed - old > 1) {
      const qint64 middle = old + (changed - old) / 2;
      (OffsetAt(middle) == before ? old : changed) = middle;
    }
    first = changed;
  }
  return QDateTime::fromSecsSinceEpoch(*first);
}

}  // namespace

int WakeupHourOf(int stored) {
  return std::find(std::begin(kWakeupHours), std::end(kWakeupHours), stored) != std::end(kWakeupHours)
             ? stored
             : kDefaultWakeupHour;
}

int ReadWakeupHour() {
  int32_t hour = kDefaultWakeupHour;
  ReadRegistryDword(0, ProductKeyPath, &hour, kDefaultsSubKey, kWakeupValue);
  return hour;
}

int32_t WriteWakeupHour(int hour) {
  const int32_t value = hour;
  return WriteRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, kWakeupValue);
}

QDateTime NextWakeup(const QDateTime& now, int hour) {
  const int wanted = WakeupHourOf(hour);
  const QTime time(wanted == 24 ? 0 : wanted, 0);
  QDateTime moment = FirstMomentReading(now.date(), time);
  if (now.msecsTo(moment) < 0) moment = FirstMomentReading(now.date().addDays(1), time);
  return moment;
}
