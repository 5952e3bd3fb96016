// Deleting breedings and breeding results. A removed result takes its reminders with
// it, and the animals born of it lose their link to it (AFID_BRX) but keep their mother
// and father.
#pragma once

#include "db/breeding/BreedingResults.h"
#include "db/DbError.h"
#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <vector>

// Unlinks from the result every animal born of it that is not in `keep` (null: none
// kept). Success, or the database failure.
DbResult UnlinkOffspring(DbHandle database, RecordId breedingResult,
                         const std::vector<BreedingOffspring>* keep);
// Deletes one result: its offspring unlinked, its reminders and its row removed, in one
// transaction. The library's result; reports nothing.
int DeleteBreedingResult(DbHandle database, RecordId breedingResult);
// Deletes a breeding with all its results (as DeleteBreedingResult) in one transaction,
// the farm left as it was after a failure. The library's result; reports nothing.
int DeleteBreedingAndResults(DbHandle database, RecordId breeding);
// DeleteBreedingAndResults with its failure logged and answered.
DbResult DeleteBreeding(DbHandle database, RecordId breeding);

// Deletes every breeding whose sire is `sire`, each with its results. One transaction;
// the library's result.
int DeleteBreedingsOfSire(DbHandle database, RecordId sire);
// Deletes every breeding result whose dam is `dam`. One transaction; the library's
// result.
int DeleteBreedingResultsOfDam(DbHandle database, RecordId dam);
