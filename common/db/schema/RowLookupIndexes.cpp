#include "db/schema/RowLookupIndexes.h"

#include "db/schema/Schema.h"

#include "TWACODBCIndexes.h"

namespace {

constexpr char16_t kLookupIndexesModule[] = u"ACFMDB_Indexes";

}  // namespace

const std::vector<LookupIndex>& LookupIndexes() {
  static const std::vector<LookupIndex> indexes = {
      // The offspring of a breeding result.
      {kTableAnimals, u"AFID_BRX"},
      // The born event types, looked for with each offspring's born event.
      {kTableEventTypes, u"TYPE"},
      // An animal's offspring, read for each animal shown and cleared of their parent when
      // it is deleted.
      {kTableAnimals, u"AFID_MOTHER"},
      {kTableAnimals, u"AFID_FATHER"},
      // An animal's characteristics, read for each animal of a report and deleted with it.
      {kTableCharacteristics, u"AFID_ANI"},
      // The media items of an owner, looked for with each animal shown and deleted with it.
      {kTableObjects, u"AFID_XXX"},
  };
  return indexes;
}

DbResult AddLookupIndexes(DbHandle database) {
  for (const LookupIndex& index : LookupIndexes()) {
    const int16_t ordinal = ColumnOrdinal(TableList, index.tableId, index.column);
    if (fnODBCEnsureIndex(database, TableList, index.tableId, ordinal) != 1)
      return DbFailure(database, kLookupIndexesModule, __LINE__);
  }
  return DbSuccess();
}
