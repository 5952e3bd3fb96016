// The rules a choice of ancestor must pass before it goes into a pedigree: an animal may
// not stand above itself on its own line, and a pedigree may not repeat an animal where
// the chosen ancestor's own tree meets the rest. The pedigree dialog and the details
// pane's pedigree rows share them.
#pragma once

#include "db/PedigreeSlots.h"

#include <vector>

// The slots on the path from the animal up to `relation` that hold animals of the
// position's gender, besides slot 0: an animal found there already stands below the
// position on its own line. Empty for the dam and sire and for the positions whose line
// has no other animal of their gender.
std::vector<int> PedigreeLineSlots(int32_t relation);

// True when `animal` may not go into `relation` because it already stands below it: it
// is the animal of slot 0 or one of the PedigreeLineSlots.
bool PedigreeHasDescendant(RecordId animal, const Pedigree& pedigree, int32_t relation);

// True when `trial`, a pedigree in which `animal` and its ancestors were just filled into
// the subtree of `relation` (FillPedigreeSlots), repeats an animal: the chosen parent or
// grandparent shows up again above itself, or the animal below it (slot 0, or the parent
// for a grandparent) shows up in the chosen one's tree. Checked for the parents and
// grandparents; the great-grandparents have no tree of their own here.
bool IsPedigreeConflict(RecordId animal, const Pedigree& trial, int32_t relation);
