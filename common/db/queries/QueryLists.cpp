// Lists of rows: species arrays, an owner's default media item, the last incubation result.
#include "db/queries/Queries.h"

#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"

#include "TWACMisc.h"

#include <memory>
#include <type_traits>

namespace {

constexpr char16_t kModule[] = u"ACFMDB";

// The arrays are plain blocks of the utility heap that the caller frees without
// destroying their elements.
static_assert(std::is_trivially_copyable_v<SpecieRecord> && std::is_trivially_destructible_v<SpecieRecord>);

SpecieRecord* LoadSpecies(DbHandle database, const Conditions& conditions, bool (*passes)(const SpecieRecord&, int32_t),
                          int32_t selector) {
  int32_t count = 0;
  if (!CountRows(database, kTableSpecies, conditions, &count)) {
    LogDbFailure(database, kModule, __LINE__);
    return nullptr;
  }
  if (count <= 0) return nullptr;
  auto* species = static_cast<SpecieRecord*>(fnTWACMisc_Alloc(sizeof(SpecieRecord) * (size_t(count) + 1)));
  if (!species) return nullptr;

  auto row = std::make_unique<SpecieRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  QueryId query = 0;
  bool failed = !fnODBCProcessRecord(database, u"", kTableSpecies, kOpSelectCursor, TableList, bindings,
                                     conditions.data(), 0, 0, 0, row.get(), &query);
  int stored = 0;
  for (bool first = true; !failed; first = false) {
    int gotRow = 0;
    if (!fnODBCGetQuery(database, query, bindings, &gotRow)) {
      if (first) LogDbFailure(database, kModule, __LINE__);
      failed = true;
      break;
    }
    if (!gotRow) break;
    TrimNamedTexts(TableList, kTableSpecies, row.get(), {u"NAME", u"DESCRIPTION", u"DAM_LABEL", u"SIRE_LABEL", u"TIMESTAMP"});
    // Rows added since the count are left out: the array keeps its end record.
    if (passes(*row, selector) && stored < count) species[stored++] = *row;
  }
  if (query) fnODBCEndQuery(database, query);
  if (failed || stored == 0) {
    fnTWACMisc_Free(species);
    return nullptr;
  }
  return species;
}

constexpr int32_t kQuerySpeciesLaysEggs = 0x2;

}  // namespace

SpecieRecord* LoadSpeciesByEggOption(DbHandle database, int selector) {
  const Conditions noCross = {UInt32Condition(TableOrdinal(kTableSpecies, u"AFID_DAM"), 0)};
  return LoadSpecies(
      database, noCross,
      [](const SpecieRecord& s, int32_t wanted) { return ((s.OPTIONS & kQuerySpeciesLaysEggs) != 0) == (wanted != 0); },
      selector);
}

SpecieRecord* LoadSpeciesWithOptions(DbHandle database, int32_t mask) {
  const Conditions withOptions = {UInt32Condition(TableOrdinal(kTableSpecies, u"OPTIONS"), 0, kWhereNotEqual)};
  return LoadSpecies(
      database, withOptions, [](const SpecieRecord& s, int32_t wanted) { return (s.OPTIONS & wanted) != 0; }, mask);
}

DbResult FindDefaultMediaObject(DbHandle database, RecordId ownerKey, int16_t ownerKind, MediaObjectRecord* record) {
  ClearRecord(*record);
  const int t = kTableObjects;
  const Conditions conditions = {Int32Condition(TableOrdinal(t, u"AFID_XXX"), ownerKey),
                                 IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, ownerKind),
                                 UInt32Condition(TableOrdinal(t, u"FLAGS"), 0, kWhereNotEqual)};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  QueryId query = 0;
  if (!fnODBCProcessRecord(database, u"", t, kOpSelectCursor, TableList, bindings, conditions.data(), 0, 0, 0, record,
                           &query))
    return DbFailure(database, kModule, __LINE__);
  DbResult outcome = DbSuccess();
  bool marked = false;
  for (bool first = true;; first = false) {
    int gotRow = 0;
    if (!fnODBCGetQuery(database, query, bindings, &gotRow)) {
      // A fetch that fails after the first is not logged again (its cursor already was).
      outcome = first ? DbFailure(database, kModule, __LINE__) : DbLastFailure(database);
      break;
    }
    if (!gotRow) break;
    TrimNamedTexts(TableList, t, record, {u"COMMENT", u"DATE", u"ORIGINAL", u"ORIGTS", u"TIMESTAMP"});
    if (record->FLAGS & 0x1) {
      marked = true;
      break;
    }
  }
  fnODBCEndQuery(database, query);
  if (!marked) ClearRecord(*record);
  return outcome;
}

int ReadLastIncubationXref(DbHandle database, RecordId incubation, IncubationXrefRecord** slot, PrivateHeap* heap) {
  IncubationXrefRecord* record = SlotRecord(slot, heap);
  if (!record) return 0;
  ClearRecord(*record);
  const int t = kTableIncubationXref;
  const Conditions conditions = {UInt32Condition(TableOrdinal(t, u"AFID_INC"), incubation)};
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  QueryId query = 0;
  if (!fnODBCProcessRecord(database, u"", t, kOpSelectCursor, TableList, bindings, conditions.data(), 1, 0, 0, record,
                           &query)) {
    LogDbFailure(database, kModule, __LINE__);
    return 0;
  }
  int result = 1;
  for (;;) {
    int gotRow = 0;
    result = fnODBCGetQuery(database, query, bindings, &gotRow);
    if (!result) {
      LogDbFailure(database, kModule, __LINE__);
      break;
    }
    if (!gotRow) break;
    TrimNamedTexts(TableList, t, record, {u"DATE", u"COMMENTS", u"TIMESTAMP"});
  }
  fnODBCEndQuery(database, query);
  return result;
}
