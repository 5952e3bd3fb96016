// The event type editor's save: its name checks, then a new type or the columns of a
// stored type that the entry changes.
#pragma once

#include "db/DbError.h"
#include "db/records/EventRecords.h"
#include "db/FieldRefusal.h"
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

// The fields of an event type its save's checks name.
enum class EventTypeField : int32_t { kName, kSecondPartyLabel };

struct [[nodiscard]] EventTypeSave {
  FieldCheck refused;
  DbResult result;

  explicit operator bool() const { return !refused && !result.failed; }
};

// The event type editor's save of `entry` for `record` (key 0: a new type): the name must
// be acceptable (CheckReferenceName), the second party's label too when the type has a
// second party, and no other type may have the name; a type deleted meanwhile is refused.
// Then the type that has the name already, or the edited one, takes the entry; `record`
// becomes what was written.
EventTypeSave SaveEventTypeEntry(DbHandle database, EventTypeRecord& record, const EventTypeEntry& entry);
