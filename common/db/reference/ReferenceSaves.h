// The saves of the reference editors whose rows have nothing hanging off them: a
// contact and a lookup-list entry.
#pragma once

#include "db/DbError.h"
#include "db/FieldRefusal.h"
#include "db/records/ContactRecords.h"
#include "db/records/ReferenceRecords.h"
#include "TWACODBC.h"

#include <cstdint>

// The contact editor's save of `typed` (its texts typed, of the stored contact's type):
// a new contact (`isNew`) is inserted under a new key, a stored one updated in the
// `changed` columns. On success `typed` is the stored row.
DbResult SaveContact(DbHandle database, bool isNew, int16_t type, int32_t changed, ContactRecord& typed);

// Stores `name` as list entry `entry`: a stored entry (key not 0) is renamed unless it
// has that name already (then *written stays false), a new one (key 0) is inserted as an
// entry of `kind` under a new key.
DbResult SaveListEntryName(DbHandle database, ListEntryRecord& entry, const char16_t* name, int capacity,
                           int16_t kind, bool* written);

// What the list entry editor's save answers.
struct [[nodiscard]] ListEntrySave {
  FieldCheck refused;  // the name's refusal (CheckReferenceName, or another entry's name)
  DbResult result;
  bool written = false;  // false also when the name was the entry's already
  bool gone = false;     // the edited entry was deleted meanwhile: nothing written

  explicit operator bool() const { return !refused && !result.failed && !gone; }
};

// The list entry editor's save of `name` for entry `ownKey` of `kind` (0: a new entry):
// the name must be acceptable and no other entry's of the kind; the entry that has it
// already, or else the edited one, takes it (SaveListEntryName). On success `entry` is
// the stored entry. A refusal names field 0, the name.
ListEntrySave SaveListEntryEdit(DbHandle database, const char16_t* name, int capacity, int16_t kind, RecordId ownKey,
                                ListEntryRecord& entry);
