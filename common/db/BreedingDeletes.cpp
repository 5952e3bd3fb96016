#include "db/BreedingDeletes.h"

#include "db/DbTransaction.h"
#include "db/QueryIo.h"
#include "db/Queries.h"
#include "db/Schema.h"

#include <vector>

namespace {

// The keys of the rows of `tableId` whose `column` holds `value`. The library's result.
int KeysWhere(DbHandle database, int tableId, const char16_t* column, RecordId value, std::vector<RecordId>* keys) {
  keys->clear();
  RecordId key = 0;  // the only column read: the first member of the row record
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = 1;
  return ForEachRow(database, TableList, tableId, {Int32Condition(TableOrdinal(tableId, column), value)}, bindings,
                    &key, [&](RecordId each) { keys->push_back(each); });
}

// Unlinks the offspring of each result, then deletes the result.
int DeleteResults(DbHandle database, const std::vector<RecordId>& results) {
  for (RecordId result : results)
    if (!UnlinkAnimalsFromBreedingXref(database, result) || !DeleteBreedingXrefRow(database, result)) return 0;
  return 1;
}

}  // namespace

int DeleteBreedingsOfSire(DbHandle database, RecordId sire) {
  std::vector<RecordId> breedings;
  if (!KeysWhere(database, kTableBreeding, u"AFID_SIRE", sire, &breedings)) return 0;
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  std::vector<RecordId> results;
  for (RecordId breeding : breedings) {
    if (!KeysWhere(database, kTableBreedingXref, u"AFID_BRD", breeding, &results)) return 0;
    if (!DeleteResults(database, results) || !DeleteBreedingRow(database, breeding)) return 0;
  }
  return transaction.Commit();
}

int DeleteBreedingResultsOfDam(DbHandle database, RecordId dam) {
  std::vector<RecordId> results;
  if (!KeysWhere(database, kTableBreedingXref, u"AFID_ANI", dam, &results)) return 0;
  DbTransaction transaction(database);
  if (!transaction.IsOpen()) return 0;
  if (!DeleteResults(database, results)) return 0;
  return transaction.Commit();
}
