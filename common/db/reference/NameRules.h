// The checks a name passes before a record is stored under it, free of any window: the
// name is typed, holds none of the characters a name may not hold, and no other record of
// its kind has it. Each answers the refusal (the name's field and the texts of its box)
// or the failed look-up; none shows anything.
#pragma once

#include "db/records/ContactRecords.h"
#include "db/DbError.h"
#include "db/records/EventRecords.h"
#include "db/FieldRefusal.h"
#include "TWACODBC.h"

#include <cstdint>

// The field a medication's or a contact's name refusal names: their checks have no other.
inline constexpr int32_t kNameField = 0;

// What a name check answers: the refusal, or the look-up's failure, or neither.
struct [[nodiscard]] NameCheck {
  FieldCheck refused;
  DbResult result;

  explicit operator bool() const { return !refused && !result.failed; }
};

// The name of a reference item as its editor (event type, list entry, a label) takes it:
// typed (10594 "Please enter a value") and without a forbidden character (10597 naming
// the first one), each under the program's title. `field` is what a refusal names.
FieldCheck CheckReferenceName(int32_t field, const char16_t* name);

// The refusal of a name another record has (10595), under `title` (empty: the program's).
FieldRefusal NameTakenRefusal(int32_t field, TextId title = TextId{0, u""});

// The brand name of `typed`, a medication edited from `stored`: typed, no forbidden
// character and, unless it is the stored name in other capitals, no medication's.
NameCheck CheckMedicationName(DbHandle database, const MedicationRecord& typed, const MedicationRecord& stored);

// The name of `typed`, a contact edited from `stored`: typed, no forbidden character and,
// unless it is the stored name in other capitals, no other contact's.
NameCheck CheckContactName(DbHandle database, const ContactRecord& typed, const ContactRecord& stored);
