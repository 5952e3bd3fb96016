// The rows of the species and breeds lists: a copy of the record with what the lists
// keep beside it, never stored.
#pragma once

#include "db/records/SpeciesRecords.h"
struct SpeciesListRow {
  SpecieRecord specie;
  int32_t listed;    // the species pickers show only rows with this set
  int32_t selected;  // a picker row starts chosen with this set
  // The names of the dam and sire species, read the first time the list shows them.
  char16_t damSpecieName[51];
  char16_t sireSpecieName[51];
};

struct BreedListRow {
  BreedRecord breed;
  SpecieRecord specie;  // the breed's species, read on first need (key 0 until then)
};
