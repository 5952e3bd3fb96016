/*
 * Walks a species array up to its record with key 0 to match it with animals and names; a null
 * array yields no names and no match.
 */
#include "clipboards/ClipboardSpecies.h"

#include "core/texts/TextBuffer.h"

#include "TWACMisc.h"

#include <algorithm>

void SpeciesArrayFree::operator()(SpecieRecord* species) const {
  if (species) fnTWACMisc_Free(species);
}

QStringList SpeciesNamesWithAnimals(const SpecieRecord* species, const std::vector<ClipboardAnimal>& animals) {
  QStringList names;
  for (const SpecieRecord* s = species; s && s->AFID_SPE != 0; ++s) {
    // The test runs per species record, so names come out in array order and are not repeated when
    // several animals share a species.
    const bool used = std::any_of(animals.begin(), animals.end(),
                                  [&](const ClipboardAnimal& a) { return a.AFID_ANI != 0 && a.AFID_SPE == s->AFID_SPE; });
    if (used) names << TrimmedText(u'B', QString::fromUtf16(s->NAME));
  }
  return names;
}

const SpecieRecord* FindSpeciesByName(const SpecieRecord* species, const QString& name) {
  const QString wanted = TrimmedText(u'B', name);
  for (const SpecieRecord* s = species; s && s->AFID_SPE != 0; ++s)
    if (TrimmedText(u'B', QString::fromUtf16(s->NAME)) == wanted) return s;
  return nullptr;
}

std::vector<ClipboardAnimal> WithoutEndEntry(std::vector<ClipboardAnimal> animals) {
  // Removes entries with key 0 wherever they stand, not just at the end.
  std::erase_if(animals, [](const ClipboardAnimal& a) { return a.AFID_ANI == 0; });
  return animals;
}
