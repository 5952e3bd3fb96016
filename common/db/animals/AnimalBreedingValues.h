// The gestation (or incubation) and heat-cycle ranges an animal's editor shows: her own
// when she has them, else her breed's, else her species'; none for a male, an animal of
// unknown gender or a spayed female, and no heat cycle for a species that lays eggs.
#pragma once

#include "db/records/AnimalRecords.h"
#include "db/records/SpeciesRecords.h"
enum class RangeSource { None, Animal, Breed, Specie };

struct AnimalRangeView {
  bool applies = false;     // a female that is not spayed
  bool incubation = false;  // her species lays eggs: the gestation is an incubation
  int32_t gestation = 0;    // the range shown (GestationTriple)
  RangeSource gestationSource = RangeSource::None;
  bool gestationEnabled = false;
  int32_t heat = 0;
  RangeSource heatSource = RangeSource::None;
  bool heatEnabled = false;
  bool heatShown = false;
};

// The view of the animal's ranges. Clears the animal's GESTATION and HEAT where they do
// not apply (so they are not stored with her), as the editor does when it shows them.
AnimalRangeView AnimalBreedingRanges(AnimalRecord& animal, const SpecieRecord& specie, const BreedRecord& breed);
