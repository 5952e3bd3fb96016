// The species a picker offers (SpeciesPickerFill): a copy of the record with whether the
// picker lists it and whether its row starts chosen, never stored.
#pragma once

#include "db/records/SpeciesRecords.h"
struct SpeciesListRow {
  SpecieRecord specie;
  int32_t listed;    // the species pickers show only rows with this set
  int32_t selected;  // a picker row starts chosen with this set
};
