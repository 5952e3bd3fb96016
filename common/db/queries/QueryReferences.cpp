// Reference checks: does any row refer to a key?
#include "db/queries/Queries.h"

#include "db/DbError.h"
#include "db/records/JoinRecords.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include <initializer_list>
#include <memory>

namespace {

WhereCondition On(int tableId, const char16_t* column, RecordId key, uint16_t flags = kWhereEqual) {
  return UInt32Condition(TableOrdinal(tableId, column), key, flags);
}

// A check whose failure reads as "not in use": the flag is 1 only after a count above 0.
int CountUnlessFailed(DbHandle database, int tableId, const Conditions& conditions, int* inUse) {
  *inUse = 0;
  int32_t count = 0;
  const int result = CountRows(database, tableId, conditions, &count);
  if (result && count != 0) *inUse = 1;
  return result;
}

// A check whose failure reads as "in use": the flag is 0 only after a count of 0.
int CountOrAssumeUsed(DbHandle database, int tableId, const Conditions& conditions, int* inUse) {
  *inUse = 1;
  int32_t count = 0;
  const int result = CountRows(database, tableId, conditions, &count);
  if (result && count == 0) *inUse = 0;
  return result;
}

// One count of the rows of a table that refer to a key.
struct ReferenceCount {
  int table;
  Conditions conditions;
};

// Counts in turn, any of which marks the key as in use; a failure reads as "in use".
int CountAnyOrAssumeUsed(DbHandle database, std::initializer_list<ReferenceCount> counts, int* inUse) {
  *inUse = 1;
  for (const ReferenceCount& each : counts) {
    int32_t count = 0;
    if (!CountRows(database, each.table, each.conditions, &count)) return 0;
    if (count != 0) return 1;
  }
  *inUse = 0;
  return 1;
}

// Whether a join yields a row whose second-table key is not 0.
template <class JoinRecord, class SecondKey>
int JoinHasRow(DbHandle database, int joinId, const Conditions& conditions, SecondKey secondKey, int* found) {
  *found = 0;
  auto row = std::make_unique<JoinRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return ForEachRow(
      database, JoinList, joinId, conditions, bindings, row.get(),
      [&](const JoinRecord& r) {
        if (secondKey(r) != 0) *found = 1;
      },
      kOpSelectDistinctCursor);
}

}  // namespace

int CountFinTransactionsByCategory(DbHandle database, RecordId key, int* inUse) {
  return CountUnlessFailed(database, kTableFinancial, {On(kTableFinancial, u"AFID_FNC", key)}, inUse);
}
int CountFinTransactionsByAccount(DbHandle database, RecordId key, int* inUse) {
  return CountUnlessFailed(database, kTableFinancial, {On(kTableFinancial, u"AFID_FNA", key)}, inUse);
}
int CountFinTransactionsByCurrency(DbHandle database, RecordId key, int* inUse) {
  return CountUnlessFailed(database, kTableFinancial, {On(kTableFinancial, u"AFID_CUR", key)}, inUse);
}
int CountFinAccountsByCurrency(DbHandle database, RecordId key, int* inUse) {
  return CountUnlessFailed(database, kTableFinAccounts, {On(kTableFinAccounts, u"AFID_CUR", key)}, inUse);
}
int CountAltNamesByNameType(DbHandle database, RecordId key, int* inUse) {
  return CountOrAssumeUsed(database, kTableNames, {On(kTableNames, u"AFID_NMT", key)}, inUse);
}
int CountIdentifiersByIdType(DbHandle database, RecordId key, int* inUse) {
  return CountOrAssumeUsed(database, kTableIds, {On(kTableIds, u"AFID_IDT", key)}, inUse);
}
int CountEventsByEventType(DbHandle database, RecordId key, int* inUse) {
  return CountOrAssumeUsed(database, kTableEvents, {On(kTableEvents, u"AFID_ETY", key)}, inUse);
}
int CountAnimalsByBreed(DbHandle database, RecordId key, int* inUse) {
  return CountOrAssumeUsed(database, kTableAnimals, {On(kTableAnimals, u"AFID_BRE", key)}, inUse);
}
int CountCategoryXrefsByCategory(DbHandle database, RecordId key, int* inUse) {
  return CountOrAssumeUsed(database, kTableCategoryXref, {On(kTableCategoryXref, u"AFID_CAT", key)}, inUse);
}

int CountEventXrefsByEvent(DbHandle database, RecordId event, int32_t* count) {
  const int result = CountRows(database, kTableEventXref, {On(kTableEventXref, u"AFID_EVT", event)}, count);
  if (!result) *count = 0;
  return result;
}

int CountAnimalsByBreedingXref(DbHandle database, RecordId breedingResult, int32_t* count) {
  const int result = CountRows(
      database, kTableAnimals, {Int32Condition(TableOrdinal(kTableAnimals, u"AFID_BRX"), breedingResult)}, count);
  if (!result) {
    *count = 0;
    LogDbFailure(database, u"ACFMDB", __LINE__);
  }
  return result;
}

int CountReferencesToLocation(DbHandle database, RecordId key, int* inUse) {
  struct Reference {
    int table;
    const char16_t* column;
  };
  static const Reference kReferences[] = {
      {kTableEvents, u"AFID_LOC"},       {kTableEventTypes, u"AFID_LOC"}, {kTableBreeding, u"LOCATION"},
      {kTableBreedingXref, u"LOCATION"}, {kTableMilking, u"AFID_LOC"},    {kTableEggs, u"AFID_LOC"},
      {kTableObjects, u"AFID_LOC"},      {kTableIncubation, u"LOCATION"}, {kTableIncubationXref, u"LOCATION"},
  };
  *inUse = 0;
  int result = 0;
  for (const Reference& reference : kReferences) {
    int32_t count = 0;
    result = CountRows(database, reference.table, {On(reference.table, reference.column, key)}, &count);
    if (result && count != 0) {
      *inUse = 1;
      break;
    }
  }
  return result;
}

int CountBreedingsOfAnimal(DbHandle database, RecordId animal, int* inUse) {
  *inUse = 0;
  int32_t count = 0;
  if (!CountRows(database, kTableBreeding, {On(kTableBreeding, u"AFID_SIRE", animal)}, &count)) return 0;
  if (count != 0) {
    *inUse = 1;
    return 1;
  }
  const int result = CountRows(database, kTableBreedingXref, {On(kTableBreedingXref, u"AFID_ANI", animal)}, &count);
  if (result && count != 0) *inUse = 1;
  return result;
}

int CountReferencesToContact(DbHandle database, RecordId contact, int* inUse) {
  const int e = kTableEvents;
  const int m = kTableMedicalInventory;
  return CountAnyOrAssumeUsed(
      database,
      {{e, {On(e, u"AFID_SM", contact, kOrGroupFirst), On(e, u"AFID_AB", contact, kOrGroupLast)}},
       {kTableContactXref, {On(kTableContactXref, u"AFID_CON", contact)}},
       {m, {On(m, u"AFID_SM", contact)}}},
      inUse);
}

int CountReferencesToMedication(DbHandle database, RecordId medication, int* inUse) {
  return CountAnyOrAssumeUsed(database,
                              {{kTableEvents, {On(kTableEvents, u"AFID_MEDNAME", medication)}},
                               {kTableMedicalInventory, {On(kTableMedicalInventory, u"AFID_MEDNAME", medication)}}},
                              inUse);
}

int CountReferencesToSpecie(DbHandle database, RecordId species, int* inUse) {
  const int s = kTableSpecies;
  // A flock's egg records name the species without any animal.
  return CountAnyOrAssumeUsed(
      database,
      {{kTableAnimals, {On(kTableAnimals, u"AFID_SPE", species)}},
       {s, {On(s, u"AFID_DAM", species, kOrGroupFirst), On(s, u"AFID_SIRE", species, kOrGroupLast)}},
       {kTableEggs, {On(kTableEggs, u"AFID_SPE", species)}}},
      inUse);
}

int CountReferencesToListEntry(DbHandle database, RecordId entry, int listType, int* inUse) {
  static const char16_t* const kEventColumns[] = {u"AFID_ROUTE", u"AFID_FORM", u"AFID_DM", u"AFID_DL",
                                                  u"AFID_UNITS"};
  *inUse = 0;
  int32_t count = 0;
  int result = 1;
  if (listType >= 1 && listType <= 5) {
    result = CountRows(database, kTableEvents, {On(kTableEvents, kEventColumns[listType - 1], entry)}, &count);
    // The medical inventory names routes, forms, delivery methods and units too; an entry
    // it still names must stay, or its items would point at nothing.
    const int t = kTableMedicalInventory;
    if (result && count == 0 && listType <= 3) {
      static const char16_t* const kInventoryColumns[] = {u"AFID_ROUTE", u"AFID_FORM", u"AFID_DM"};
      result = CountRows(database, t, {On(t, kInventoryColumns[listType - 1], entry)}, &count);
    } else if (result && count == 0 && listType == 5) {
      result = CountRows(database, t,
                         {On(t, u"Q_AFID_UNITS", entry, kOrGroupFirst), On(t, u"R_AFID_UNITS", entry, kOrGroupLast)},
                         &count);
    }
  } else if (listType == 6) {
    const int t = kTableCharacteristics;
    result = CountRows(database, t,
                       {On(t, u"AFID_DIM1", entry, kOrGroupFirst), On(t, u"AFID_DIM2", entry),
                        On(t, u"AFID_DIM3", entry), On(t, u"AFID_DIM4", entry, kOrGroupLast)},
                       &count);
  }
  if (result && count != 0) *inUse = 1;
  return result;
}

int CountEventsUsingMedInventory(DbHandle database, RecordId item, int* inUse) {
  *inUse = 0;
  const int16_t xrefEvent = ColumnOrdinal(JoinList, kJoinEventXrefEvent, u"AFID_EVT", u"dbEventXref");
  const int16_t eventKey = ColumnOrdinal(JoinList, kJoinEventXrefEvent, u"AFID_EVT", u"dbEvent");
  const int16_t eventItem = ColumnOrdinal(JoinList, kJoinEventXrefEvent, u"AFID_MIN", u"dbEvent");
  const Conditions conditions = {JoinCondition(xrefEvent, eventKey), UInt32Condition(eventItem, item)};
  // Only the link's five columns are read: they lie at the start of the join record.
  static_assert(offsetof(EventXrefEventJoinRecord, eventXref) == 0);
  EventXrefRecord link{};
  ColumnBinding bindings[6] = {};
  for (int16_t i = 0; i < 5; ++i) bindings[i].ordinal = static_cast<int16_t>(i + 1);
  QueryId query = 0;
  if (!fnODBCProcessRecord(database, u"", kJoinEventXrefEvent, kOpSelectDistinctCursor, JoinList, bindings,
                           conditions.data(), 0, 0, 0, &link, &query))
    return 0;
  int gotRow = 0;
  const int result = fnODBCGetQuery(database, query, bindings, &gotRow);
  if (result && gotRow) *inUse = 1;
  fnODBCEndQuery(database, query);
  return result;
}

int AnimalHasOffspring(DbHandle database, RecordId animal, int asFather, int asMother) {
  if (animal == 0) return 0;
  const int t = kTableAnimals;
  int32_t count = 0;
  int result = 0;
  if (asFather && asMother) {
    result = CountRows(database, t,
                       {On(t, u"AFID_MOTHER", animal, kOrGroupFirst), On(t, u"AFID_FATHER", animal, kOrGroupLast)},
                       &count);
  } else if (asMother) {
    result = CountRows(database, t, {On(t, u"AFID_MOTHER", animal)}, &count);
  } else if (asFather) {
    result = CountRows(database, t, {On(t, u"AFID_FATHER", animal)}, &count);
  }
  return result && count != 0 ? 1 : 0;
}

int AnimalHasNameOfType(DbHandle database, RecordId animal, RecordId nameType, int* found) {
  const int j = kJoinNameXrefAltName;
  const Conditions conditions = {
      JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_NMV", u"dbNameXref"),
                    ColumnOrdinal(JoinList, j, u"AFID_NMV", u"dbName")),
      Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbNameXref"), animal),
      Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_NMT", u"dbName"), nameType)};
  return JoinHasRow<NameXrefAltNameJoinRecord>(
      database, j, conditions, [](const NameXrefAltNameJoinRecord& r) { return r.altName.AFID_NMV; }, found);
}

int AnimalHasIdOfType(DbHandle database, RecordId animal, RecordId idType, int* found) {
  const int j = kJoinIdXrefIdentifier;
  const Conditions conditions = {
      JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_IDV", u"dbIDXref"),
                    ColumnOrdinal(JoinList, j, u"AFID_IDV", u"dbID")),
      Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbIDXref"), animal),
      Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_IDT", u"dbID"), idType)};
  return JoinHasRow<IdXrefIdentifierJoinRecord>(
      database, j, conditions, [](const IdXrefIdentifierJoinRecord& r) { return r.identifier.AFID_IDV; }, found);
}
