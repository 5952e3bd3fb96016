/*
 * Collects the keys of a category's animals into one growing array that ends with a 0. The menu
 * flags are turned into a filter, the database read calls back for each animal that passes, and
 * the callback appends its key.
 */
#include "main/CategoryAnimals.h"

#include "main/FarmOpen.h"
#include "main/AppContext.h"

#include "db/animals/AnimalLists.h"
#include "ui/prompts/DbErrorBox.h"

#include "TWACMisc.h"

#include <cstring>

namespace {

constexpr int kGrowBy = 20;

// Appends a key to the 0-ended array, growing it while fewer than two entries are free.
bool Append(int32_t*& array, int& capacity, int& count, int32_t key) {
  // One entry is for the key and one for the closing 0. With capacity 20, a key at count 18 still
  // fits (20 - 18 = 2); at count 19 the array first grows to 40.
  if (capacity - count < 2) {
    auto* grown = static_cast<int32_t*>(fnTWACMisc_Alloc(sizeof(int32_t) * size_t(capacity + kGrowBy)));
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
  OwnerLinks owners;
  AnimalListFilter filter;
  filter.category = categoryKey;
  filter.hideNotActive = (MenuFlags & kMenuHideNotActive) != 0;
  if ((MenuFlags & kMenuHideNotOwned) && ReadOwnerLinks(db, &owners) == 1) filter.owners = &owners;

  int32_t* keys = nullptr;
  int capacity = 0;
  int count = 0;
  bool grown = true;
  AnimalListCounts counts;
  if (!ReadListedAnimals(
          db, filter,
          [&](const AnimalRecord& animal) { grown = grown && Append(keys, capacity, count, animal.AFID_ANI); },
          &counts))
    ReportDbError(window, db, kMainModule, __LINE__);
  if (count == 0) {
    fnTWACMisc_Free(keys);
    return nullptr;
  }
  return keys;
}
