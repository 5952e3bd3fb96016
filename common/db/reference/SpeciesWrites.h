// Writes that keep breeds in line with their species.
#pragma once

#include "db/DbError.h"
#include "db/reference/SpeciesRules.h"
#include "db/records/SpeciesRecords.h"

#include "TWACODBC.h"

// The source module that the species and breeds code names in its failure reports.
inline constexpr char16_t kSpeciesModule[] = u"ACFMSpecies";

// Takes from every breed of `species` the values `clears` names (gestation, heat, the
// days of each reminder), leaving each breed's TIMESTAMP as it was. Success (also when
// nothing is to be cleared), or the failure.
DbResult ClearBreedOverrides(DbHandle database, RecordId species, const BreedOverrideClears& clears);

// Deletes a species with all its breeds in one transaction, so that no breed is left
// without its species. The library's result.
int DeleteSpecieWithBreeds(DbHandle database, RecordId species);

// The species editor's save of `edited` (key 0: new, inserted under a new key; else the
// columns that differ from `stored`, with what its breeds lose with them and, when its
// gestation or a reminder's days changed, the breeding reminders of its dams' confirmed
// pregnancies, in one transaction). *changes tells what was written: kNewRow, the change bits, or 0 when
// nothing differed (then nothing is written). On success `edited` is the stored row.
DbResult SaveSpecie(DbHandle database, const SpecieRecord& stored, SpecieRecord& edited, int32_t* changes);
// The breed editor's save of `edited` (key 0: new, inserted under a new key; else the
// columns that differ from `stored` and, when its gestation or a reminder's days changed,
// the breeding reminders of its dams' confirmed pregnancies, in one transaction).
// *changes: kNewRow, the change bits, or 0 when nothing differed (then nothing is
// written).
DbResult SaveBreed(DbHandle database, const BreedRecord& stored, BreedRecord& edited, int32_t* changes);
