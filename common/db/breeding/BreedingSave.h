// Loading a breeding's dam rows and writing a breeding with its dams, as the Breeding
// dialog keeps them in memory.
#pragma once

#include "db/breeding/BreedingResults.h"
#include "db/DbError.h"
#include "db/records/BreedingRecords.h"
#include "TWACODBC.h"

#include <vector>

// The offspring of a dam row read anew, each with its born event; an event whose date
// or location differs from the delivery's is given the delivery's, and bornEventsDiffer
// is set. Success, or the database failure.
DbResult LoadOffspringWithBirthEvents(DbHandle database, BreedingResultEntry& row);

// The born event of the offspring `animal` and its link into `entry` (keys 0 when it has
// none). Success, or the database failure.
DbResult FindOffspringBornEvent(DbHandle database, RecordId animal, BreedingOffspring& entry);

// A dam row for `dam`: her animal, species, breed and current owners; the result only
// names her. 1, or 0 after a database failure.
int NewDamRow(DbHandle database, RecordId dam, BreedingResultEntry* row);

// The dam rows of a stored breeding, each with its dam, species, breed, owners at the
// time and offspring. Success, or the database failure.
DbResult LoadDamRows(DbHandle database, RecordId breeding, std::vector<BreedingResultEntry>* rows);

// Writes the breeding (inserted when it has no stored row, else the changed columns),
// the sire's owners, deletes the stored results no longer among `dams`, then writes
// each dam's result (changed columns, or inserted), its reminders, her owners, and her
// offspring: unlinked when no longer listed, else linked with their born events. One
// transaction: success, or the first failure (logged once, where it happened), the farm
// left as it was and the records keeping what the user entered. The breeding's and the
// results' new keys are kept in the records.
DbResult SaveBreeding(DbHandle database, BreedingRecord& breeding, const std::vector<RecordId>& sireOwners,
                      std::vector<BreedingResultEntry>& dams);
