/*
 * Holds the rules by which the clipboard's block of rows is checked and turned into animals. The
 * page and duplicate checks only read the block and skip unnamed rows. Saving changes it: each
 * written row is emptied, so what is still named afterwards is what remains to be written. The
 * shared template stays untouched throughout, and a row's own values are laid over a copy of it.
 */
#include "clipboards/AnimalsClipboardRows.h"

#include "clipboards/ClipboardBatch.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextUtil.h"
#include "db/animals/AnimalLists.h"
#include "db/animals/AnimalWrites.h"
#include "db/queries/Queries.h"

#include <string_view>

bool IsRowNamed(const AnimalsClipboardRow& row) { return row.NAME[0] != 0; }

void EmptyClipboardRow(AnimalsClipboardRow& row) { row = AnimalsClipboardRow{}; }

RecordId RowSpecies(const AnimalsClipboardRow& row, RecordId defaultSpecie) {
  return row.AFID_SPE != 0 ? row.AFID_SPE : defaultSpecie;
}

std::array<bool, kClipboardPages> EnabledClipboardPages(const AnimalsClipboardBlock& block) {
  const int openable = OpenablePageCount(UsedRowFlags(block.rows, IsRowNamed), kClipboardLines, kClipboardPages);
  std::array<bool, kClipboardPages> enabled{};
  // The enabled pages always form an unbroken run from the first: an openable count of 3 enables
  // indexes 0, 1 and 2.
  for (int p = 0; p < kClipboardPages; ++p) enabled[p] = p < openable;
  return enabled;
}

int FindBatchDuplicate(const AnimalsClipboardBlock& block) {
  for (int j = 0; j < kClipboardRows; ++j) {
    const AnimalsClipboardRow& later = block.rows[j];
    if (!IsRowNamed(later)) continue;
    // Only rows before j are compared, so the later row of a pair is reported: equal names in rows
    // 2 and 5 give 5.
    for (int i = 0; i < j; ++i) {
      const AnimalsClipboardRow& earlier = block.rows[i];
      // Species are compared after the default is applied, so a row that leaves its species open
      // still collides with one that names the default species itself.
      if (IsRowNamed(earlier) &&
          RowSpecies(earlier, block.defaultSpecie) == RowSpecies(later, block.defaultSpecie) &&
          EqualsIgnoringCase(earlier.NAME, later.NAME))
        return j;
    }
  }
  return -1;
}

int FindFarmDuplicate(DbHandle database, const AnimalsClipboardBlock& block, int* row) {
  *row = -1;
  for (int r = 0; r < kClipboardRows; ++r) {
    const AnimalsClipboardRow& each = block.rows[r];
    if (!IsRowNamed(each)) continue;
    int found = 0;
    // A failed look-up returns with *row still -1, the same value as no duplicate, so the caller
    // must test the return value first.
    if (!FindOtherAnimalWithName(database, 0, RowSpecies(each, block.defaultSpecie), each.NAME, &found)) return 0;
    if (found) {
      *row = r;
      return 1;
    }
  }
  return 1;
}

RecordId WriteClipboardAnimal(DbHandle database, const AnimalsClipboardTemplate& shared,
                              const AnimalsClipboardRow& row, const std::vector<RecordId>& owners,
                              const std::vector<RecordId>& breeders, std::u16string* error) {
  // Each row gets its own copy, so one row's species, breed or gender cannot carry over to the
  // next animal.
  auto animal = std::make_unique<AnimalRecord>(*shared.animal);
  if (row.AFID_SPE != 0) animal->AFID_SPE = row.AFID_SPE;
  if (row.AFID_BRE != 0) animal->AFID_BRE = row.AFID_BRE;
  CopyToField(animal->NAME, row.NAME);
  if (row.GENDER != kGenderNotChosen) animal->GENDER = row.GENDER;
  animal->FLAGS = kAnimalActive;
  const DbResult added = AddAnimalWithLinks(database, *animal, AnimalLinkSets{shared.categories, owners, breeders},
                                            shared.withEvent ? shared.event.get() : nullptr);
  if (!added) {
    *error = added.message;
    return 0;
  }
  return animal->AFID_ANI;
}

int SaveClipboardRows(DbHandle database, AnimalsClipboardBlock& block, const AnimalsClipboardTemplate& shared,
                      bool* failed, std::u16string* error) {
  const BatchWriteResult result = WriteRowsInOrder<AnimalsClipboardRow>(
      block.rows, IsRowNamed,
      [&](AnimalsClipboardRow& row) {
        // Key 0 is the only sign of failure, and it is what makes the batch stop.
        return WriteClipboardAnimal(database, shared, row, block.ownerIds, block.breederIds, error) != 0;
      },
      EmptyClipboardRow);
  *failed = result.failed;
  if (result.failed) block.page = 0;
  return result.written;
}
