/*
 * Checks the named rows of an animal clipboard for duplicates and writes them as new animals. The
 * duplicate searches compare names within the species a row ends up with, its own or the block's
 * default. Saving passes each used row to WriteClipboardAnimal, which stores the animal, its links
 * and an optional event in one transaction.
 */
#include "clipboards/ACFMAnimalsClipboardRows.h"

#include "clipboards/ClipboardBatch.h"

#include "core/CaseFold.h"
#include "core/TextUtil.h"
#include "db/AnimalLists.h"
#include "db/AnimalWrites.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <string_view>

namespace {

std::u16string LastErrorText(DbHandle database) {
  // One element more than the limit passed below, so the zeroed last one still ends a message of
  // full length.
  char16_t message[501] = {};
  fnODBCGetLastError(database, message, 500, nullptr);
  return message;
}

}  // namespace

bool IsRowNamed(const AnimalsClipboardRow& row) { return row.NAME[0] != 0; }

void EmptyClipboardRow(AnimalsClipboardRow& row) { row = AnimalsClipboardRow{}; }

RecordId RowSpecies(const AnimalsClipboardRow& row, RecordId defaultSpecie) {
  return row.AFID_SPE != 0 ? row.AFID_SPE : defaultSpecie;
}

std::array<bool, kClipboardPages> EnabledClipboardPages(const AnimalsClipboardBlock& block) {
  const int openable = OpenablePageCount(UsedRowFlags(block.rows, IsRowNamed), kClipboardLines, kClipboardPages);
  std::array<bool, kClipboardPages> enabled{};
  // The enabled pages always run from the first without a gap: an openable count of 2 enables
  // pages 0 and 1.
  for (int p = 0; p < kClipboardPages; ++p) enabled[p] = p < openable;
  return enabled;
}

// Answers the later row of the first clashing pair, or -1. A row without a species clashes with
// one that names the default: with default 4, species 0 and 4 count as equal.
int FindBatchDuplicate(const AnimalsClipboardBlock& block) {
  for (int j = 0; j < kClipboardRows; ++j) {
    const AnimalsClipboardRow& later = block.rows[j];
    if (!IsRowNamed(later)) continue;
    for (int i = 0; i < j; ++i) {
      const AnimalsClipboardRow& earlier = block.rows[i];
      if (IsRowNamed(earlier) &&
          RowSpecies(earlier, block.defaultSpecie) == RowSpecies(later, block.defaultSpecie) &&
          EqualsIgnoringCase(earlier.NAME, later.NAME))
        return j;
    }
  }
  return -1;
}

// The return value tells whether the lookups worked, not whether a duplicate exists: 0 is a
// database failure, and 1 with `*row` at -1 means no clash. The search stops at the first clash.
int FindFarmDuplicate(DbHandle database, const AnimalsClipboardBlock& block, int* row) {
  *row = -1;
  for (int r = 0; r < kClipboardRows; ++r) {
    const AnimalsClipboardRow& each = block.rows[r];
    if (!IsRowNamed(each)) continue;
    int found = 0;
    if (!FindOtherAnimalWithName(database, 0, RowSpecies(each, block.defaultSpecie), each.NAME, &found)) return 0;
    if (found) {
      *row = r;
      return 1;
    }
  }
  return 1;
}

// Answers the new animal's key, or 0 with `error` filled. Every failure returns before Commit, and
// the error text is fetched while the transaction object still exists, so its cleanup cannot run
// first.
RecordId WriteClipboardAnimal(DbHandle database, const AnimalsClipboardTemplate& shared,
                              const AnimalsClipboardRow& row, const std::vector<RecordId>& owners,
                              const std::vector<RecordId>& breeders, std::u16string* error) {
  const auto fail = [&] {
    *error = LastErrorText(database);
    return RecordId{0};
  };
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return fail();

  // A copy, because the template serves every row; the row's own values replace the template's
  // only where they are set.
  auto animal = std::make_unique<AnimalRecord>(*shared.animal);
  animal->AFID_ANI = NewRecordId(database, kTableAnimals, 1);
  animal->MODIFIED = kNewRow;
  if (row.AFID_SPE != 0) animal->AFID_SPE = row.AFID_SPE;
  if (row.AFID_BRE != 0) animal->AFID_BRE = row.AFID_BRE;
  CopyText(row.NAME, animal->NAME, 256, 0);
  if (row.GENDER != kGenderNotChosen) animal->GENDER = row.GENDER;
  animal->FLAGS = kAnimalActive;
  GetNowTimestamp(animal->TIMESTAMP);
  // A key of 0 means no key was obtained, so nothing is written under it.
  if (animal->AFID_ANI == 0 || !WriteAnimal(database, *animal, false)) return fail();

  if (!WriteAnimalLinks(database, animal->AFID_ANI, AnimalLinkSets{shared.categories, owners, breeders}))
    return fail();

  if (shared.withEvent) {
    // Every animal gets an event of its own, so that editing one birth leaves the others.
    auto event = std::make_unique<EventRecord>(*shared.event);
    event->AFID_EVT = NewRecordId(database, kTableEvents, 1);
    event->MODIFIED = kNewRow;
    GetNowTimestamp(event->TIMESTAMP);
    if (event->AFID_EVT == 0 || !WriteEvent(database, *event, false)) return fail();
    // Written last because it needs the keys of both the animal and the event.
    EventXrefRecord link{};
    link.AFID_EVX = NewRecordId(database, kTableEventXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_EVT = event->AFID_EVT;
    link.AFID_ANI = animal->AFID_ANI;
    GetNowTimestamp(link.TIMESTAMP);
    if (link.AFID_EVX == 0 || !WriteEventXref(database, link, false)) return fail();
  }
  if (!transaction.Commit()) return fail();
  return animal->AFID_ANI;
}

int SaveClipboardRows(DbHandle database, AnimalsClipboardBlock& block, const AnimalsClipboardTemplate& shared,
                      bool* failed, std::u16string* error) {
  // Each row has its own transaction, so animals committed before a failing row remain stored.
  const BatchWriteResult result = WriteRowsInOrder<AnimalsClipboardRow>(
      block.rows, IsRowNamed,
      [&](AnimalsClipboardRow& row) {
        return WriteClipboardAnimal(database, shared, row, block.ownerIds, block.breederIds, error) != 0;
      },
      EmptyClipboardRow);
  *failed = result.failed;
  if (result.failed) block.page = 0;
  return result.written;
}
