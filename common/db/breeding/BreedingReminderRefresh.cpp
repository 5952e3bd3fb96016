#include "db/breeding/BreedingReminderRefresh.h"

#include "core/breeding/BreedingVocabulary.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/texts/TextUtil.h"
#include "db/breeding/BreedingResults.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/queries/QueryIo.h"
#include "db/records/JoinRecords.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

constexpr char16_t kBreedingReminderRefreshModule[] = u"ACFMBreeding";

// What a dam's reminders are computed from besides her species and breed.
struct DamValues {
  RecordId species = 0;
  RecordId breed = 0;
  int32_t gestation = 0;
};

// A confirmed result of one of the dams, with the columns its reminders are computed
// from (trimmed, as the readers give them).
struct ConfirmedResult {
  RecordId key = 0;
  RecordId dam = 0;
  std::u16string conceived;  // its CONCPTNDATE
  std::u16string bred;       // its breeding's DATE
  std::u16string removed;    // and RMVDATE
};

std::u16string Trimmed(char16_t* text) {
  TrimText(u'B', text);
  return text;
}

// The animals the refresh is for (the one of key `animal`, those of `species`, of
// `breed`: each when not 0), by key.
int ReadDams(DbHandle database, RecordId animal, RecordId species, RecordId breed,
             std::unordered_map<RecordId, DamValues>* dams) {
  const int t = kTableAnimals;
  WhereCondition conditions[4] = {};
  int count = 0;
  if (animal != 0) conditions[count++] = Int32Condition(TableOrdinal(t, u"AFID_ANI"), animal);
  if (species != 0) conditions[count++] = Int32Condition(TableOrdinal(t, u"AFID_SPE"), species);
  if (breed != 0) conditions[count++] = Int32Condition(TableOrdinal(t, u"AFID_BRE"), breed);
  ColumnBinding bindings[5] = {};
  bindings[0].ordinal = TableOrdinal(t, u"AFID_ANI");
  bindings[1].ordinal = TableOrdinal(t, u"AFID_SPE");
  bindings[2].ordinal = TableOrdinal(t, u"AFID_BRE");
  bindings[3].ordinal = TableOrdinal(t, u"GESTATION");
  auto row = std::make_unique<AnimalRecord>();
  return ForEachRow(database, TableList, t, conditions, bindings, row.get(), [&](const AnimalRecord& dam) {
    (*dams)[dam.AFID_ANI] = DamValues{dam.AFID_SPE, dam.AFID_BRE, dam.GESTATION};
  });
}

// The confirmed results of the dams (of `animal` alone when it is not 0) with their
// breedings' dates, in key order.
int ReadConfirmedResults(DbHandle database, RecordId animal, const std::unordered_map<RecordId, DamValues>& dams,
                         std::vector<ConfirmedResult>* results) {
  const int j = kJoinBreedingResult;
  const auto ordinal = [&](const char16_t* column, const char16_t* table) {
    return ColumnOrdinal(JoinList, j, column, table);
  };
  ColumnBinding bindings[6] = {};
  bindings[0].ordinal = ordinal(u"AFID_BRX", u"dbBreedingXref");
  bindings[1].ordinal = ordinal(u"AFID_ANI", u"dbBreedingXref");
  bindings[2].ordinal = ordinal(u"CONCPTNDATE", u"dbBreedingXref");
  bindings[3].ordinal = ordinal(u"DATE", u"dbBreeding");
  bindings[4].ordinal = ordinal(u"RMVDATE", u"dbBreeding");
  const WhereCondition link = JoinCondition(ordinal(u"AFID_BRD", u"dbBreedingXref"), ordinal(u"AFID_BRD", u"dbBreeding"));
  const WhereCondition confirmed =
      IntCondition(ordinal(u"TYPE", u"dbBreedingXref"), kValueInt16, kResultConfirmed);
  auto row = std::make_unique<BreedingResultJoinRecord>();
  const auto take = [&](BreedingResultJoinRecord& joined) {
    if (!dams.count(joined.breedingXref.AFID_ANI)) return;
    results->push_back(ConfirmedResult{joined.breedingXref.AFID_BRX, joined.breedingXref.AFID_ANI,
                                       Trimmed(joined.breedingXref.CONCPTNDATE), Trimmed(joined.breeding.DATE),
                                       Trimmed(joined.breeding.RMVDATE)});
  };
  const int read =
      animal != 0
          ? ForEachRow(database, JoinList, j, {link, confirmed, Int32Condition(ordinal(u"AFID_ANI", u"dbBreedingXref"), animal)},
                       bindings, row.get(), take)
          : ForEachRow(database, JoinList, j, {link, confirmed}, bindings, row.get(), take);
  std::sort(results->begin(), results->end(),
            [](const ConfirmedResult& a, const ConfirmedResult& b) { return a.key < b.key; });
  return read;
}

// Records read by key once for all the results that need them.
template <class Record>
class RecordsByKey {
 public:
  explicit RecordsByKey(int (*read)(DbHandle, RecordId, Record**, PrivateHeap*)) : read_(read) {}
  // The record of `key` (cleared for 0 or a key no row has), or null after a failure.
  const Record* Find(DbHandle database, RecordId key) {
    auto& held = records_[key];
    if (!held) {
      auto record = std::make_unique<Record>();
      if (!ReadRecordInto(database, key, *record, read_)) {
        records_.erase(key);
        return nullptr;
      }
      held = std::move(record);
    }
    return held.get();
  }

 private:
  int (*read_)(DbHandle, RecordId, Record**, PrivateHeap*);
  std::map<RecordId, std::unique_ptr<Record>> records_;
};

}  // namespace

DbResult RefreshBreedingReminders(DbHandle database, RecordId animal, RecordId species, RecordId breed) {
  // One transaction for every reminder (joining the caller's): a failure part way leaves
  // them all as they were, and nobody else writes meanwhile, so the reminders read are the
  // stored ones when they are written.
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);

  std::unordered_map<RecordId, DamValues> dams;
  std::vector<ConfirmedResult> results;
  if (!ReadDams(database, animal, species, breed, &dams) ||
      (!dams.empty() && !ReadConfirmedResults(database, animal, dams, &results)))
    return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);

  RecordsByKey<SpecieRecord> speciesByKey(&ReadSpecie);
  RecordsByKey<BreedRecord> breedsByKey(&ReadBreed);
  // The result and its breeding carry only the columns the reminders are computed from.
  auto result = std::make_unique<BreedingXrefRecord>();
  auto breeding = std::make_unique<BreedingRecord>();
  auto dam = std::make_unique<BreedingResultDam>();
  RecordReminderPass reminders = BreedingReminderPass(database, 0);
  for (const ConfirmedResult& confirmed : results) {
    const DamValues& values = dams.at(confirmed.dam);
    const SpecieRecord* ofSpecies = speciesByKey.Find(database, values.species);
    const BreedRecord* ofBreed = breedsByKey.Find(database, values.breed);
    if (!ofSpecies || !ofBreed) return DbLastFailure(database);
    dam->dam = ListedAnimal{};
    dam->dam.AFID_ANI = confirmed.dam;
    dam->dam.AFID_SPE = values.species;
    dam->dam.AFID_BRE = values.breed;
    dam->dam.GESTATION = values.gestation;
    dam->species = *ofSpecies;
    dam->breed = *ofBreed;
    result->AFID_BRX = confirmed.key;
    result->AFID_ANI = confirmed.dam;
    result->TYPE = kResultConfirmed;
    CopyText(confirmed.conceived.c_str(), result->CONCPTNDATE, int(std::size(result->CONCPTNDATE)), 0);
    CopyText(confirmed.bred.c_str(), breeding->DATE, int(std::size(breeding->DATE)), 0);
    CopyText(confirmed.removed.c_str(), breeding->RMVDATE, int(std::size(breeding->RMVDATE)), 0);
    if (!reminders.BeginInTransaction(confirmed.key)) return DbFailure(database, kBreedingReminderRefreshModule, __LINE__);
    if (!UpdateBreedingReminders(reminders, *result, *dam, *breeding)) return DbLastFailure(database);
  }
  if (!transaction.Commit()) return DbLastFailure(database);
  return DbSuccess();
}
