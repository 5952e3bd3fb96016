/*
 * Removes breedings and their results together with what refers to them. The keys of the affected
 * rows are collected first and the rows deleted afterwards, so nothing is deleted while a query is
 * still being walked. DeleteBreedingResult is the common step for a single result; the functions
 * for a breeding, a sire or a dam repeat it inside a transaction of their own. The int functions
 * answer 0 at the first failure and leave reporting to their caller.
 */
#include "db/breeding/BreedingDeletes.h"

#include "core/reminders/ReminderVocabulary.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbError.h"
#include "db/DbTransaction.h"
#include "db/queries/QueryIo.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char16_t kBreedingDeletesModule[] = u"ACFMBreeding";

// The keys of the rows of `tableId` whose `column` holds `value`. The library's result.
int KeysWhere(DbHandle database, int tableId, const char16_t* column, RecordId value, std::vector<RecordId>* keys) {
  // Keys from an earlier call are dropped, so after success the list holds just the matches of
  // this query.
  keys->clear();
  RecordId key = 0;  // the only column read: the first member of the row record
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = 1;
  return ForEachRow(database, TableList, tableId, {Int32Condition(TableOrdinal(tableId, column), value)}, bindings,
                    &key, [&](RecordId each) { keys->push_back(each); });
}

// Each DeleteBreedingResult opens its own transaction within the caller's, so undoing the results
// already deleted depends on the outer one not being committed.
int DeleteResults(DbHandle database, const std::vector<RecordId>& results) {
  for (RecordId result : results)
    if (!DeleteBreedingResult(database, result)) return 0;
  return 1;
}

// Opens no transaction itself: the callers hold one around it. The results go before the breeding
// because they are found through its key in AFID_BRD.
int DeleteBreedingWithResults(DbHandle database, RecordId breeding) {
  std::vector<RecordId> results;
  if (!KeysWhere(database, kTableBreedingXref, u"AFID_BRD", breeding, &results)) return 0;
  return DeleteResults(database, results) && DeleteBreedingRow(database, breeding);
}

}  // namespace

DbResult UnlinkOffspring(DbHandle database, RecordId breedingResult,
                         const std::vector<BreedingOffspring>* keep) {
  std::vector<RecordId> born;
  if (!KeysWhere(database, kTableAnimals, u"AFID_BRX", breedingResult, &born))
    return DbFailure(database, kBreedingDeletesModule, __LINE__);
  // With animals 4, 7 and 9 born of the result and 7 in `keep`, only 4 and 9 are unlinked. A null
  // `keep` keeps none.
  const auto kept = [&](RecordId animal) {
    return keep && std::any_of(keep->begin(), keep->end(),
                               [&](const BreedingOffspring& entry) { return entry.animal.AFID_ANI == animal; });
  };
  DbTransaction transaction(database);
  auto animal = std::make_unique<AnimalRecord>();
  for (RecordId each : born) {
    if (kept(each)) continue;
    // The record is blank apart from what is set here. MODIFIED marks just the link and the
    // timestamp as changed, which is how the mother and father stay as stored.
    ClearRecord(*animal);
    animal->AFID_ANI = each;
    animal->AFID_BRX = 0;
    animal->MODIFIED = kAnimalBreedingResultBit | kChangedTimestamp;
    GetNowTimestamp(animal->TIMESTAMP);
    // The failure is built before `transaction` goes out of scope, while the error can still be
    // read.
    if (!WriteAnimal(database, *animal, true)) return DbFailure(database, kBreedingDeletesModule, __LINE__);
  }
  if (!transaction.Commit()) return DbFailure(database, kBreedingDeletesModule, __LINE__);
  return DbSuccess();
}

int DeleteBreedingResult(DbHandle database, RecordId breedingResult) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  const int t = kTableReminders;
  // AFID_XXX alone could match a reminder about another kind of record with the same key, so
  // TARGET restricts the rows to breeding reminders.
  const Conditions reminders = {Int32Condition(TableOrdinal(t, u"AFID_XXX"), breedingResult),
                                IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, kReminderTypeBreeding)};
  // The steps stop at the first failure, and returning without Commit gives up those already done.
  if (!UnlinkAnimalsFromBreedingXref(database, breedingResult) || !DeleteRows(database, t, reminders) ||
      !DeleteBreedingXrefRow(database, breedingResult))
    return 0;
  return transaction.Commit();
}

int DeleteBreedingAndResults(DbHandle database, RecordId breeding) {
  DbTransaction transaction(database);
  if (!transaction.IsOpen() || !DeleteBreedingWithResults(database, breeding)) return 0;
  return transaction.Commit();
}

DbResult DeleteBreeding(DbHandle database, RecordId breeding) {
  if (DeleteBreedingAndResults(database, breeding)) return DbSuccess();
  return DbFailure(database, kBreedingDeletesModule, __LINE__);
}

int DeleteBreedingsOfSire(DbHandle database, RecordId sire) {
  std::vector<RecordId> breedings;
  if (!KeysWhere(database, kTableBreeding, u"AFID_SIRE", sire, &breedings)) return 0;
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  // Uses the helper without a transaction, so the one opened above covers all the breedings and a
  // single failure keeps every one of them.
  for (RecordId breeding : breedings)
    if (!DeleteBreedingWithResults(database, breeding)) return 0;
  return transaction.Commit();
}

// Only the results are deleted; the breeding rows they belonged to stay, even when no result is
// left.
int DeleteBreedingResultsOfDam(DbHandle database, RecordId dam) {
  std::vector<RecordId> results;
  if (!KeysWhere(database, kTableBreedingXref, u"AFID_ANI", dam, &results)) return 0;
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  if (!DeleteResults(database, results)) return 0;
  return transaction.Commit();
}
