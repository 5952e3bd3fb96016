/*
 * Decides by text number whether an animal may be linked as offspring and whether its recorded
 * parents need a question first. Both functions only compare the records passed in, and 0 means
 * there is no objection.
 */
#include "breeding/OffspringLinkRules.h"

#include <algorithm>

namespace {

bool HasOffspring(const BreedingResultEntry& row, RecordId animal) {
  return std::any_of(row.offspring.begin(), row.offspring.end(),
                     [&](const BreedingOffspring& entry) { return entry.animal.AFID_ANI == animal; });
}

}  // namespace

// The checks run in order and the first match wins: a sire who is also linked to another breeding
// gets 10617, not 10621.
int OffspringLinkRefusal(const AnimalRecord& animal, RecordId linkedBreeding, const BreedingRecord& breeding,
                         const std::vector<BreedingDamRow>& dams, const BreedingResultEntry& row) {
  const RecordId key = animal.AFID_ANI;
  if (key == breeding.AFID_SIRE) return 10617;
  if (std::any_of(dams.begin(), dams.end(), [&](const BreedingDamRow& d) { return d.listed.AFID_ANI == key; }))
    return 10618;
  // A dam whose entry is not held has her stored offspring: those linked to her result.
  if (std::any_of(dams.begin(), dams.end(), [&](const BreedingDamRow& d) {
        // Entries are compared by address, so the current row is passed over here and its own
        // offspring reach the 10620 check.
        if (d.entry) return d.entry.get() != &row && HasOffspring(*d.entry, key);
        return d.result != 0 && animal.AFID_BRX == d.result;
      }))
    return 10619;
  if (HasOffspring(row, key)) return 10620;
  if (linkedBreeding != 0 && linkedBreeding != breeding.AFID_BRD) return 10621;
  return 0;
}

// An unset parent never counts as differing: father 12 against sire 15 with no mother recorded
// gives 10622.
int OffspringParentsQuestion(const AnimalRecord& animal, RecordId sire, RecordId dam) {
  const bool fatherSet = animal.AFID_FATHER != 0;
  const bool motherSet = animal.AFID_MOTHER != 0;
  const bool fatherDiffers = fatherSet && animal.AFID_FATHER != sire;
  const bool motherDiffers = motherSet && animal.AFID_MOTHER != dam;
  if (fatherDiffers && motherDiffers) return 10624;
  if (fatherDiffers) return 10622;
  if (motherDiffers) return 10623;
  return 0;
}
