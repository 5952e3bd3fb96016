/*
 * Zeroes breed values in a read pass followed by a write pass, and deletes a species with its
 * breeds in one transaction; failures go back to the caller as results.
 */
#include "db/SpeciesWrites.h"

#include "db/ColumnBits.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/QueryIo.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <memory>
#include <vector>

// Opens no transaction itself, so whether breeds written before a failure stay cleared depends on
// the caller's.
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
    // Starts the change mask afresh: with both ranges to clear, a breed with HEAT 0 and GESTATION
    // set gets kBreedGestationBit only, and one whose mask stays 0 is not written.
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
  // Either failure returns before Commit, so neither delete is committed.
  if (!DeleteBreedsOfSpecie(database, species) || !DeleteSpecieRow(database, species)) return 0;
  return transaction.Commit();
}
