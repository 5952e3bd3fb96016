/*
 * Combines the main window's Hide options with the caller's choices into one AnimalListFilter,
 * then copies key, species and name of each record the reader passes to the callback.
 */
#include "animals/ClipboardAnimals.h"

#include <algorithm>

#include "animals/AnimalViewOptions.h"
#include "db/animals/AnimalLists.h"
#include "ui/prompts/DbErrorBox.h"

namespace {

constexpr char16_t kClipboardModule[] = u"ACFMClipboard";

}  // namespace

std::vector<ClipboardAnimal> QueryClipboardRows(QWidget* window, DbHandle database, RecordId category,
                                                const SpecieRecord* species, int allGenders) {
  OwnerLinks owners;
  // Owners are compared only when the option is on and ReadOwnerLinks() returns exactly 1;
  // otherwise filter.owners stays null.
  const bool ownerFilter = (MenuFlags & kMenuHideNotOwned) && ReadOwnerLinks(database, &owners) == 1;
  std::vector<RecordId> speciesKeys;
  for (const SpecieRecord* s = species; s && s->AFID_SPE != 0; ++s) speciesKeys.push_back(s->AFID_SPE);

  AnimalListFilter filter;
  filter.category = category;
  filter.species = species ? &speciesKeys : nullptr;
  filter.gender = allGenders ? kAnyGender : kGenderFemale;
  filter.hideNotActive = (MenuFlags & kMenuHideNotActive) != 0;
  filter.owners = ownerFilter ? &owners : nullptr;

  std::vector<ClipboardAnimal> animals;
  AnimalListCounts counts;
  if (!ReadListedAnimals(
          database, filter,
          [&](const AnimalRecord& animal) {
            ClipboardAnimal& entry = animals.emplace_back();
            entry.AFID_ANI = animal.AFID_ANI;
            entry.AFID_SPE = animal.AFID_SPE;
            // Copies the full fixed-size array, so ClipboardAnimal::NAME must be at least as long
            // as AnimalRecord::NAME.
            std::copy(std::begin(animal.NAME), std::end(animal.NAME), entry.NAME);
          },
          &counts))
    ReportDbError(window, database, kClipboardModule, __LINE__);
  if (!animals.empty()) animals.emplace_back();
  return animals;
}
