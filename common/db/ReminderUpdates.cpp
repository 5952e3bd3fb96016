// Keeping the reminders of a record in line with its planned date.
#include "db/Queries.h"

#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/QueryIo.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include "core/CaseFold.h"
#include "core/SettingsStore.h"
#include "core/TextUtil.h"

#include <iterator>
#include <memory>
#include <vector>

namespace {

// MODIFIED bits of a reminder that mean the user edited it.
constexpr int32_t kTaskChanged = 0x8;
constexpr int32_t kDateChanged = 0x10;
// A changed task or result protects a reminder from unforced deletion in UpdateOneReminder; a
// changed date alone does not.
constexpr int32_t kResultChanged = 0x40;

// Owner kinds whose reminder task follows the record's.
bool TaskFollowsOwner(int16_t ownerKind) { return ownerKind == 4 || ownerKind == 6; }

bool IsEmpty(const char16_t* text) { return !text || !text[0]; }

// The reminders of one owner, all columns, in cursor order.
int CollectReminders(DbHandle database, RecordId ownerKey, int16_t ownerKind,
                     std::vector<std::unique_ptr<ReminderRecord>>* reminders) {
  const int t = kTableReminders;
  const Conditions conditions = {UInt32Condition(TableOrdinal(t, u"AFID_XXX"), ownerKey),
                                 IntCondition(TableOrdinal(t, u"TARGET"), kValueUInt16, ownerKind)};
  // One row buffer serves the whole cursor, so each reminder is copied out of it. Collecting them
  // first also means that rows are changed after the reading, not during it.
  auto row = std::make_unique<ReminderRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return ForEachRow(database, TableList, t, conditions, bindings, row.get(), [&](ReminderRecord& reminder) {
    TrimText(u'B', reminder.DATE);
    reminders->push_back(std::make_unique<ReminderRecord>(reminder));
  });
}

// Brings one reminder of the record in line with the planned date; 0 after a failure.
int UpdateOneReminder(DbHandle database, ReminderRecord& reminder, int16_t ownerKind, const char16_t* task,
                      const char16_t* date, int32_t time, int force) {
  // With a planned date `force` plays no part: the reminder is adjusted and never deleted.
  if (!IsEmpty(date)) {
    int32_t mask = 0;
    // Date and time count as one change: a different time alone also marks the date as changed.
    if (!EqualsIgnoringCase(reminder.DATE, date) || reminder.TIME != time) {
      CopyToField(reminder.DATE, date);
      reminder.TIME = time;
      mask |= kDateChanged;
    }
    if (TaskFollowsOwner(ownerKind) && !EqualsIgnoringCase(reminder.TASK, task ? task : u"")) {
      CopyToField(reminder.TASK, task ? task : u"");
      mask |= kTaskChanged;
    }
    // Nothing differs, so the row and its timestamp are left untouched.
    if (mask == 0) return 1;
    // Assigned, not added to the old mask: it names only what this write changes.
    reminder.MODIFIED = mask | kChangedTimestamp;
    GetNowTimestamp(reminder.TIMESTAMP);
    return WriteReminder(database, reminder, false);
  }
  // No planned date any more: the reminder goes, unless the user made it his own.
  if (force || !(reminder.MODIFIED & (kTaskChanged | kResultChanged))) return DeleteReminderRow(database, reminder.AFID_REM);
  // Already without a date from an earlier call, so there is nothing to write.
  if (IsEmpty(reminder.DATE) && reminder.TIME == time) return 1;
  reminder.DATE[0] = 0;
  reminder.TIME = time;
  reminder.MODIFIED = kDateChanged | kChangedTimestamp;
  GetNowTimestamp(reminder.TIMESTAMP);
  return WriteReminder(database, reminder, false);
}

}  // namespace

// Splits a stored setting into its last decimal digit, the unit, and the rest, the count: 30 is 3
// days, 21 is 2 weeks and 142 is 14 months. The value -1 stands for no setting and gives 2 weeks;
// it must be tested first, because dividing it by 10 would give a count of 0.
void PreNotifyFromSetting(int32_t setting, int32_t* unitFlag, int16_t* count) {
  if (setting == -1) {
    *unitFlag = kReminderUnitWeeks;
    *count = 2;
    return;
  }
  *count = static_cast<int16_t>(setting / 10);
  switch (setting % 10) {
    case 0: *unitFlag = kReminderUnitDays; break;
    case 2: *unitFlag = kReminderUnitMonths; break;
    case 3: *unitFlag = kReminderUnitYears; break;
    default: *unitFlag = kReminderUnitWeeks; break;
  }
}

// Adjusts every reminder of the owner that matches `kindBits`, or creates one when none matches
// and there is a date. All changes share one transaction, and each early return after it opens
// skips the Commit. Finding nothing to remove is a success.
int UpdateRemindersOfRecord(DbHandle database, RecordId ownerKey, int16_t ownerKind, int32_t kindBits,
                            const char16_t* subKey, const char16_t* valueName, const char16_t* task,
                            const char16_t* date, int32_t time, int force) {
  std::vector<std::unique_ptr<ReminderRecord>> reminders;
  if (!CollectReminders(database, ownerKey, ownerKind, &reminders)) return 0;

  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  bool found = false;
  for (const auto& reminder : reminders) {
    // One shared bit is enough for a match, and `kindBits` 0 takes all reminders of the owner.
    if (kindBits != 0 && !(reminder->FLAGS & kindBits)) continue;
    found = true;
    if (!UpdateOneReminder(database, *reminder, ownerKind, task, date, time, force)) return 0;
  }

  if (!found && !IsEmpty(date)) {
    // Stays -1 when no setting is read, which PreNotifyFromSetting turns into two weeks.
    int32_t setting = -1;
    if (!IsEmpty(subKey)) ReadRegistryDword(0, ProductKeyPath, &setting, subKey, valueName);
    int32_t unit = 0;
    int16_t count = 0;
    PreNotifyFromSetting(setting, &unit, &count);

    auto reminder = std::make_unique<ReminderRecord>();
    reminder->AFID_REM = NewRecordId(database, kTableReminders, 1);
    reminder->MODIFIED = kNewRow;
    reminder->AFID_XXX = ownerKey;
    reminder->TARGET = ownerKind;
    // The kind is stored beside the unit flag; a later call with the same `kindBits` finds this
    // row by it and updates it instead of adding another.
    reminder->FLAGS = kindBits | unit;
    reminder->REMINDER = count;
    CopyToField(reminder->TASK, task ? task : u"");
    CopyToField(reminder->DATE, date);
    reminder->TIME = time;
    GetNowTimestamp(reminder->TIMESTAMP);
    if (!WriteReminder(database, *reminder, false)) return 0;
  }
  return transaction.Commit();
}
