/*
 * Decides whether a chosen ancestor may enter a pedigree and fills it in when it may. Two tables
 * keyed by relation code drive the checks: one lists animals below the position, the other says
 * which slots to compare once the chosen tree is read. ChoosePedigreeAncestor therefore checks the
 * line on the current pedigree first and looks for repeats in a filled copy. CheckParentChoice
 * builds a temporary pedigree and takes the same path.
 */
#include "db/animals/PedigreeRules.h"

#include <algorithm>
#include <memory>

namespace {

struct LineEntry {
  std::vector<int32_t> relations;
  std::vector<int> slots;
};
// The path to kPedigreeDamDamDam passes slot 1 (dam) and slot 2 (her dam), hence {1, 2}; the path
// to kPedigreeSireDamSire passes slots 8 and 9, of which only 8 is male.
const LineEntry kLines[] = {
    {{kPedigreeDamDam, kPedigreeDamSireDam}, {1}},
    {{kPedigreeDamDamDam}, {1, 2}},
    {{kPedigreeDamSireSire}, {3}},
    {{kPedigreeSireDamDam}, {9}},
    {{kPedigreeSireDamSire, kPedigreeSireSire}, {8}},
    {{kPedigreeSireSireSire}, {8, 10}},
};

// For a parent or grandparent: the slots the chosen animal may not reappear in, and the
// slots (below it) whose animals may not appear in the chosen one's tree.
struct ConflictEntry {
  int32_t relation;
  std::vector<int> chosenNotIn;
  std::vector<int> below;
  std::vector<int> tree;
};
const ConflictEntry kConflicts[] = {
    {kPedigreeDam, {2, 4, 6}, {0}, {2, 4, 5, 3, 6, 7}},
    {kPedigreeSire, {10, 14, 12}, {0}, {9, 11, 12, 10, 13, 14}},
    {kPedigreeDamDam, {4}, {0, 1}, {4, 5}},
    {kPedigreeDamSire, {6}, {0, 1}, {6, 7}},
    {kPedigreeSireDam, {11}, {0, 8}, {11, 12}},
    {kPedigreeSireSire, {13}, {0, 8}, {13, 14}},
};

RecordId KeyOf(const Pedigree& pedigree, int slot) { return pedigree.slots[slot].AFID_ANI; }

}  // namespace

std::vector<int> PedigreeLineSlots(int32_t relation) {
  for (const LineEntry& line : kLines)
    if (std::find(line.relations.begin(), line.relations.end(), relation) != line.relations.end())
      return line.slots;
  return {};
}

bool PedigreeHasDescendant(RecordId animal, const Pedigree& pedigree, int32_t relation) {
  if (animal == 0) return false;
  if (animal == KeyOf(pedigree, 0)) return true;
  for (int slot : PedigreeLineSlots(relation))
    if (animal == KeyOf(pedigree, slot)) return true;
  return false;
}

bool IsPedigreeConflict(RecordId animal, const Pedigree& trial, int32_t relation) {
  for (const ConflictEntry& entry : kConflicts) {
    // Key 0 falls through to false; compared with the slots, it would match the empty ones.
    if (entry.relation != relation || animal == 0) continue;
    for (int slot : entry.chosenNotIn)
      if (animal == KeyOf(trial, slot)) return true;
    for (int below : entry.below) {
      const RecordId key = KeyOf(trial, below);
      if (key == 0) continue;  // an empty position repeats nothing
      for (int slot : entry.tree)
        if (key == KeyOf(trial, slot)) return true;
    }
    return false;
  }
  return false;
}

PedigreeChoice ChoosePedigreeAncestor(DbHandle database, RecordId chosen, int32_t relation, Pedigree& pedigree) {
  if (PedigreeHasDescendant(chosen, pedigree, relation)) return PedigreeChoice::kDescendant;
  // The fill overwrites a whole subtree, so it works on a copy that is dropped on a conflict.
  auto trial = std::make_unique<Pedigree>(pedigree);
  FillPedigreeSlots(database, relation, chosen, *trial);
  if (IsPedigreeConflict(chosen, *trial, relation)) return PedigreeChoice::kConflict;
  pedigree = *trial;
  return PedigreeChoice::kAllowed;
}

PedigreeChoice CheckParentChoice(DbHandle database, RecordId animal, RecordId dam, RecordId sire, int32_t relation,
                                 RecordId chosen) {
  if (chosen == 0) return PedigreeChoice::kAllowed;
  auto pedigree = std::make_unique<Pedigree>();
  // The key is enough, since the rules compare keys only. The fills below start at slots 1 and 8
  // and leave slot 0 alone.
  pedigree->slots[0].AFID_ANI = animal;
  FillPedigreeSlots(database, kPedigreeDam, dam, *pedigree);
  FillPedigreeSlots(database, kPedigreeSire, sire, *pedigree);
  return ChoosePedigreeAncestor(database, chosen, relation, *pedigree);
}
