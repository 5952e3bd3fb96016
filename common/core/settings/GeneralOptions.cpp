/*
 * Moves the general options between a GeneralOptions value and the settings store, where numbers
 * lie under one subkey and folders under another. Loading fills in defaults for what is missing,
 * and saving groups its writes in a batch. The single getters keep no copy: they read the store at
 * each call, so they follow a save without being told.
 */
#include "core/settings/GeneralOptions.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"

namespace {

// Indexed by ReminderKind, so the order must follow that enum; otherwise stored periods would be
// read for the wrong kind.
constexpr const char16_t* kReminderValues[kReminderKinds] = {u"ReminderGeneral", u"ReminderBrxRem", u"ReminderAnimal",
                                                             u"ReminderMinEx", u"ReminderEvtNpp"};

// The result of the read is ignored, as the value already holds the default in case nothing is
// read.
uint32_t ReadDword(const char16_t* valueName, uint32_t defaultValue) {
  uint32_t value = defaultValue;
  ReadRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, valueName);
  return value;
}

bool WriteDword(const char16_t* valueName, uint32_t value) {
  return WriteRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, valueName) == ERROR_SUCCESS;
}

bool WriteLocation(const char16_t* valueName, const QString& path) {
  return WriteRegistryString(nullptr, ProductKeyPath, valueName, kLocationsSubKey,
                             reinterpret_cast<const char16_t*>(path.utf16())) == ERROR_SUCCESS;
}

}  // namespace

constexpr char16_t kGroupingMilkValue[] = u"GroupingMilk";
constexpr char16_t kGroupingEggsValue[] = u"GroupingEggs";

// The last decimal digit is the unit: 21 is count 2, unit 1, that is 2 weeks.
PreNotify UnpackPreNotify(uint32_t value) { return {value / 10, value % 10}; }
// The unit must stay below 10 or it carries into the count: count 2 with unit 11 packs to 31,
// which unpacks as 3 weeks.
uint32_t PackPreNotify(const PreNotify& period) { return period.count * 10 + period.unit; }

const char16_t* ReminderValueName(int kind) {
  return kind >= 0 && kind < kReminderKinds ? kReminderValues[kind] : u"";
}

GeneralOptions LoadGeneralOptions() {
  GeneralOptions options;
  // Only this bit is tested. With it clear the stored day count is not even read, and the defaults
  // of GeneralOptions stand.
  if (ReadDword(u"UpdateDefaults", 0) & kUpdateCheckAtStart) {
    options.checkForUpdates = true;
    const uint32_t days = ReadDword(u"UpdateEveryDays", kMaxUpdateEveryDays);
    options.updateEveryDays = days == 0 || days > kMaxUpdateEveryDays ? kMaxUpdateEveryDays : days;
  }
  options.locationTracking = ReadDword(u"LocationTracking", 1) != 0;
  options.backups = LocationSetting(u"Backups");
  options.exports = LocationSetting(u"Exports");
  for (int kind = 0; kind < kReminderKinds; ++kind) {
    // The default period is packed (2 weeks, so 21) to pass through the same unpacking as a stored
    // one.
    const uint32_t missing = PackPreNotify(PreNotify{});
    options.reminders[size_t(kind)] = UnpackPreNotify(ReadDword(kReminderValues[kind], missing));
  }
  options.groupingMilk = ReadDword(kGroupingMilkValue, 0);
  options.groupingEggs = ReadDword(kGroupingEggsValue, 0);
  return options;
}

// The batch's End stands first in the final condition, so it is called even when an earlier write
// has failed.
bool SaveGeneralOptions(const GeneralOptions& options) {
  // One durable write of the settings file for all of them.
  RegistryWriteBatch batch;
  // With the update check off, the day count is stored as 30 whatever the options hold, so an
  // earlier interval is not kept.
  bool written = WriteDword(u"LocationTracking", options.locationTracking ? 1 : 0) &&
                 WriteDword(u"UpdateDefaults", options.checkForUpdates ? kUpdateCheckAtStart : 0) &&
                 WriteDword(u"UpdateEveryDays", options.checkForUpdates ? options.updateEveryDays : kMaxUpdateEveryDays) &&
                 WriteLocation(u"Backups", options.backups) && WriteLocation(u"Exports", options.exports);
  // This order differs from the enum's, but name and period are both picked by kind, so they still
  // belong together.
  for (int kind : {kReminderGeneral, kReminderAnimal, kReminderBreeding, kReminderNextProcedure, kReminderMedInventory})
    written = written && WriteDword(kReminderValues[kind], PackPreNotify(options.reminders[size_t(kind)]));
  written = written && WriteDword(kGroupingMilkValue, options.groupingMilk) &&
            WriteDword(kGroupingEggsValue, options.groupingEggs);
  // The values reach the disk only as the batch ends: a failure there is a failed save.
  return batch.End() == ERROR_SUCCESS && written;
}

bool SaveBackupsFolder(const QString& folder) { return WriteLocation(u"Backups", folder); }
bool SaveExportsFolder(const QString& folder) { return WriteLocation(u"Exports", folder); }

// The default of 1 and the test for non-zero must agree with LoadGeneralOptions, or the dialog and
// the record checks would differ.
int GetLocationTracking() { return ReadDword(u"LocationTracking", 1) != 0 ? 1 : 0; }
int GetMilkGrouping() { return static_cast<int>(ReadDword(kGroupingMilkValue, 0)); }
int GetEggGrouping() { return static_cast<int>(ReadDword(kGroupingEggsValue, 0)); }

// The name is appended without a separator, so the application folder's path has to end with one.
QString DefaultBackupsFolder() { return ApplicationFolderPath() + QStringLiteral("Backups"); }
QString DefaultExportsFolder() { return ApplicationFolderPath() + QStringLiteral("Exports"); }
