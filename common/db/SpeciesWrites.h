// Writes that keep breeds in line with their species.
#pragma once

#include "db/DbError.h"
#include "db/SpeciesRules.h"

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
