// Storing a reminder the user edited: the reminder row and, for an event's next planned
// procedure, the event's NEXTPLANNED, written together or not at all.
#pragma once

#include "db/records/ReminderRecords.h"
#include "TWACODBC.h"

#include <QString>

// Writes `reminder` through `database` in one transaction. A new reminder (`isNew`,
// decided by the caller when the editing began) is inserted under a new key; an
// existing one updates the columns that differ from its stored row (MODIFIED gets their
// change bits and 0x10000000; the writer merges the stored mask). A next-planned
// reminder of an event (TARGET 2, FLAGS 0x20) then sets the event's NEXTPLANNED to its
// DATE; a missing event is left alone. Returns 1 with the record's key, MODIFIED and
// TIMESTAMP as stored; 0 after a failure, with nothing written, the record as it was and
// the library's error text in `error` (when given).
int SaveEditedReminder(DbHandle database, ReminderRecord& reminder, bool isNew, QString* error = nullptr);

// What deleting a reminder from a list means: an event's reminder other than its next
// planned procedure cannot be deleted there; deleting a next-planned reminder with a date
// clears the event's NEXTPLANNED too; every other reminder goes alone.
enum class ReminderDeletion { kNotHere, kClearsEventDate, kReminderOnly };
ReminderDeletion ReminderDeletionOf(const ReminderRecord& reminder);

// Deletes the reminder's row and, for kClearsEventDate, empties the event's NEXTPLANNED
// (a missing event is left alone), in one transaction. 1, or 0 with nothing changed and
// the library's error text in `error`. kNotHere deletes nothing and answers 0.
[[nodiscard]] int DeleteListedReminder(DbHandle database, const ReminderRecord& reminder, QString* error = nullptr);

// Marks the reminder completed (FLAGS 0x40000000, MODIFIED the FLAGS bit and 0x10000000,
// stamped now). 1 with the record as stored, or 0 with the record unchanged and the
// library's error text in `error`.
[[nodiscard]] int CompleteReminder(DbHandle database, ReminderRecord& reminder, QString* error = nullptr);
