// The rules a choice of ancestor must pass before it goes into a pedigree: an animal may
// not stand above itself on its own line, and a pedigree may not repeat an animal where
// the chosen ancestor's own tree meets the rest. The pedigree dialog, the details pane's
// pedigree rows and the parents chosen in an animal's editor share them.
#pragma once

#include "db/animals/PedigreeSlots.h"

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

// What the rules make of a choice of ancestor.
enum class PedigreeChoice { kAllowed, kDescendant, kConflict };

// Puts `chosen` into position `relation` of `pedigree`, with its ancestors read along
// the parent links, unless it is a descendant there (PedigreeHasDescendant) or its tree
// repeats an animal (IsPedigreeConflict); a refused choice leaves the pedigree as it was.
PedigreeChoice ChoosePedigreeAncestor(DbHandle database, RecordId chosen, int32_t relation, Pedigree& pedigree);

// The same rules for a parent chosen in an animal's editor, before anything is stored:
// `animal` has `dam` and `sire` there and is to get `chosen` as its dam (`relation`
// kPedigreeDam) or sire (kPedigreeSire). Choosing no parent is always allowed.
PedigreeChoice CheckParentChoice(DbHandle database, RecordId animal, RecordId dam, RecordId sire, int32_t relation,
                                 RecordId chosen);
