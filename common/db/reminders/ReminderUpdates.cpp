// Keeping the reminders of a record in line with its planned date.
#include "db/queries/Queries.h"
#include "db/reminders/RecordReminderPass.h"

#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

#include "core/texts/CaseFold.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextUtil.h"

#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

// MODIFIED bits of a reminder that mean the user edited it.
constexpr int32_t kTaskChanged = 0x8;
// Set when the date or the time differs. It does not protect a reminder from deletion; the task
// and result bits do.
constexpr int32_t kDateChanged = 0x10;
constexpr int32_t kResultChanged = 0x40;

// Owner kinds whose reminder task follows the record's.
bool TaskFollowsOwner(int16_t ownerKind) { return ownerKind == 4 || ownerKind == 6; }

// Null counts as empty, but a single blank does not, which is why DATE is trimmed after reading.
bool IsEmpty(const char16_t* text) { return !text || !text[0]; }

// The reminders that match `conditions`, all columns, in cursor order.
int CollectReminders(DbHandle database, const Conditions& conditions,
                     const std::function<void(const ReminderRecord&)>& take) {
  // One buffer serves the whole cursor, so `take` must copy what it wants to keep.
  auto row = std::make_unique<ReminderRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return ForEachRow(database, TableList, kTableReminders, conditions, bindings, row.get(),
                    [&](ReminderRecord& reminder) {
                      TrimText(u'B', reminder.DATE);
                      take(reminder);
                    });
}

// Stamps a written reminder with the pass's time, read from the clock at its first write.
void StampOnce(char16_t* passStamp, char16_t (&timestamp)[15]) {
  // An empty buffer means nothing has been written yet. Later writes reuse the first time, so the
  // reminders changed in one pass carry the same stamp.
  if (!passStamp[0]) GetNowTimestamp(passStamp);
  CopyToField(timestamp, passStamp);
}

enum class ReminderChange { kNone, kWritten, kDeleted };

// Writes a changed reminder; `storedMask` points at its MODIFIED as read inside this
// transaction, or is null (then the writer reads it).
int WriteChangedReminder(DbHandle database, ReminderRecord& reminder, const int32_t* storedMask) {
  // Without a known mask the writer reads the stored one itself; with one, that read is spared.
  if (!storedMask) return WriteReminder(database, reminder, false);
  return WriteRowRecordOverStoredMask(database, TableList, kTableReminders, &reminder, *storedMask);
}

// Brings one reminder of the record in line with the planned date; 0 after a failure.
int UpdateOneReminder(DbHandle database, ReminderRecord& reminder, int16_t ownerKind, const char16_t* task,
                      const char16_t* date, int32_t time, int force, char16_t* passStamp, bool storedMaskKnown,
                      ReminderChange* change) {
  // Copied before MODIFIED is overwritten with the new change bits below; `storedMask` points at
  // this local, not at the field.
  const int32_t stored = reminder.MODIFIED;
  const int32_t* storedMask = storedMaskKnown ? &stored : nullptr;
  *change = ReminderChange::kWritten;
  if (!IsEmpty(date)) {
    int32_t mask = 0;
    if (!EqualsIgnoringCase(reminder.DATE, date) || reminder.TIME != time) {
      CopyToField(reminder.DATE, date);
      reminder.TIME = time;
      mask |= kDateChanged;
    }
    // For the other owner kinds a differing task is left as it is, and the date and time alone
    // decide whether to write.
    if (TaskFollowsOwner(ownerKind) && !EqualsIgnoringCase(reminder.TASK, task ? task : u"")) {
      CopyToField(reminder.TASK, task ? task : u"");
      mask |= kTaskChanged;
    }
    // Nothing differs, so there is no write and the row keeps its old stamp.
    if (mask == 0) {
      *change = ReminderChange::kNone;
      return 1;
    }
    reminder.MODIFIED = mask | kChangedTimestamp;
    StampOnce(passStamp, reminder.TIMESTAMP);
    return WriteChangedReminder(database, reminder, storedMask);
  }
  // No planned date any more: the reminder goes, unless the user made it his own.
  if (force || !(reminder.MODIFIED & (kTaskChanged | kResultChanged))) {
    *change = ReminderChange::kDeleted;
    // Without `force`, a reminder with MODIFIED 0x10 is deleted, as a date change does not protect
    // it; 0x50 has the result bit too and is kept.
    return DeleteReminderRow(database, reminder.AFID_REM);
  }
  // A kept reminder loses its date but not its row. If the date is already empty and the time
  // agrees, there is nothing to write.
  if (IsEmpty(reminder.DATE) && reminder.TIME == time) {
    *change = ReminderChange::kNone;
    return 1;
  }
  reminder.DATE[0] = 0;
  reminder.TIME = time;
  reminder.MODIFIED = kDateChanged | kChangedTimestamp;
  StampOnce(passStamp, reminder.TIMESTAMP);
  return WriteChangedReminder(database, reminder, storedMask);
}

}  // namespace

void PreNotifyFromSetting(int32_t setting, int32_t* unitFlag, int16_t* count) {
  // -1 stands for no setting and means two weeks. It must be caught first: -1 / 10 is 0, which
  // would give a count of 0.
  if (setting == -1) {
    *unitFlag = kReminderUnitWeeks;
    *count = 2;
    return;
  }
  *count = static_cast<int16_t>(setting / 10);
  // The last decimal digit is the unit and the digits before it the count: 140 is 14 days, 32 is 3
  // months, 21 is 2 weeks.
  switch (setting % 10) {
    case 0: *unitFlag = kReminderUnitDays; break;
    case 2: *unitFlag = kReminderUnitMonths; break;
    case 3: *unitFlag = kReminderUnitYears; break;
    default: *unitFlag = kReminderUnitWeeks; break;
  }
}

int UpdateRemindersOfRecord(DbHandle database, RecordId ownerKey, int16_t ownerKind, int32_t kindBits,
                            const char16_t* subKey, const char16_t* valueName, const char16_t* task,
                            const char16_t* date, int32_t time, int force) {
  // A pass for a single update. A failed read skips the update, so an incomplete list cannot lead
  // to a second reminder being inserted.
  RecordReminderPass pass(database, ownerKey, ownerKind, subKey, valueName);
  return pass.Begin() && pass.Update(kindBits, task, date, time, force);
}

RecordReminderPass::RecordReminderPass(DbHandle database, RecordId ownerKey, int16_t ownerKind,
                                       const char16_t* subKey, const char16_t* valueName)
    : database_(database), ownerKey_(ownerKey), ownerKind_(ownerKind), subKey_(subKey), valueName_(valueName) {}

RecordReminderPass::~RecordReminderPass() = default;

int RecordReminderPass::Begin() {
  reminders_.clear();
  // These rows are read before Update opens its transaction, so their MODIFIED may be out of date
  // by then; false makes the writer read the mask again.
  readInTransaction_ = false;
  const int t = kTableReminders;
  // The key alone is not enough: records of different kinds can have the same AFID_XXX, and TARGET
  // separates them.
  const Conditions conditions = {UInt32Condition(TableOrdinal(t, u"AFID_XXX"), ownerKey_),
                                 IntCondition(TableOrdinal(t, u"TARGET"), kValueUInt16, ownerKind_)};
  return CollectReminders(database_, conditions, [&](const ReminderRecord& reminder) {
    reminders_.push_back(Kept{std::make_unique<ReminderRecord>(reminder)});
  });
}

int RecordReminderPass::BeginInTransaction(RecordId ownerKey) {
  ownerKey_ = ownerKey;
  const int read = Begin();
  // Set after Begin, which resets it. The masks just read are then used for writing without
  // another read, so the transaction in which they were read must still be open during Update.
  readInTransaction_ = true;
  return read;
}

int RecordReminderPass::ReadAgain(Kept& kept) {
  // After a write, the record in memory holds just the bits of that last change in MODIFIED.
  // Reading the row again brings back the stored mask before the next change builds on it.
  const Conditions conditions = {UInt32Condition(TableOrdinal(kTableReminders, u"AFID_REM"), kept.row->AFID_REM)};
  const int read = CollectReminders(database_, conditions, [&](const ReminderRecord& stored) { *kept.row = stored; });
  kept.written = false;
  return read;
}

int32_t RecordReminderPass::PreNotifySetting() {
  // Read on first need and kept for the pass, so inserting several reminders reads the registry
  // once. Without a sub key the value stays -1, the two-week default.
  if (!preNotify_) {
    int32_t setting = -1;
    if (!IsEmpty(subKey_)) ReadRegistryDword(0, ProductKeyPath, &setting, subKey_, valueName_);
    preNotify_ = setting;
  }
  return *preNotify_;
}

// Needs Begin or BeginInTransaction first: with an empty list, a date would insert a reminder even
// if one is already stored. It can be called again for other kinds on the same list.
int RecordReminderPass::Update(int32_t kindBits, const char16_t* task, const char16_t* date, int32_t time,
                               int force) {
  DbTransaction transaction(database_);
  if (!transaction.IsOpen()) return 0;
  bool found = false;
  for (auto kept = reminders_.begin(); kept != reminders_.end();) {
    // `kindBits` 0 takes every reminder of the record; otherwise one shared bit is enough to
    // match.
    if (kindBits != 0 && !(kept->row->FLAGS & kindBits)) {
      ++kept;
      continue;
    }
    // Set for unchanged reminders too, so a reminder that already agrees with the date does not
    // get a second one beside it.
    found = true;
    if (kept->written && !ReadAgain(*kept)) return 0;
    ReminderChange change = ReminderChange::kNone;
    if (!UpdateOneReminder(database_, *kept->row, ownerKind_, task, date, time, force, stamp_, readInTransaction_,
                           &change))
      return 0;
    if (change == ReminderChange::kDeleted) {
      // erase returns the next element, so the iterator is not advanced again. A deleted row must
      // leave the list, or a later Update would work on it.
      kept = reminders_.erase(kept);
      continue;
    }
    kept->written = change == ReminderChange::kWritten;
    ++kept;
  }

  // A new reminder is made only when no reminder of this kind exists and there is a planned date.
  if (!found && !IsEmpty(date)) {
    int32_t unit = 0;
    int16_t count = 0;
    PreNotifyFromSetting(PreNotifySetting(), &unit, &count);

    auto reminder = std::make_unique<ReminderRecord>();
    reminder->AFID_REM = NewRecordId(database_, kTableReminders, 1);
    reminder->MODIFIED = kNewRow;
    reminder->AFID_XXX = ownerKey_;
    reminder->TARGET = ownerKind_;
    // The unit of the advance notice shares FLAGS with the kind bits, while its count goes into
    // REMINDER.
    reminder->FLAGS = kindBits | unit;
    reminder->REMINDER = count;
    CopyToField(reminder->TASK, task ? task : u"");
    CopyToField(reminder->DATE, date);
    reminder->TIME = time;
    StampOnce(stamp_, reminder->TIMESTAMP);
    if (!WriteReminder(database_, *reminder, false)) return 0;
    // Joins the list so that the next Update finds it instead of inserting another. `written` is
    // true because its MODIFIED still says new row and must be read again before a change.
    reminders_.push_back(Kept{std::move(reminder), true});
  }
  // The early returns above leave without this commit, so one failed reminder undoes the changes
  // to the others.
  return transaction.Commit();
}
