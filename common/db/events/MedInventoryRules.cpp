/*
 * Writes medical inventory items and keeps their expiry reminders in step. An edit is compared
 * with the stored row, the resulting change bits tell the write which columns changed, and the
 * same bits then decide whether the reminder is rewritten, deleted or left. Marking an item
 * depleted and deleting one do both steps in a transaction, while the editor's save reports the
 * item and its reminder separately.
 */
#include "db/events/MedInventoryRules.h"

#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>
#include <string_view>

int ReadDefaultMedInventory() {
  int32_t value = 0;
  if (ReadRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, u"DefaultMIN") != 0) return 0;
  return value == 1 ? 1 : 0;
}

bool IsDepleted(const MedInventoryRecord& item) { return (item.FLAGS & kMedInventoryDepleted) != 0; }

// The bits must agree with the table's column bits, since SaveMedInventoryItem passes the mask on
// in MODIFIED, and ExpiryReminderAfterEdit tests the same values. The key, MODIFIED and TIMESTAMP
// are not compared. A changed lot and comment give 0x2000 | 0x4000 = 0x6000.
int32_t MedInventoryChangeMask(const MedInventoryRecord& stored, const MedInventoryRecord& edited) {
  int32_t mask = 0;
  const auto number = [&](int32_t bit, int32_t a, int32_t b) {
    if (a != b) mask |= bit;
  };
  const auto text = [&](int32_t bit, const char16_t* a, const char16_t* b) {
    if (!SameText(a, b)) mask |= bit;
  };
  number(0x1, stored.FLAGS, edited.FLAGS);
  number(0x2, stored.AFID_MEDNAME, edited.AFID_MEDNAME);
  text(0x4, stored.DATE, edited.DATE);
  text(0x8, stored.DATE2, edited.DATE2);
  text(0x10, stored.COST, edited.COST);
  number(0x20, stored.AFID_SM, edited.AFID_SM);
  number(0x40, stored.AFID_ROUTE, edited.AFID_ROUTE);
  number(0x80, stored.AFID_FORM, edited.AFID_FORM);
  number(0x100, stored.AFID_DM, edited.AFID_DM);
  text(0x200, stored.QUANTITY, edited.QUANTITY);
  number(0x400, stored.Q_AFID_UNITS, edited.Q_AFID_UNITS);
  text(0x800, stored.REMAINING, edited.REMAINING);
  number(0x1000, stored.R_AFID_UNITS, edited.R_AFID_UNITS);
  text(0x2000, stored.LOT, edited.LOT);
  text(0x4000, stored.COMMENT, edited.COMMENT);
  return mask;
}

ExpiryReminderStep ExpiryReminderAfterEdit(const MedInventoryRecord& stored, const MedInventoryRecord& edited,
                                           int32_t changes) {
  const bool flagsChanged = (changes & 0x1) != 0;
  // An edit of the cost alone gives 0x10, which meets none of these bits and leaves the reminder
  // as it is.
  const bool reminderColumns = (changes & (0x2 | 0x4 | 0x8 | 0x20 | 0x2000)) != 0;
  if (IsDepleted(edited)) {
    // An item that was depleted before and only has its comment changed needs no second delete.
    const bool newlyDepleted = flagsChanged && !IsDepleted(stored);
    return newlyDepleted || reminderColumns ? ExpiryReminderStep::kDelete : ExpiryReminderStep::kNone;
  }
  // A flag change counts only with an expiration date, but the reminder's own columns ask for a
  // rewrite even when the date was just cleared.
  if ((flagsChanged && edited.DATE2[0] != 0) || reminderColumns) return ExpiryReminderStep::kRewrite;
  return ExpiryReminderStep::kNone;
}

int DeleteExpiryReminders(DbHandle database, RecordId key, int force) {
  return UpdateRemindersOfRecord(database, key, kMedInventoryReminderType, kMedInventoryReminderKind, u"", u"", u"",
                                 u"", 0, force);
}

int InsertMedInventoryCopy(DbHandle database, MedInventoryRecord& item) {
  // Built in a separate record, so `item` still describes the original if no key is given or the
  // write fails.
  MedInventoryRecord copy = item;
  copy.AFID_MIN = NewRecordId(database, kTableMedicalInventory, 1);
  copy.MODIFIED = kNewRow;
  copy.FLAGS &= ~kMedInventoryDepleted;
  GetTodayStoredDate(copy.DATE, 256);
  copy.DATE2[0] = 0;
  CopyToField(copy.REMAINING, copy.QUANTITY);
  // The unit goes along with the amount, or the remaining figure would be read in the original's
  // old unit.
  copy.R_AFID_UNITS = copy.Q_AFID_UNITS;
  copy.LOT[0] = 0;
  GetNowTimestamp(copy.TIMESTAMP);
  if (copy.AFID_MIN == 0 || !WriteMedInventory(database, copy, false)) return 0;
  copy.MODIFIED = 0;
  item = copy;
  return 1;
}

int MarkMedInventoryDepleted(DbHandle database, MedInventoryRecord& item) {
  if (IsDepleted(item)) return 1;
  MedInventoryRecord changed = item;
  changed.FLAGS |= kMedInventoryDepleted;
  // Names just the flags and the time stamp as changed, the two columns set here.
  changed.MODIFIED = ColumnBit(schema_tables::kMedicalInventory, u"FLAGS") | kChangedTimestamp;
  GetNowTimestamp(changed.TIMESTAMP);
  DbTransaction transaction(database);
  if (!transaction.IsOpen() || !WriteMedInventory(database, changed, false) ||
      !DeleteExpiryReminders(database, changed.AFID_MIN, 0) || !transaction.Commit())
    return 0;
  // `item` takes the new state only after the commit, so a failure leaves the caller's record as
  // it was.
  changed.MODIFIED = 0;
  item = changed;
  return 1;
}

int DeleteMedInventoryWithReminders(DbHandle database, RecordId key) {
  DbTransaction transaction(database);
  // Forced, so that reminders the user edited do not outlive the item they belong to.
  if (!transaction.IsOpen() || !DeleteExpiryReminders(database, key, 1) || !DeleteMedInventoryRow(database, key))
    return 0;
  return transaction.Commit();
}

MedInventorySave SaveMedInventoryItem(DbHandle database, MedInventoryRecord& item) {
  MedInventorySave save;
  if (item.AFID_MIN != 0) {
    auto stored = std::make_unique<MedInventoryRecord>();
    if (!ReadRecordInto(database, item.AFID_MIN, *stored, ReadMedInventory)) {
      save.item = DbLastFailure(database);
      return save;
    }
    // Compared with the row as it is now, not as the editor loaded it: a column changed elsewhere
    // meanwhile also differs and takes the value in `item`.
    const int32_t changes = MedInventoryChangeMask(*stored, item);
    if (changes == 0) return save;
    item.MODIFIED = changes | kChangedTimestamp;
    GetNowTimestamp(item.TIMESTAMP);
    if (!WriteMedInventory(database, item, false)) {
      save.item = DbLastFailure(database);
      return save;
    }
    item.MODIFIED = 0;
    // Runs after the item's write and outside a transaction, so a failure here is reported in
    // `reminder` and does not undo the item.
    const ExpiryReminderStep step = ExpiryReminderAfterEdit(*stored, item, changes);
    const int reminded = step == ExpiryReminderStep::kRewrite  ? UpdateMedInventoryReminder(database, item)
                         : step == ExpiryReminderStep::kDelete ? DeleteExpiryReminders(database, item.AFID_MIN, 0)
                                                               : 1;
    if (!reminded) save.reminder = DbLastFailure(database);
    return save;
  }
  item.AFID_MIN = NewRecordId(database, kTableMedicalInventory, 1);
  item.MODIFIED = kNewRow;
  GetNowTimestamp(item.TIMESTAMP);
  // A quantity of 50 with no remaining amount starts with 50 remaining in the same unit; an amount
  // already entered is kept with its own unit.
  if (item.REMAINING[0] == 0) {
    CopyToField(item.REMAINING, item.QUANTITY);
    item.R_AFID_UNITS = item.Q_AFID_UNITS;
  }
  if (item.AFID_MIN == 0 || !WriteMedInventory(database, item, false)) {
    save.item = DbLastFailure(database);
    return save;
  }
  item.MODIFIED = 0;
  // A new item has no earlier reminder to delete, so a depleted one or one without an expiration
  // date needs no step here.
  if (!IsDepleted(item) && item.DATE2[0] != 0 && !UpdateMedInventoryReminder(database, item))
    save.reminder = DbLastFailure(database);
  return save;
}
