/*
 * Collects the keys of the animals linked to one category, or to any category when the key is 0,
 * as a 0-ended array. A join query delivers the rows one at a time into a single record, the
 * menu's hide options filter them, and Append() stores the keys that remain. The array comes from
 * fnTWACMisc_Alloc, so whoever receives it has to release it with fnTWACMisc_Free.
 */
#include "main/ACFMCategoryAnimals.h"

#include "main/ACFMFarmOpen.h"
#include "main/ACFMMain.h"

#include "db/ContactLinks.h"
#include "db/DbError.h"
#include "db/JoinRecords.h"
#include "db/QueryIo.h"
#include "db/Schema.h"

#include "TWACMisc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kGrowBy = 20;

// Whether one of the animal's owners is among the farm's owners.
bool OwnedByFarm(DbHandle db, RecordId animal, const std::vector<RecordId>& farmOwners) {
  for (RecordId owner : GetLinkedContactIds(db, animal, kLinkAnimal, kContactOwner))
    if (std::find(farmOwners.begin(), farmOwners.end(), owner) != farmOwners.end()) return true;
  return false;
}

// Appends a key to the 0-ended array, growing it while fewer than two entries are free.
bool Append(int32_t*& array, int& capacity, int& count, int32_t key) {
  // Two free entries are needed, one for the key and one for the ending 0. With room for 20, the
  // 19th key still fits; the 20th finds one entry free and the array grows to 40.
  if (capacity - count < 2) {
    auto* grown = static_cast<int32_t*>(fnTWACMisc_Alloc(sizeof(int32_t) * size_t(capacity + kGrowBy)));
    // The old array is still intact and ended by 0 here, so the caller keeps the keys gathered so
    // far.
    if (!grown) return false;
    if (array) std::memcpy(grown, array, sizeof(int32_t) * size_t(count));
    fnTWACMisc_Free(array);
    array = grown;
    capacity += kGrowBy;
  }
  array[count++] = key;
  array[count] = 0;
  return true;
}

}  // namespace

int32_t* GetCategoryAnimalIds(QWidget* window, DbHandle db, RecordId categoryKey) {
  // Stays empty unless animals of other owners are to be hidden. It is also empty when the farm
  // has no linked owners, and then the owner filter below drops nothing.
  std::vector<RecordId> farmOwners;
  if (MenuFlags & kMenuHideNotOwned) farmOwners = GetLinkedContactIds(db, 0, kLinkFarm, kContactOwner);

  const int j = kJoinCategoryAnimal;
  const int16_t linkAnimal = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbCatXref");
  const int16_t linkCategory = ColumnOrdinal(JoinList, j, u"AFID_CAT", u"dbCatXref");
  const int16_t animalKey = ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbAnimals");
  const int16_t animalFlags = ColumnOrdinal(JoinList, j, u"FLAGS", u"dbAnimals");
  const Conditions all = {JoinCondition(linkAnimal, animalKey)};
  const Conditions ofCategory = {JoinCondition(linkAnimal, animalKey), UInt32Condition(linkCategory, categoryKey)};
  ColumnBinding bindings[4] = {};
  bindings[0].ordinal = linkAnimal;
  bindings[1].ordinal = animalKey;
  bindings[2].ordinal = animalFlags;
  auto row = std::make_unique<CategoryAnimalJoinRecord>();

  int32_t* keys = nullptr;
  int capacity = 0;
  int count = 0;
  QueryId query = 0;
  if (!fnODBCProcessRecord(db, u"", j, kOpSelectDistinctCursor, JoinList, bindings,
                           (categoryKey ? ofCategory : all).data(), 0, 0, 0, row.get(), &query)) {
    ReportDbError(window, db, kMainModule, __LINE__);
  } else {
    for (;;) {
      int gotRow = 0;
      if (!fnODBCGetQuery(db, query, bindings, &gotRow)) {
        ReportDbError(window, db, kMainModule, __LINE__);
        break;
      }
      if (!gotRow) break;
      const AnimalRecord& animal = row->animal;
      if ((MenuFlags & kMenuHideNotActive) && !(animal.FLAGS & 0x2)) continue;
      if (!farmOwners.empty() && !OwnedByFarm(db, animal.AFID_ANI, farmOwners)) continue;
      if (!Append(keys, capacity, count, animal.AFID_ANI)) break;
    }
    // Reached after an error or a failed Append() as well, so an opened query is ended on each way
    // out of the loop.
    fnODBCEndQuery(db, query);
  }
  // No match gives null rather than an array holding only the 0, so callers must test the pointer
  // before reading.
  if (count == 0) {
    fnTWACMisc_Free(keys);
    return nullptr;
  }
  return keys;
}
