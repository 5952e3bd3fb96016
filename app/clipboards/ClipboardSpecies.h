// The species and animals a clipboard offers: the species array it loads (owned, freed
// with the utility library's heap), the species of it that the chosen animals belong
// to, and looking a species up by the name a combo shows.
#pragma once

#include "animals/ClipboardAnimals.h"

#include "db/records/SpeciesRecords.h"
#include <QStringList>

#include <memory>
#include <vector>

struct SpeciesArrayFree {
  void operator()(SpecieRecord* species) const;
};
// An array of species ended by a record with key 0, as the species loaders return it.
using SpeciesArray = std::unique_ptr<SpecieRecord, SpeciesArrayFree>;

// The trimmed names of the species of `species` that at least one of `animals` has.
QStringList SpeciesNamesWithAnimals(const SpecieRecord* species, const std::vector<ClipboardAnimal>& animals);
// The species whose trimmed name equals `name`, or null.
const SpecieRecord* FindSpeciesByName(const SpecieRecord* species, const QString& name);
// The animals of `animals` (ended by a zero entry or not) without that end entry.
std::vector<ClipboardAnimal> WithoutEndEntry(std::vector<ClipboardAnimal> animals);
