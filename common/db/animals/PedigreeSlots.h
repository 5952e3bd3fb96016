// An animal's three-generation pedigree in memory: the animal, its dam and sire, the
// four grandparents and the eight great-grandparents, read along the parent links.
#pragma once

#include "db/records/AnimalRecords.h"
#include "TWACODBC.h"

#include <cstdint>

// A position in the tree, 1 shifted by its place in a preorder walk (animal, dam, dam's
// dam, her dam, her sire, dam's sire, ...). The codes are also the field bits of the
// pedigree rows of the details list.
enum PedigreeRelation : int32_t {
  kPedigreeAnimal = 1,
  kPedigreeDam = 2,
  kPedigreeDamDam = 4,
  kPedigreeDamDamDam = 8,
  kPedigreeDamDamSire = 16,
  kPedigreeDamSire = 32,
  kPedigreeDamSireDam = 64,
  kPedigreeDamSireSire = 128,
  kPedigreeSire = 256,
  kPedigreeSireDam = 512,
  kPedigreeSireDamDam = 1024,
  kPedigreeSireDamSire = 2048,
  kPedigreeSireSire = 4096,
  kPedigreeSireSireDam = 8192,
  kPedigreeSireSireSire = 16384,
};

constexpr int kPedigreeSlotCount = 15;

// The slots are stored per side: the parent, its two parents, then their four parents.
// An empty position is an all-zero record. Large: keep it on the heap.
struct Pedigree {
  int32_t changed;
  AnimalRecord slots[kPedigreeSlotCount];
};

// The slot of a relation code, -1 for anything else.
int PedigreeSlotOf(int32_t relation);
// The relation code of a slot (0 to 14), 0 for anything else.
int32_t PedigreeRelationOf(int slot);
// The dam and sire slots of a slot's animal, -1 beyond the third generation.
int PedigreeDamSlotOf(int slot);
int PedigreeSireSlotOf(int slot);
// The relation whose dam or sire `relation` is; 0 for the animal and non-codes.
int32_t PedigreeChildOf(int32_t relation);
// The codes of the positions above `relation` (its ancestors in the tree), ORed.
int32_t PedigreeAncestorsOf(int32_t relation);

// Replaces the subtree of `relation` (the position and its ancestors): clears it, reads
// `animal` into the position and its ancestors along the parent links. An animal born of
// a recorded breeding result takes its dam from the result and its sire from the
// result's breeding. Three generations are the whole depth, so a cycle in the stored
// links cannot run on. Relation 1 with animal 0 empties the whole tree.
void FillPedigreeSlots(DbHandle database, int32_t relation, RecordId animal, Pedigree& pedigree);
