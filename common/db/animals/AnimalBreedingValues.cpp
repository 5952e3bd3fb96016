/*
 * Picks an animal's gestation and heat ranges by inheritance, and zeroes her own fields where a
 * range does not apply, so the caller's record changes too.
 */
#include "db/animals/AnimalBreedingValues.h"

namespace {

constexpr int16_t kFemale = 2;
constexpr int32_t kFixed = 0x1;
constexpr int32_t kLaysEggs = 0x2;

// The first range that is set: the animal's own, the breed's, the species'.
void Inherit(int32_t own, int32_t ofBreed, int32_t ofSpecie, int32_t* value, RangeSource* source) {
  // The last branch does not test for 0, so callers first make sure the species' range is set.
  if (own) {
    *value = own;
    *source = RangeSource::Animal;
  } else if (ofBreed) {
    *value = ofBreed;
    *source = RangeSource::Breed;
  } else {
    *value = ofSpecie;
    *source = RangeSource::Specie;
  }
}

}  // namespace

AnimalRangeView AnimalBreedingRanges(AnimalRecord& animal, const SpecieRecord& specie, const BreedRecord& breed) {
  AnimalRangeView view;
  view.applies = animal.GENDER == kFemale && (animal.FLAGS & kFixed) == 0;
  if (!view.applies) {
    animal.GESTATION = 0;
    animal.HEAT = 0;
    return view;
  }
  view.incubation = (specie.OPTIONS & kLaysEggs) != 0;
  view.heatShown = !view.incubation;
  // A species without gestation switches off both ranges, even ones the animal or breed holds;
  // heatShown stays as set, so heat may be shown but disabled.
  if (specie.GESTATION == 0) {
    animal.GESTATION = 0;
    animal.HEAT = 0;
    return view;
  }
  Inherit(animal.GESTATION, breed.GESTATION, specie.GESTATION, &view.gestation, &view.gestationSource);
  view.gestationEnabled = true;
  if (view.incubation || specie.HEAT == 0) {
    animal.HEAT = 0;
    return view;
  }
  Inherit(animal.HEAT, breed.HEAT, specie.HEAT, &view.heat, &view.heatSource);
  view.heatEnabled = true;
  return view;
}
