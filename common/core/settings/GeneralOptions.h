// The per-user options that are tied to no farm: the pre-notify period of each kind of
// automatic reminder, how milking and egg rows are grouped in the details list, the
// program-update check, whether a location is required, and the folders of backups and
// exports.
#pragma once

#include "core/prompts/PromptSettings.h"

#include <QString>

#include <array>
#include <cstdint>

// A pre-notify period: count x 10 + unit in the settings; missing means 2 weeks.
enum PreNotifyUnit : int { kPreNotifyDays = 0, kPreNotifyWeeks = 1, kPreNotifyMonths = 2, kPreNotifyYears = 3 };
struct PreNotify {
  uint32_t count = 2;
  uint32_t unit = kPreNotifyWeeks;
  bool operator==(const PreNotify&) const = default;
};
PreNotify UnpackPreNotify(uint32_t value);
uint32_t PackPreNotify(const PreNotify& period);

// The five kinds of automatic reminders, in the order the dialog shows them.
enum ReminderKind : int {
  kReminderGeneral = 0,
  kReminderBreeding = 1,
  kReminderAnimal = 2,
  kReminderMedInventory = 3,
  kReminderNextProcedure = 4,
};
inline constexpr int kReminderKinds = 5;
// The settings value of each kind ("ReminderGeneral" ...).
const char16_t* ReminderValueName(int kind);

// Grouping of detail rows: 0 All, 1 Yearly, 2 Quarterly, 3 Monthly.
inline constexpr uint32_t kUpdateCheckAtStart = 0x1;
inline constexpr uint32_t kMaxUpdateEveryDays = 30;

struct GeneralOptions {
  std::array<PreNotify, kReminderKinds> reminders{};
  uint32_t groupingMilk = 0;
  uint32_t groupingEggs = 0;
  bool checkForUpdates = false;
  uint32_t updateEveryDays = kMaxUpdateEveryDays;  // 1 to 30
  bool locationTracking = true;
  QString backups;  // empty: the application folder's "Backups"
  QString exports;  // empty: the application folder's "Exports"
};

// The stored options with their defaults for missing values; a day count of 0 or above
// 30 shows as 30.
GeneralOptions LoadGeneralOptions();
// Writes every value: LocationTracking, UpdateDefaults, UpdateEveryDays, Backups,
// Exports, the five reminders (general, animal, breeding, next procedure, inventory),
// GroupingMilk, GroupingEggs, in one write of the settings file. Stops at the first value
// that fails and answers false, as when the file cannot be written.
bool SaveGeneralOptions(const GeneralOptions& options);

// Writes only the folder of backups or of exports (empty: the application folder's own),
// as a move of their files stores its destination; false when the settings file cannot
// be written.
bool SaveBackupsFolder(const QString& folder);
bool SaveExportsFolder(const QString& folder);

// 1 when a location is a required field for most records (LocationTracking, 1 when
// missing), else 0.
int GetLocationTracking();
// The grouping (0 All, 1 Yearly, 2 Quarterly, 3 Monthly) of the milking and of the egg
// rows of the details lists, 0 when missing.
int GetMilkGrouping();
int GetEggGrouping();

// The default folders the paths fall back to: the application folder's "Backups" and
// "Exports" (no trailing '/').
QString DefaultBackupsFolder();
QString DefaultExportsFolder();
