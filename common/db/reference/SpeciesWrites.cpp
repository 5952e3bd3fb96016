/*
 * Saves edited species and breeds, and deletes a species together with its breeds. Both saves
 * follow one path: a key of 0 gets a new key and an insert, while a keyed record is compared with
 * its stored row and left unwritten when no change bit comes out. What a species change takes away
 * goes on to ClearBreedOverrides, which opens no transaction of its own and relies on the one
 * SaveSpecie holds. Breeding reminders are refreshed last, just before the commit.
 */
#include "db/reference/SpeciesWrites.h"

#include "db/breeding/BreedingReminderRefresh.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>
#include <vector>

DbResult ClearBreedOverrides(DbHandle database, RecordId species, const BreedOverrideClears& clears) {
  if (!clears.any()) return DbSuccess();
  // The breeds are read first and written after the cursor closed.
  std::vector<BreedRecord> breeds;
  auto row = std::make_unique<BreedRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  const int t = kTableBreeds;
  if (!ForEachRow(database, TableList, t, {Int32Condition(TableOrdinal(t, u"AFID_SPE"), species)}, bindings, row.get(),
                  [&](BreedRecord& breed) { breeds.push_back(breed); }))
    return DbFailure(database, kSpeciesModule, __LINE__);
  for (BreedRecord& breed : breeds) {
    // Starts from no bits, so the row is marked with just the columns cleared below;
    // kChangedTimestamp is not among them, which keeps the breed's TIMESTAMP.
    breed.MODIFIED = 0;
    if (clears.gestation && breed.GESTATION != 0) {
      breed.GESTATION = 0;
      breed.MODIFIED |= kBreedGestationBit;
    }
    if (clears.heat && breed.HEAT != 0) {
      breed.HEAT = 0;
      breed.MODIFIED |= kBreedHeatBit;
    }
    for (int k = 0; k < kBreedingReminders; ++k) {
      // A stored 0 already follows the species. kReminderNotApplicable (0xFFFF) is not 0, so that
      // setting is taken away too.
      if (!clears.reminder[k] || ReminderDays(breed, k) == 0) continue;
      SetReminderDays(breed, k, 0);
      breed.MODIFIED |= kBreedReminderDayBits[k];
    }
    if (breed.MODIFIED == 0) continue;
    if (!WriteBreed(database, breed, false)) return DbFailure(database, kSpeciesModule, __LINE__);
  }
  return DbSuccess();
}

int DeleteSpecieWithBreeds(DbHandle database, RecordId species) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  // Either failure returns before Commit, so the breeds do not go without their species.
  if (!DeleteBreedsOfSpecie(database, species) || !DeleteSpecieRow(database, species)) return 0;
  return transaction.Commit();
}

DbResult SaveSpecie(DbHandle database, const SpecieRecord& stored, SpecieRecord& edited, int32_t* changes) {
  *changes = 0;
  if (edited.AFID_SPE == 0) {
    edited.AFID_SPE = NewRecordId(database, kTableSpecies, 1);
    edited.MODIFIED = kNewRow;
    GetNowTimestamp(edited.TIMESTAMP);
    auto written = std::make_unique<SpecieRecord>(edited);
    if (edited.AFID_SPE == 0 || !WriteSpecie(database, *written, false)) {
      // Back to 0, so that another save of the same record inserts it rather than comparing it
      // with stored.
      edited.AFID_SPE = 0;
      return DbLastFailure(database);
    }
    *changes = kNewRow;
    return DbSuccess();
  }
  // The species and what its breeds lose with it are written together or not at all.
  BreedOverrideClears clears;
  // With GESTATION going from 283 to 0, clears names gestation and heat and bits holds
  // kSpecieGestationBit, so breeds are cleared and reminders refreshed as well.
  const int32_t bits = SpecieChangeBits(stored, edited, &clears);
  if (bits == 0) return DbSuccess();
  edited.MODIFIED = bits | kChangedTimestamp;
  GetNowTimestamp(edited.TIMESTAMP);
  DbTransaction transaction(database);
  auto written = std::make_unique<SpecieRecord>(edited);
  if (!transaction.IsOpen() || !WriteSpecie(database, *written, false)) return DbLastFailure(database);
  if (DbResult cleared = ClearBreedOverrides(database, edited.AFID_SPE, clears); !cleared) return cleared;
  if (bits & kSpecieReminderBits) {
    if (DbResult refreshed = RefreshBreedingReminders(database, 0, edited.AFID_SPE, 0); !refreshed) return refreshed;
  }
  // *changes is still 0 up to here, so a failed commit reports no written columns.
  if (!transaction.Commit()) return DbLastFailure(database);
  *changes = bits;
  return DbSuccess();
}

DbResult SaveBreed(DbHandle database, const BreedRecord& stored, BreedRecord& edited, int32_t* changes) {
  *changes = 0;
  int32_t bits = kNewRow;
  if (edited.AFID_BRE != 0) {
    bits = BreedChangeBits(stored, edited);
    if (bits == 0) return DbSuccess();
    edited.MODIFIED = bits | kChangedTimestamp;
  } else {
    edited.AFID_BRE = NewRecordId(database, kTableBreeds, 1);
    edited.MODIFIED = kNewRow;
  }
  GetNowTimestamp(edited.TIMESTAMP);
  // The breed and the reminders of its dams' pregnancies are written together or not at all.
  DbTransaction transaction(database);
  auto written = std::make_unique<BreedRecord>(edited);
  if (edited.AFID_BRE == 0 || !transaction.IsOpen() || !WriteBreed(database, *written, false))
    return DbLastFailure(database);
  // kNewRow marks an insert and is no set of changed columns, so it is ruled out before the mask
  // is applied.
  if (bits != kNewRow && (bits & kBreedReminderBits)) {
    if (DbResult refreshed = RefreshBreedingReminders(database, 0, 0, edited.AFID_BRE); !refreshed) return refreshed;
  }
  if (!transaction.Commit()) return DbLastFailure(database);
  *changes = bits;
  return DbSuccess();
}
