// The rules of offspring on the Breeding dialog's Results page: which animals may be
// linked to a dam's result, and what to ask before a link overrides recorded parents.
#pragma once

#include "db/breeding/BreedingResults.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"
#include <vector>

// Why `animal` may not become an offspring of `row` (the held entry of one of `dams`) of
// `breeding`: text 10617 (it is the sire), 10618 (a listed dam), 10619 (offspring of
// another listed dam: of her held entry, or for a dam whose entry is not held, as stored),
// 10620 (already offspring of this dam) or 10621 (linked to a result of another breeding,
// whose breeding key is `linkedBreeding`, 0 for none); 0 when it may.
int OffspringLinkRefusal(const AnimalRecord& animal, RecordId linkedBreeding, const BreedingRecord& breeding,
                         const std::vector<BreedingDamRow>& dams, const BreedingResultEntry& row);
// The question before the link overrides parents the animal records otherwise: text
// 10624 (both differ), 10622 (the father) or 10623 (the mother); 0 when nothing differs.
int OffspringParentsQuestion(const AnimalRecord& animal, RecordId sire, RecordId dam);
