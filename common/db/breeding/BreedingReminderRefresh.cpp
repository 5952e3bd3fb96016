#include "db/breeding/BreedingReminderRefresh.h"

#include "core/breeding/BreedingVocabulary.h"
#include "db/breeding/BreedingResults.h"
#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr char16_t kBreedingReminderRefreshModule[] = u"ACFMBreeding";

// The (result, breeding) keys of the confirmed results, of one dam when `dam` is not 0.
int ConfirmedResults(DbHandle database, RecordId dam, std::vector<std::pair<RecordId, RecordId>>* keys) {
  const int t = kTableBreedingXref;
  auto row = std::make_unique<BreedingXrefRecord>();
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = TableOrdinal(t, u"AFID_BRX");
  bindings[1].ordinal = TableOrdinal(t, u"AFID_BRD");
  const auto take = [&](const BreedingXrefRecord& r) { keys->emplace_back(r.AFID_BRX, r.AFID_BRD); };
  const WhereCondition confirmed = IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, kResultConfirmed);
  if (dam != 0)
    return ForEachRow(database, TableList, t, {confirmed, Int32Condition(TableOrdinal(t, u"AFID_ANI"), dam)},
                      bindings, row.get(), take);
  return ForEachRow(database, TableList, t, {confirmed}, bindings, row.get(), take);
}

}  // namespace

DbResult RefreshBreedingReminders(DbHandle database, RecordId animal, RecordId species, RecordId breed) {
  auto given = std::make_unique<BreedingResultDam>();
  if (!ReadBreedingAnimal(database, animal, given->dam) ||
      !ReadRecordInto(database, species, given->species, ReadSpecie) ||
      !ReadRecordInto(database, breed, given->breed, ReadBreed))
    return DbLastFailure(database);

  std::vector<std::pair<RecordId, RecordId>> results;
  if (!ConfirmedResults(database, animal, &results)) return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);
  auto dam = std::make_unique<BreedingResultDam>();
  auto result = std::make_unique<BreedingXrefRecord>();
  auto breeding = std::make_unique<BreedingRecord>();
  int ok = 1;
  for (const auto& [resultKey, breedingKey] : results) {
    if (!ReadRecordInto(database, resultKey, *result, ReadBreedingXref) ||
        !ReadRecordInto(database, breedingKey, *breeding, ReadBreeding)) return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);
    if (animal != 0) {
      dam->dam = given->dam;
    } else if (!ReadBreedingAnimal(database, result->AFID_ANI, dam->dam)) return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);
    if (species != 0) {
      if (dam->dam.AFID_SPE != species) continue;
      dam->species = given->species;
    } else if (!ReadRecordInto(database, dam->dam.AFID_SPE, dam->species, ReadSpecie)) return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);
    if (breed != 0) {
      if (dam->dam.AFID_BRE != breed) continue;
      dam->breed = given->breed;
    } else if (!ReadRecordInto(database, dam->dam.AFID_BRE, dam->breed, ReadBreed)) return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);
    if (!UpdateBreedingReminders(database, *result, *dam, *breeding, 1)) ok = 0;
  }
  return ok ? DbSuccess() : DbLastFailure(database);
}
