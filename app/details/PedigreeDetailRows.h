// The pedigree rows of the second details list: one row per ancestor position of the
// animal of a Details-1 pedigree row (kind 256, key 0, the position's relation code as
// field, a copy of the ancestor), and the operations the in-place editing keeps them
// consistent with.
#pragma once

#include "db/animals/PedigreeSlots.h"
#include "details/DetailNodes.h"

#include <cstdint>

// The rows of the pedigree of the animal whose key the Details-1 node's field holds:
// the sire's side first, then the dam's; each parent followed by its sire's line, then
// its dam's. The sire and dam rows always; the others when the position holds an animal
// or empty fields are shown. Returns 1.
int FillPedigreeDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& pedigreeNode);

// Puts the node's animal into slot 0 and the animal of every pedigree row into the slot
// of its code. Returns 1.
int LoadPedigreeFromDetailRows(const RecordListView* list, Pedigree& pedigree, const ListNode& pedigreeNode);
// For each row of a position above `relation` whose animal differs from the pedigree's:
// copies the pedigree's animal into the row and ORs the row's code into *changedMask.
// Returns 1.
int ApplyPedigreeToDetailRows(RecordListView* list, int32_t relation, const Pedigree& pedigree,
                              uint32_t* changedMask);
// For each row of a position above `relation`: copies the pedigree's animal into the row
// and clears its code from *changedMask. Returns 1.
int ResetPedigreeDetailRows(RecordListView* list, int32_t relation, const Pedigree& pedigree, uint32_t* changedMask);

// The animal whose parent the row's position is: for the dam and sire rows the animal
// selected in the animals list (`selectedAnimal`, may be null), else the animal of the
// row of the child position. Fills its key, species and AFID_BRX and returns 1; returns
// 0 with all three 0 when there is none.
int GetPedigreeRowChild(const RecordListView* list, const ListNode& pedigreeRow, const ListedAnimal* selectedAnimal,
                        RecordId* species, RecordId* child, RecordId* childBreedingResult);
// 1 when `candidate` may not stand in the row's position: it already stands on the
// position's own line of descent on the same side of the sex, or it is the animal itself
// (`selectedAnimal`).
int IsPedigreeLineConflict(const RecordListView* list, RecordId candidate, const ListNode& pedigreeRow,
                           RecordId selectedAnimal);
