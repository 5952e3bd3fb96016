/*
 * Converts between relation codes and storage slots and loads pedigree subtrees from the database.
 * Codes follow a preorder walk while slots are grouped by side, so the conversions go through
 * three parallel tables indexed by slot. SubtreeSlots turns a position into a set of slot bits,
 * which the ancestor query and the fill both use. FillPedigreeSlots clears that set, reads the top
 * animal and works upward, each generation supplying the keys for the next.
 */
#include "db/animals/PedigreeSlots.h"

#include "db/rows/RowAccess.h"

#include <memory>

namespace {

constexpr int32_t kRelationOfSlot[kPedigreeSlotCount] = {1, 2, 4, 32, 8, 16, 64, 128, 256, 512, 4096, 1024, 2048, 8192, 16384};
constexpr int kDamSlot[kPedigreeSlotCount] = {1, 2, 4, 6, -1, -1, -1, -1, 9, 11, 13, -1, -1, -1, -1};
constexpr int kSireSlot[kPedigreeSlotCount] = {8, 3, 5, 7, -1, -1, -1, -1, 10, 12, 14, -1, -1, -1, -1};
// Children in the order their parents are read: one generation after the other.
constexpr int kChildrenInOrder[] = {0, 1, 8, 2, 3, 9, 10};

// The slots of the subtree of `slot` as bits.
uint32_t SubtreeSlots(int slot) {
  // The -1 of a missing parent slot ends the recursion. SubtreeSlots(2) sets bits 2, 4 and 5,
  // which is 0x34.
  if (slot < 0) return 0;
  return (1u << slot) | SubtreeSlots(kDamSlot[slot]) | SubtreeSlots(kSireSlot[slot]);
}

// A slot whose read fails stays empty, as an unknown ancestor does (the reader logged it).
void ReadSlot(DbHandle database, RecordId animal, AnimalRecord& slot) {
  if (!ReadRecordInto(database, animal, slot, &ReadAnimal)) ClearRecord(slot);
}

}  // namespace

int PedigreeSlotOf(int32_t relation) {
  for (int slot = 0; slot < kPedigreeSlotCount; ++slot)
    if (kRelationOfSlot[slot] == relation) return slot;
  return -1;
}

int32_t PedigreeRelationOf(int slot) { return slot >= 0 && slot < kPedigreeSlotCount ? kRelationOfSlot[slot] : 0; }
int PedigreeDamSlotOf(int slot) { return slot >= 0 && slot < kPedigreeSlotCount ? kDamSlot[slot] : -1; }
int PedigreeSireSlotOf(int slot) { return slot >= 0 && slot < kPedigreeSlotCount ? kSireSlot[slot] : -1; }

int32_t PedigreeChildOf(int32_t relation) {
  const int slot = PedigreeSlotOf(relation);
  // Covers -1 as well as slot 0: an unknown code would otherwise match the -1 entries of the
  // parent tables and answer the code of slot 4.
  if (slot <= 0) return 0;
  for (int child = 0; child < kPedigreeSlotCount; ++child)
    if (kDamSlot[child] == slot || kSireSlot[child] == slot) return kRelationOfSlot[child];
  return 0;
}

int32_t PedigreeAncestorsOf(int32_t relation) {
  const int slot = PedigreeSlotOf(relation);
  if (slot < 0) return 0;
  // These are slot bits, not relation codes: relation 2 leaves slots 2 to 7, which the loop turns
  // into 4|32|8|16|64|128 = 252.
  const uint32_t slots = SubtreeSlots(slot) & ~(1u << slot);
  int32_t codes = 0;
  for (int s = 0; s < kPedigreeSlotCount; ++s)
    if (slots & (1u << s)) codes |= kRelationOfSlot[s];
  return codes;
}

void FillPedigreeSlots(DbHandle database, int32_t relation, RecordId animal, Pedigree& pedigree) {
  const int top = PedigreeSlotOf(relation);
  if (top < 0) return;
  const uint32_t subtree = SubtreeSlots(top);
  // Must come before the reads: the loop below skips the parents of an empty animal, so former
  // ancestors would stay there.
  for (int slot = 0; slot < kPedigreeSlotCount; ++slot)
    if (subtree & (1u << slot)) ClearRecord(pedigree.slots[slot]);
  ReadSlot(database, animal, pedigree.slots[top]);

  auto result = std::make_unique<BreedingXrefRecord>();
  auto breeding = std::make_unique<BreedingRecord>();
  for (int child : kChildrenInOrder) {
    // For a great-grandparent no child passes this test, so the one animal is all that is read.
    if (!(subtree & (1u << child))) continue;
    const AnimalRecord& record = pedigree.slots[child];
    if (record.AFID_ANI == 0) continue;
    AnimalRecord& dam = pedigree.slots[kDamSlot[child]];
    AnimalRecord& sire = pedigree.slots[kSireSlot[child]];
    // With a breeding result set, AFID_MOTHER and AFID_FATHER are not consulted, even when the
    // result cannot be read.
    if (record.AFID_BRX != 0) {
      // An unreadable result or breeding leaves its parent unknown.
      if (ReadRecordInto(database, record.AFID_BRX, *result, &ReadBreedingXref)) ReadSlot(database, result->AFID_ANI, dam);
      if (ReadRecordInto(database, result->AFID_BRD, *breeding, &ReadBreeding))
        ReadSlot(database, breeding->AFID_SIRE, sire);
    } else {
      ReadSlot(database, record.AFID_MOTHER, dam);
      ReadSlot(database, record.AFID_FATHER, sire);
    }
  }
}
