#include "core/reminders/WakeupTime.h"

#include "core/settings/SettingsStore.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char16_t kDefaultsSubKey[] = u"Options\\Defaults";
constexpr char16_t kWakeupValue[] = u"WakeupReminder";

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

void WriteWakeupHour(int hour) {
  const int32_t value = hour;
  WriteRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, kWakeupValue);
}

QDateTime NextWakeup(const QDateTime& now, int hour) {
  const int wanted = WakeupHourOf(hour);
  const QTime time(wanted == 24 ? 0 : wanted, 0);
  QDateTime moment(now.date(), time);
  if (now > moment) moment = QDateTime(now.date().addDays(1), time);
  return moment;
}
