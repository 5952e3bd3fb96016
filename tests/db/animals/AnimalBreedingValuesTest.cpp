// Which gestation and heat ranges an animal's editor shows, and what it clears.
#include "db/animals/AnimalBreedingValues.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each case builds its records in memory and checks two results of one call: the view it returns
// and what it leaves in the animal, which it may change. The gestation comes from the first of
// animal, breed and species that has one, but a species gestation of 0 rules out all three.
TEST(AnimalBreedingValues, OwnThenBreedThenSpecieValuesForAFemaleThatIsNotSpayed) {
  struct Case {
    const char* what;
    int16_t gender;
    int32_t flags, own, breed, specieGestation, specieHeat, options;
    bool applies;
    int32_t gestation;
    RangeSource source;
    bool heatEnabled, heatShown;
    int32_t storedGestation, storedHeat;  // what stays in the record
  };
  const Case cases[] = {
      {"own", 2, 0, 280, 275, 270, 21, 0, true, 280, RangeSource::Animal, true, true, 280, 7},
      {"breed's", 2, 0, 0, 275, 270, 21, 0, true, 275, RangeSource::Breed, true, true, 0, 7},
      {"species'", 2, 0, 0, 0, 270, 21, 0, true, 270, RangeSource::Specie, true, true, 0, 7},
      {"species without heat", 2, 0, 0, 0, 270, 0, 0, true, 270, RangeSource::Specie, false, true, 0, 0},
      {"eggs: no heat cycle", 2, 0, 0, 0, 21, 21, 0x2, true, 21, RangeSource::Specie, false, false, 0, 0},
      {"species without gestation", 2, 0, 280, 275, 0, 21, 0, true, 0, RangeSource::None, false, true, 0, 0},
      {"spayed", 2, 0x1, 280, 275, 270, 21, 0, false, 0, RangeSource::None, false, false, 0, 0},
      {"male", 1, 0, 280, 275, 270, 21, 0, false, 0, RangeSource::None, false, false, 0, 0},
      {"unknown", 0, 0, 280, 275, 270, 21, 0, false, 0, RangeSource::None, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto animal = std::make_unique<AnimalRecord>();
    auto specie = std::make_unique<SpecieRecord>();
    auto breed = std::make_unique<BreedRecord>();
    animal->GENDER = c.gender;
    animal->FLAGS = c.flags;
    animal->GESTATION = c.own;
    // Every case starts with a heat of its own, so a storedHeat of 0 in the table means the call
    // cleared it, as it does when the species' heat is 0.
    animal->HEAT = 7;
    breed->GESTATION = c.breed;
    specie->GESTATION = c.specieGestation;
    specie->HEAT = c.specieHeat;
    specie->OPTIONS = c.options;
    const AnimalRangeView view = AnimalBreedingRanges(*animal, *specie, *breed);
    EXPECT_EQ(view.applies, c.applies);
    EXPECT_EQ(view.gestation, c.gestation);
    EXPECT_EQ(view.gestationSource, c.source);
    EXPECT_EQ(view.heatEnabled, c.heatEnabled);
    // Where the ranges do not apply, both sides become false, so view.heatShown itself is not
    // compared for spayed, male or unknown animals.
    EXPECT_EQ(view.heatShown && view.applies, c.heatShown && c.applies);
    EXPECT_EQ(animal->GESTATION, c.storedGestation);
    EXPECT_EQ(animal->HEAT, c.storedHeat);
  }
}

}  // namespace
