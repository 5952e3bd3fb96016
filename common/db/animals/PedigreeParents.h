// Writing a pedigree back: the dam and sire links (AFID_MOTHER, AFID_FATHER) of the
// animals in the tree. Parents that come from a breeding result are never written over.
#pragma once

#include "db/DbError.h"
#include "db/animals/PedigreeSlots.h"
#include "db/records/AnimalRecords.h"

#include <cstdint>
#include <string>

// Stores `dam` and `sire` as the parents of `child` (0 removes a parent), changing only
// the links that differ; the caller's record keeps its old values. A child with key 0 or
// born of a breeding result is left alone. 1 when nothing needed writing, else the
// writer's result (a failure is logged and the library's error stays readable).
int SetAnimalParents(DbHandle database, const AnimalRecord& child, RecordId dam, RecordId sire);

// The seven parent pairs in the order they are written: the slot of the child, its dam's
// and its sire's slot, and the pair's two codes as change bits.
struct PedigreeParentPair {
  int child;
  int dam;
  int sire;
  uint32_t bits;
};
extern const PedigreeParentPair kPedigreeParentPairs[7];

// Writes the parents of every pair whose bits meet `pairBits` (all pairs: ~0u), in pair
// order, as one transaction: a failed write leaves the farm as it was. Success, or the
// failure (logged by the writer; taken before the undoing of the transaction leaves the
// library no error to read).
DbResult WritePedigreeParents(DbHandle database, const Pedigree& pedigree, uint32_t pairBits = ~0u);

// The details pane's save: writes the pairs with a bit in `*pendingBits` and, when that
// succeeded, clears both bits of each pair written. Success when no pair was pending.
DbResult SavePedigreeParents(DbHandle database, uint32_t* pendingBits, const Pedigree& pedigree);
