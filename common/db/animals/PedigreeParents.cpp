/*
 * Writes the parents shown in a pedigree back to the animals in its slots. Pending bits select
 * rows of a table that ties a child slot to its two parent slots, and all selected children are
 * written in one transaction. The pending bits are cleared only after that has succeeded.
 */
#include "db/animals/PedigreeParents.h"

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbTransaction.h"
#include "db/rows/RowAccess.h"

#include <memory>

const PedigreeParentPair kPedigreeParentPairs[7] = {
    {0, 1, 8, 0x2 | 0x100},    {1, 2, 3, 0x4 | 0x20},     {8, 9, 10, 0x200 | 0x1000}, {2, 4, 5, 0x8 | 0x10},
    {3, 6, 7, 0x40 | 0x80},    {9, 11, 12, 0x400 | 0x800}, {10, 13, 14, 0x2000 | 0x4000},
};

// Only parents that differ are written, and a parent key of 0, as from an empty slot, clears the
// link. An empty child slot, or a child with AFID_BRX set, is skipped and counts as success.
int SetAnimalParents(DbHandle database, const AnimalRecord& child, RecordId dam, RecordId sire) {
  if (child.AFID_ANI == 0 || child.AFID_BRX != 0) return 1;
  auto copy = std::make_unique<AnimalRecord>(child);
  copy->MODIFIED = 0;
  if (copy->AFID_MOTHER != dam) {
    copy->AFID_MOTHER = dam;
    copy->MODIFIED |= kAnimalMotherBit;
  }
  if (copy->AFID_FATHER != sire) {
    copy->AFID_FATHER = sire;
    copy->MODIFIED |= kAnimalFatherBit;
  }
  if (copy->MODIFIED == 0) return 1;
  copy->MODIFIED |= kChangedTimestamp;
  GetNowTimestamp(copy->TIMESTAMP);
  return WriteAnimal(database, *copy, false);
}

DbResult WritePedigreeParents(DbHandle database, const Pedigree& pedigree, uint32_t pairBits) {
  DbTransaction transaction(database);
  const auto failed = [&] { return DbLastFailure(database); };
  if (!transaction.IsOpen()) return failed();
  for (const PedigreeParentPair& pair : kPedigreeParentPairs) {
    if ((pair.bits & pairBits) == 0) continue;
    const AnimalRecord& child = pedigree.slots[pair.child];
    if (!SetAnimalParents(database, child, pedigree.slots[pair.dam].AFID_ANI, pedigree.slots[pair.sire].AFID_ANI))
      return failed();
  }
  return transaction.Commit() ? DbSuccess() : failed();
}

DbResult SavePedigreeParents(DbHandle database, uint32_t* pendingBits, const Pedigree& pedigree) {
  uint32_t pairs = 0;
  // One pending bit selects its whole pair: 0x20 matches the row {1, 2, 3} and gives 0x24.
  for (const PedigreeParentPair& pair : kPedigreeParentPairs)
    if (pair.bits & *pendingBits) pairs |= pair.bits;
  if (pairs == 0) return DbSuccess();
  if (DbResult written = WritePedigreeParents(database, pedigree, pairs); !written) return written;
  *pendingBits &= ~pairs;
  return DbSuccess();
}
