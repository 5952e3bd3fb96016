// The event type editor's writes, after its name checks: a new type, or the columns of a
// stored type that the entry changes.
#pragma once

#include "db/DbError.h"
#include "db/EventRecords.h"
#include "TWACODBC.h"

#include <cstdint>

struct EventTypeEntry {
  const char16_t* name = u"";
  const char16_t* label = u"";  // the second party's label
  int16_t classification = 0;
  int32_t flags = 0;
  RecordId location = 0;
};

// Writes the columns of `stored` that differ from `entry`; *written stays false when
// none does (nothing is written). On success `stored` holds what was written.
DbResult UpdateEventTypeColumns(DbHandle database, EventTypeRecord& stored, const EventTypeEntry& entry, bool* written);

// Inserts `entry` as a new event type under a new key into `type`.
DbResult InsertEventType(DbHandle database, EventTypeRecord& type, const EventTypeEntry& entry);
