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

// A dam's whole entry for `dam`: her animal, species, breed and current owners; the
// result only names her. 1, or 0 after a database failure.
int NewDamRow(DbHandle database, RecordId dam, BreedingResultEntry* row);
// A dam row for `dam` in a breeding being edited: her as the dams list shows her, with a
// new result. 1, or 0 after a database failure.
int NewBreedingDamRow(DbHandle database, RecordId dam, BreedingDamRow* row);

// The dam rows of a stored breeding, each her listing and her result's key (her entry is
// read when it is needed), and whether her offspring's born events have to follow her
// delivery. Success, or the database failure.
DbResult LoadDamRows(DbHandle database, RecordId breeding, BreedingDams* dams);

// The whole entry of a dam row as the farm holds it (a new row's as NewDamRow makes it),
// with what the save would change of it: the offspring's born events following the
// delivery, the gestation following the breeding's dates when they were picked. Success,
// or the database failure.
DbResult ReadDamEntry(DbHandle database, const BreedingRecord& breeding, const BreedingDams& dams,
                      const BreedingDamRow& row, BreedingResultEntry* entry);
// Reads the row's entry to be shown and edited, unless it is held already. Success, or
// the database failure (the row then holds none).
DbResult HoldDamEntry(DbHandle database, const BreedingRecord& breeding, const BreedingDams& dams,
                      BreedingDamRow& row);
// Lets go of the row's entry when it is what ReadDamEntry reads again, that is when the
// user changed nothing the save writes; an entry the user changed stays. Success, or the
// database failure (the entry then stays).
DbResult ReleaseDamEntry(DbHandle database, const BreedingRecord& breeding, const BreedingDams& dams,
                         BreedingDamRow& row);
// The breeding's dates were picked: every result's gestation follows them. Held entries
// take theirs; the rows not held are read to check that theirs fits. `fit` false when a
// delivery lies further from the breeding than a gestation holds (StoreElapsedGestation).
// Success, or the database failure.
DbResult StoreDamGestations(DbHandle database, const BreedingRecord& breeding, BreedingDams& dams, bool* fit);

// Writes the breeding (inserted when it has no stored row, else the changed columns),
// the sire's owners, deletes the stored results no longer among `dams`, then writes
// each dam's result (changed columns, or inserted), its reminders, her owners, and her
// offspring: unlinked when no longer listed, else linked with their born events. A row
// whose entry is not held is written as ReadDamEntry reads it (a stored one only when
// that changes something). One transaction: success, or the first failure (logged once,
// where it happened), the farm left as it was and the rows keeping what the user
// entered. The breeding's and the results' new keys are kept in the records and rows.
DbResult SaveBreeding(DbHandle database, BreedingRecord& breeding, const std::vector<RecordId>& sireOwners,
                      BreedingDams& dams);
