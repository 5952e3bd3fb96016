// The rules of medical inventory items that hold without a dialog: the option that makes
// new events draw on the inventory, what an edit changed, when the expiry reminder
// follows an edit, and the writes of the list's Copy and Depleted buttons and of a
// delete, each with the item's expiry reminder kept in line.
#pragma once

#include "db/DbError.h"
#include "db/records/EventRecords.h"

#include "TWACODBC.h"

#include <cstdint>

inline constexpr int32_t kMedInventoryDepleted = 0x1;
inline constexpr int16_t kMedInventoryReminderType = 6;
inline constexpr int32_t kMedInventoryReminderKind = 0x80;

// 1 when the DWORD DefaultMIN under Options\Defaults is 1; any other value or none: 0.
int ReadDefaultMedInventory();

bool IsDepleted(const MedInventoryRecord& item);
// The change bits of every column that differs; texts compared exactly, so an edit of
// letter case alone is written.
int32_t MedInventoryChangeMask(const MedInventoryRecord& stored, const MedInventoryRecord& edited);

// What a written edit does to the item's expiry reminder.
enum class ExpiryReminderStep { kNone, kRewrite, kDelete };
// A depleted item keeps no expiry reminder: it goes when the item becomes depleted or a
// column of the reminder changes while depleted. An item in stock gets it rewritten
// when it comes back into stock with an expiration date, or when its medication,
// purchase date, expiration, source or lot changes.
ExpiryReminderStep ExpiryReminderAfterEdit(const MedInventoryRecord& stored, const MedInventoryRecord& edited,
                                           int32_t changes);

// Deletes the expiry reminders of item `key` (with `force` also those the user edited).
// 1, or 0 after a database failure.
int DeleteExpiryReminders(DbHandle database, RecordId key, int force);

// Turns `item` (a copy of a stored item) into a new item: new key, purchased today, no
// expiration, no lot, the whole quantity remaining, not depleted; inserts it. 1 written.
int InsertMedInventoryCopy(DbHandle database, MedInventoryRecord& item);

// Marks a stored item depleted and deletes its expiry reminders, in one transaction.
// An item already depleted is left alone. 1, or 0 after a database failure.
int MarkMedInventoryDepleted(DbHandle database, MedInventoryRecord& item);

// Deletes the item's expiry reminders (forced) and the item, in one transaction. 1 done.
int DeleteMedInventoryWithReminders(DbHandle database, RecordId key);

// What the item editor's save answers: the item's write, and the write of its expiry
// reminder after it (the item stays written when only the reminder failed).
struct [[nodiscard]] MedInventorySave {
  DbResult item;
  DbResult reminder;
};
// The item editor's save of `item`: a stored item (key not 0) is updated in the columns
// that differ from its stored row, with its expiry reminder kept in line; a new one gets
// a key and, without a remaining amount, the whole quantity remaining, and the expiry
// reminder when it is in stock and expires. On success `item` is the stored row.
MedInventorySave SaveMedInventoryItem(DbHandle database, MedInventoryRecord& item);
