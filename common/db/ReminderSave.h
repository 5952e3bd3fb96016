// Storing a reminder the user edited: the reminder row and, for an event's next planned
// procedure, the event's NEXTPLANNED, written together or not at all.
#pragma once

#include "db/RowRecords.h"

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
