// The breeding results of a set of dams, read with everything a list of them shows.
#pragma once

#include "db/breeding/BreedingResults.h"
#include "db/DbError.h"
#include "db/records/JoinRecords.h"
#include "TWACODBC.h"

#include <functional>
#include <vector>

// A breeding result with its breeding, its dam (with her species and breed) and the sire.
struct DamBreeding {
  BreedingResultJoinRecord join{};
  BreedingResultDam dam{};
  QString damNotes;
  AnimalRecord sire{};
};

// Calls `take` with every breeding result whose dam is one of `dams`, texts trimmed;
// unless `withCompleted`, only the unconfirmed and confirmed ones. A result whose dam,
// her species or breed, or the sire cannot be read is left out (the reader logged it).
// Success, or the failure of the query.
DbResult ReadDamBreedings(DbHandle database, const std::vector<RecordId>& dams, bool withCompleted,
                          const std::function<void(const DamBreeding&)>& take);
