/*
 * Saves, adds and deletes animals together with the rows that depend on them. Adding runs in two
 * stages: a placeholder row obtains the key, then the path that saves an edited animal compares
 * the record with that stored row and writes columns and links. Deleting removes the dependent
 * rows first and the animal last, and touches media files only after the transaction has ended.
 * The sweep finds nameless animals without categories and sends each through the same delete.
 */
#include "db/animals/AnimalWrites.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "db/animals/AnimalReferences.h"
#include "db/breeding/BreedingDeletes.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/reference/ContactLinks.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"


#include <algorithm>
#include <memory>
#include <string_view>

namespace {

constexpr char16_t kModule[] = u"ACFMAnimal";
// Marks an animal both in the reminder update and in the TARGET column of the contact links.
constexpr int16_t kTargetAnimal = 1;


// Deletes the animal's links of one kind (identifiers or alternate names), then each
// value that no other link still names.
template <class Link>
int DeleteValueLinks(DbHandle database, RecordId animal, int linkTable, const char16_t* valueColumn,
                     int32_t Link::*value, int (*deleteValue)(DbHandle, RecordId)) {
  const Conditions ofAnimal = {Int32Condition(TableOrdinal(linkTable, u"AFID_ANI"), animal)};
  Link row{};
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = TableOrdinal(linkTable, valueColumn);
  std::vector<RecordId> values;
  // The value keys have to be collected before the links go, since the links are what tells which
  // values the animal had.
  if (!ForEachRow(database, TableList, linkTable, ofAnimal, bindings, &row,
                  [&](const Link& link) { values.push_back(link.*value); }))
    return 0;
  if (!DeleteRows(database, linkTable, ofAnimal)) return 0;
  for (RecordId each : values) {
    int32_t remaining = 0;
    // Counted after the animal's own links are gone, so what remains belongs to others. With a
    // value linked to animals 5 and 9, deleting 5 leaves a count of 1 and the value stays;
    // deleting 9 later gives 0 and the value goes too.
    if (!CountRows(database, linkTable, {Int32Condition(TableOrdinal(linkTable, valueColumn), each)}, &remaining))
      return 0;
    if (remaining == 0 && !deleteValue(database, each)) return 0;
  }
  return 1;
}

// The steps of a delete, in their order; each the library's result.
int DeleteAnimalRows(DbHandle database, RecordId animal, const MediaCopyPathOf& copyPathOf,
                     std::vector<QString>* files, int* failedLine) {
  // Passes the result on as a bool and notes the source line of a failing step, which
  // DeleteAnimalCascade then reports.
  const auto step = [&](int result, int line) {
    if (!result) *failedLine = line;
    return result != 0;
  };
  // Contact links name their record by AFID_XXX plus TARGET, so the delete below needs both
  // conditions; by key alone it would also take links of another kind of record with the same
  // number.
  const int c = kTableContactXref;
  // The && chain stops at the first failing step, so later steps do not run and failedLine keeps
  // that step's line. The animal's own row comes last, after everything that refers to it has been
  // dealt with.
  return step(DeleteBreedingsOfSire(database, animal), __LINE__) &&
         step(DeleteBreedingResultsOfDam(database, animal), __LINE__) &&
         step(DeleteCategoryXrefsOfAnimal(database, animal), __LINE__) &&
         step(DeleteEventsOfAnimal(database, animal), __LINE__) &&
         step(DeleteValueLinks(database, animal, kTableIdXref, u"AFID_IDV", &IdXrefRecord::AFID_IDV, &DeleteIdentifierRow),
              __LINE__) &&
         step(DeleteValueLinks(database, animal, kTableNameXref, u"AFID_NMV", &NameXrefRecord::AFID_NMV, &DeleteAltNameRow),
              __LINE__) &&
         step(DeleteCharacteristicsOfAnimal(database, animal), __LINE__) &&
         step(DeleteProductionOfAnimal(database, animal), __LINE__) &&
         step(ClearReferencesToAnimal(database, animal), __LINE__) &&
         step(DeleteAnimalMediaObjects(database, animal, copyPathOf, files), __LINE__) &&
         step(UpdateRemindersOfRecord(database, animal, kTargetAnimal, 0, nullptr, nullptr, u"", u"", 0, 1), __LINE__) &&
         step(DeleteRows(database, c,
                         {Int32Condition(TableOrdinal(c, u"AFID_XXX"), animal),
                          IntCondition(TableOrdinal(c, u"TARGET"), kValueInt16, kTargetAnimal)}),
              __LINE__) &&
         step(DeleteAnimalRow(database, animal), __LINE__);
}

}  // namespace

// The mask drops the breeding result column even when the two records differ in it, so a record
// that differs only in AFID_BRX yields 0.
int32_t AnimalChangeBits(const AnimalRecord& stored, const AnimalRecord& edited) {
  return ChangedColumns(FarmTable(kTableAnimals), edited, stored) & ~kAnimalBreedingResultBit;
}

// Works on a copy so that the caller's MODIFIED stays as it was and its TIMESTAMP changes only
// once the write has succeeded. With `changed` 0 the timestamp alone is still written.
DbResult WriteAnimalColumns(DbHandle database, AnimalRecord& animal, int32_t changed) {
  auto written = std::make_unique<AnimalRecord>(animal);
  written->MODIFIED = changed | kChangedTimestamp;
  GetNowTimestamp(written->TIMESTAMP);
  if (!WriteAnimal(database, *written, false)) return DbLastFailure(database);
  CopyToField(animal.TIMESTAMP, written->TIMESTAMP);
  return DbSuccess();
}

// Unlike the update functions, this one sets the key, MODIFIED and TIMESTAMP directly in the
// caller's record.
int InsertPlaceholderAnimal(DbHandle database, AnimalRecord& animal) {
  animal.AFID_ANI = NewRecordId(database, kTableAnimals, 1);
  if (animal.AFID_ANI == 0) return 0;
  animal.MODIFIED = kNewRow;
  GetNowTimestamp(animal.TIMESTAMP);
  if (WriteAnimal(database, animal, false)) return 1;
  // A key left in the record would make it look like a stored animal.
  animal.AFID_ANI = 0;
  return 0;
}

// Category links are only added here, so a caller that replaces them must delete the old ones
// first, as WriteAnimalWithLinks does. Links written before a failure are not taken back here;
// that is left to the caller's transaction.
int WriteAnimalLinks(DbHandle database, RecordId animal, const AnimalLinkSets& links) {
  for (RecordId category : links.categories) {
    CategoryXrefRecord link{};
    link.AFID_CIX = NewRecordId(database, kTableCategoryXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_CAT = category;
    link.AFID_ANI = animal;
    GetNowTimestamp(link.TIMESTAMP);
    // A key of 0 means that no key could be obtained, and the link must not be written with it.
    if (link.AFID_CIX == 0 || !WriteCategoryXref(database, link)) return 0;
  }
  return WriteContactLinks(database, links.owners, animal, kLinkAnimal, kContactOwner) &&
                 WriteContactLinks(database, links.breeders, animal, kLinkAnimal, kContactBreeder)
             ? 1
             : 0;
}

DbResult WriteAnimalWithLinks(DbHandle database, AnimalRecord& animal, const AnimalLinkSets& links,
                              int32_t* changedBits) {
  const auto fail = [&] { return DbLastFailure(database); };
  auto stored = std::make_unique<AnimalRecord>();
  // The row must already exist, because the change bits come from comparing it with the edited
  // record. This is why AddAnimalWithLinks inserts a placeholder before calling here.
  if (!ReadRecordInto(database, animal.AFID_ANI, *stored, &ReadAnimal)) return fail();
  const int32_t bits = AnimalChangeBits(*stored, animal);
  // Set before anything is written, so the caller receives the bits even when a later step fails.
  if (changedBits) *changedBits = bits;

  // Each return before Commit abandons the transaction, which undoes the link deletion along with
  // the other writes.
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return fail();
  // Must come before WriteAnimalLinks, which only adds category links; in the reverse order the
  // new links would be deleted as well.
  if (!DeleteCategoryXrefsOfAnimal(database, animal.AFID_ANI)) return fail();
  // The writer changes MODIFIED; the caller's record keeps what it had.
  auto written = std::make_unique<AnimalRecord>(animal);
  // The timestamp bit is added even when no column differs, so a save that changes only links
  // still stamps the animal.
  written->MODIFIED = bits | kChangedTimestamp;
  GetNowTimestamp(written->TIMESTAMP);
  if (!WriteAnimal(database, *written, false)) return fail();
  if (!WriteAnimalLinks(database, animal.AFID_ANI, links)) return fail();
  if (!transaction.Commit()) return fail();
  // Copied only after the commit, so a failed save leaves the caller's timestamp alone.
  CopyToField(animal.TIMESTAMP, written->TIMESTAMP);
  return DbSuccess();
}

DbResult AddAnimalWithLinks(DbHandle database, AnimalRecord& animal, const AnimalLinkSets& links,
                            const EventRecord* bornEvent) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return DbFailure(database, kModule, __LINE__);
  // The links and the born event need the animal's key, so the row is inserted first.
  // WriteAnimalWithLinks then finds it when it reads the stored record.
  if (!InsertPlaceholderAnimal(database, animal)) return DbLastFailure(database);
  if (DbResult written = WriteAnimalWithLinks(database, animal, links); !written) return written;
  if (bornEvent) {
    auto event = std::make_unique<EventRecord>(*bornEvent);
    // The copy gets a key of its own in place of the one in `bornEvent`, and is written before the
    // link that names it.
    event->AFID_EVT = NewRecordId(database, kTableEvents, 1);
    event->MODIFIED = kNewRow;
    GetNowTimestamp(event->TIMESTAMP);
    if (event->AFID_EVT == 0 || !WriteEvent(database, *event, false)) return DbLastFailure(database);
    EventXrefRecord link{};
    link.AFID_EVX = NewRecordId(database, kTableEventXref, 1);
    link.MODIFIED = kNewRow;
    link.AFID_EVT = event->AFID_EVT;
    link.AFID_ANI = animal.AFID_ANI;
    GetNowTimestamp(link.TIMESTAMP);
    if (link.AFID_EVX == 0 || !WriteEventXref(database, link, false)) return DbLastFailure(database);
  }
  if (!transaction.Commit()) return DbFailure(database, kModule, __LINE__);
  return DbSuccess();
}

DbResult DeleteAnimalCascade(DbHandle database, RecordId animal, const MediaCopyPathOf& copyPathOf) {
  if (animal == 0) return DbResult{true, {}, {}};
  // Filled while the media rows are deleted, but declared outside the block so that it outlives
  // the transaction.
  std::vector<QString> files;
  {
    DbTransaction transaction(database);
    // Holds this line for the case that the transaction does not open; otherwise DeleteAnimalRows
    // overwrites it with the line of the failing step.
    int failedLine = __LINE__;
    if (!transaction.IsOpen() || !DeleteAnimalRows(database, animal, copyPathOf, &files, &failedLine)) {
      // Taken while the transaction is open: its end clears the library's message.
      return DbFailure(database, kModule, failedLine);
    }
    if (!transaction.Commit()) return DbFailure(database, kModule, __LINE__);
  }
  // Removing files cannot be rolled back, so it waits for the commit; a failed delete returns
  // earlier and keeps them.
  RemoveFarmMediaFiles(files);
  return DbSuccess();
}

// Works in two passes, first gathering the nameless animals and then checking and deleting them,
// so no rows are deleted while the animals table is still being read. Each animal is deleted in
// its own transaction: if the third delete fails, the first two stay deleted although the answer
// is -1.
int SweepPlaceholderAnimals(DbHandle database, const MediaCopyPathOf& copyPathOf) {
  const int t = kTableAnimals;
  auto row = std::make_unique<AnimalRecord>();
  ColumnBinding bindings[3] = {};
  bindings[0].ordinal = 1;
  bindings[1].ordinal = TableOrdinal(t, u"NAME");
  std::vector<RecordId> nameless;
  const int read = ForEachRow(database, TableList, t, {}, bindings, row.get(), [&](AnimalRecord& animal) {
    // A name made up only of spaces counts as empty too.
    if (QStringView(animal.NAME).trimmed().isEmpty()) nameless.push_back(animal.AFID_ANI);
  });
  if (!read) {
    LogDbFailure(database, kModule, __LINE__);
    return -1;
  }
  int swept = 0;
  const int x = kTableCategoryXref;
  for (RecordId animal : nameless) {
    int32_t links = 0;
    if (!CountRows(database, x, {Int32Condition(TableOrdinal(x, u"AFID_ANI"), animal)}, &links)) {
      LogDbFailure(database, kModule, __LINE__);
      return -1;
    }
    // A category link shows that the animal was saved with links, so it is kept despite having no
    // name.
    if (links != 0) continue;
    if (!DeleteAnimalCascade(database, animal, copyPathOf)) return -1;
    ++swept;
  }
  return swept;
}
