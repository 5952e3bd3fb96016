// Writing a breeding or a breeding result whose fields were edited in place in the
// details list, with what a changed result brings along (its offspring's born events,
// their unlinking, the dam's reminders).
#pragma once

#include "db/breeding/BreedingResults.h"
#include "db/DbError.h"
#include "db/records/BreedingRecords.h"
#include "TWACODBC.h"

#include <cstdint>

// Writes the `changed` columns of `breeding` with a new timestamp. Success (the record
// keeps the timestamp written), or the failure, logged once.
DbResult WriteBreedingEdits(DbHandle database, BreedingRecord& breeding, int32_t changed);

// Writes the edited result `entry.result` (its `changed` column bits) of the dam
// `entry.dam`, whose offspring LoadOffspringWithBirthEvents has read: when the result
// still has offspring and their born events had to follow the delivery, the events'
// changed date and location; when its type has none, the offspring unlinked; then the
// dam's breeding reminders and the result. One transaction: success (the result keeps
// its new timestamp), or the first failure, logged once, with the farm as it was.
DbResult SaveBreedingResultEdits(DbHandle database, BreedingResultEntry& entry, int32_t changed);
