/*
 * Checks the breeding rules as plain functions over records built in memory, with no database. One
 * small species table drives the sire, dam and offspring lookups. The other tests feed a single
 * animal or a few gestation values straight in.
 */
#include "breeding/OffspringLinkRules.h"
#include "breeding/BreedingPickers.h"
#include "db/breeding/BreedingHistory.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Horse 1, Donkey 2, Cattle 5; the crosses Mule 3 (horse mare, donkey sire) and Hinny 4
// (donkey jenny, horse stallion).
std::vector<SpecieRecord> Species() {
  std::vector<SpecieRecord> species(5);
  // Columns are the species' own key, its dam species and its sire species; two zeros mean the
  // species comes from no cross.
  const RecordId keys[5][3] = {{1, 0, 0}, {2, 0, 0}, {3, 1, 2}, {4, 2, 1}, {5, 0, 0}};
  for (size_t i = 0; i < species.size(); ++i) {
    species[i].AFID_SPE = keys[i][0];
    species[i].AFID_DAM = keys[i][1];
    species[i].AFID_SIRE = keys[i][2];
  }
  return species;
}

using Keys = std::vector<RecordId>;

}  // namespace

TEST(BreedingRules, TheSpeciesOfferedFollowTheCrossesOfTheSpeciesTable) {
  const std::vector<SpecieRecord> species = Species();
  EXPECT_EQ(SireSpeciesCandidates(species, {1}), (Keys{1, 2})) << "a mare: stallions, and donkeys for mules";
  EXPECT_EQ(SireSpeciesCandidates(species, {1, 1, 5}), (Keys{1, 2, 5}));
  EXPECT_EQ(SireSpeciesCandidates(species, {}), Keys{});
  EXPECT_EQ(DamSpeciesCandidates(species, 2), (Keys{1, 2})) << "a donkey sire: jennies, and mares for mules";
  EXPECT_EQ(DamSpeciesCandidates(species, 5), Keys{5});
  EXPECT_EQ(OffspringSpeciesCandidates(species, 2, 1), Keys{3}) << "donkey on mare: a mule";
  EXPECT_EQ(OffspringSpeciesCandidates(species, 1, 2), Keys{4});
  EXPECT_EQ(OffspringSpeciesCandidates(species, 1, 1), Keys{1});
  EXPECT_EQ(OffspringSpeciesCandidates(species, 5, 1), Keys{}) << "no cross names them";
}

TEST(BreedingRules, ParentsRecordedOtherwiseAreAskedAbout) {
  auto animal = std::make_unique<AnimalRecord>();
  const struct {
    RecordId father, mother;
    int question;
  } cases[] = {
      {0, 0, 0}, {7, 8, 0}, {9, 8, 10622}, {7, 9, 10623}, {9, 9, 10624}, {9, 0, 10622}, {0, 9, 10623}, {7, 0, 0},
  };
  // The proposed parents are 7 and 8. A stored parent of 0 raises no question, so {9, 0} asks
  // about the father alone.
  for (const auto& c : cases) {
    animal->AFID_FATHER = c.father;
    animal->AFID_MOTHER = c.mother;
    EXPECT_EQ(OffspringParentsQuestion(*animal, 7, 8), c.question) << c.father << "/" << c.mother;
  }
}

TEST(BreedingRules, ADamsHistorySpansHerResultsGestations) {
  GestationHistory history;
  // Gestations are packed as lowest * 1000000 + mean * 1000 + highest, so 112 carries just a
  // highest and 115 * 1000 just a mean. Zero parts are skipped; otherwise the lowest would be 0,
  // not 110.
  for (int32_t gestation : {112, 115 * 1000, 0, 110 * 1000000 + 113 * 1000 + 116}) history.add(gestation);
  EXPECT_EQ(history.count, 4) << "every result counts, with a gestation or not";
  EXPECT_EQ(history.lowest, 110);
  EXPECT_EQ(history.mean, 114) << "(115 + 113) / 2: only averages given";
  EXPECT_EQ(history.highest, 116);
}
