/*
 * Finds the stored records that refer to one reference item and puts a row for each find into a
 * list. The fill callback empties the list and hands over to a switch on the item's table, which
 * picks the searches to run. These go through one helper object that reads a table or a join,
 * copies the matching record into a block and inserts the row at the top. A row's kind, animal key
 * and block type belong together, because the text functions choose the type to read the block as
 * by the kind. A failed search is reported on the spot, and rows added before it stay in the list.
 */
#include "details/UsageList.h"

#include "ui/prompts/DbErrorBox.h"
#include "db/records/JoinRecords.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "db/rows/StoredRows.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "db/records/FinanceRecords.h"
#include "db/records/MediaRecords.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace {

// ContactLinkTarget.
enum : int16_t { kLinkFarm = 0, kLinkAnimal = 1, kLinkEvent = 2, kLinkBreeding = 3, kLinkBreedingResult = 4 };

// The block of a row: the record, in the block its kind uses.
template <class Record>
RecordBlockPtr UsageBlock(const Record& record) {
  return MakeRecordBlock(record);
}
// Being a non-template, this overload is preferred to the template above for this record type. The
// row texts read a breeding result row as BreedingResultBlock, so a block holding the bare record
// would not fit them.
RecordBlockPtr UsageBlock(const BreedingXrefRecord& record) {
  auto block = MakeEmptyRecordBlock<BreedingResultBlock>();
  block->value.result = record;
  return block;
}
// The block is wrapped for the same reason as a breeding result: the texts reach the record
// through the `milking` member of MilkingBlock.
RecordBlockPtr UsageBlock(const MilkingRecord& record) {
  auto block = MakeEmptyRecordBlock<MilkingBlock>();
  block->value.milking = record;
  return block;
}
RecordBlockPtr UsageBlock(const EggRecord& record) {
  auto block = MakeEmptyRecordBlock<EggBlock>();
  block->value.egg = record;
  return block;
}

int16_t T(int tableId, const char16_t* column) { return TableOrdinal(tableId, column); }
// The table name is needed besides the column, because a join can carry one column name twice:
// join 1001 has AFID_EVT in both dbEventXref and dbEvent.
int16_t J(int joinId, const char16_t* column, const char16_t* table) {
  return ColumnOrdinal(JoinList, joinId, column, table);
}
// `flags` places the condition in an OR group: the first member takes kOrGroupFirst, the last
// kOrGroupLast, and those between keep the default.
WhereCondition Is(int16_t ordinal, RecordId key, uint16_t flags = kWhereEqual) {
  return Int32Condition(ordinal, key, flags);
}
// Goes with a condition on AFID_XXX, whose number is a key of whichever table TARGET stands for.
// Without it, contact links to an event 12 and to an animal 12 could not be told apart.
WhereCondition TargetIs(int16_t ordinal, int16_t target) { return IntCondition(ordinal, kValueInt16, target); }

// Runs searches for one AddUsageRows call and turns their finds into rows. The window, the
// database handle and the list are borrowed and must outlive the object.
class UsageSearches {
 public:
  UsageSearches(QWidget* window, DbHandle db, RecordListView* list) : window_(window), db_(db), list_(list) {}

  // Rows of a table; each whole record is copied.
  template <class Record, class KeyOf>
  int table(int tableId, const Conditions& conditions, int16_t kind, KeyOf keyOf, int line) {
    const int result = ForEachStoredRow<Record>(db_, tableId, conditions, [&](Record& record) {
      // Trimming comes before UsageBlock copies the record, so the row keeps the trimmed texts.
      TrimRecordTexts(TableList, tableId, &record, {});
      add(kind, keyOf(record), UsageBlock(record));
    });
    return report(result, line);
  }

  // Distinct rows of a join; `part` (of table `partTable`) is copied. With
  // `linkColumnsOnly` only the five event-link columns are selected, so an event link
  // that the join repeats is listed once.
  template <class JoinRecord, class Part, class KeyOf>
  int join(int joinId, const Conditions& conditions, bool linkColumnsOnly, Part JoinRecord::*part, int partTable,
           int16_t kind, KeyOf keyOf, int line) {
    // Of the joined record just `part` goes into the row. `partTable` must be the table of that
    // part, since the texts are trimmed by its columns.
    const auto copyPart = [&](JoinRecord& record) {
      Part& copy = record.*part;
      TrimRecordTexts(TableList, partTable, &copy, {});
      add(kind, keyOf(copy), UsageBlock(copy));
    };
    // Stays empty unless the five link columns are asked for. They matter when a contact is tied
    // to one event by two dbContactXref rows: the join yields the link twice, but with the link's
    // own columns alone both results are identical and count as one. AFID_ANI must stay among them
    // for the row key, and AFID_EVT for the texts, which find the event by it.
    std::vector<int16_t> columns;
    if (linkColumnsOnly)
      for (const char16_t* column : {u"AFID_EVX", u"MODIFIED", u"AFID_EVT", u"AFID_ANI", u"TIMESTAMP"})
        columns.push_back(J(joinId, column, u"dbEventXref"));
    const int result = ForEachStoredJoinRow<JoinRecord>(db_, joinId, conditions, copyPart, columns, true);
    return report(result, line);
  }

  // The event links of join 1001 whose event has `column` = key (an OR group of the
  // columns when there are two).
  int eventLinks(std::initializer_list<const char16_t*> columns, RecordId key, int line) {
    // `columns` must hold one or two names: the first is read without a check, and a third would
    // be ignored.
    const int j = kJoinEventXrefEvent;
    const WhereCondition joined = JoinCondition(J(j, u"AFID_EVT", u"dbEventXref"), J(j, u"AFID_EVT", u"dbEvent"));
    const char16_t* first = *columns.begin();
    if (columns.size() == 1)
      return join(j, {joined, Is(J(j, first, u"dbEvent"), key)}, true, &EventXrefEventJoinRecord::eventXref,
                  kTableEventXref, kRowEventLink, LinkAnimal, line);
    const char16_t* second = *(columns.begin() + 1);
    // One search with an OR group instead of two searches: an event that has contact 7 in both
    // AFID_SM and AFID_AB meets the condition once, so its link gets one row.
    return join(j,
                {joined, Is(J(j, first, u"dbEvent"), key, kOrGroupFirst), Is(J(j, second, u"dbEvent"), key, kOrGroupLast)},
                true, &EventXrefEventJoinRecord::eventXref, kTableEventXref, kRowEventLink, LinkAnimal, line);
  }

  // Static, so that it can be passed as a plain function for `keyOf`, here and by the medication
  // and contact searches.
  static RecordId LinkAnimal(const EventXrefRecord& link) { return link.AFID_ANI; }

 private:
  // `key` is the animal shown in the first column, or 0 for none. Inserting at index 0 reverses
  // the reading order: records read as A, B, C stand as C, B, A until the list is sorted.
  void add(int16_t kind, RecordId key, RecordBlockPtr block) {
    ListNode node;
    node.kind = kind;
    node.key = key;
    node.record = std::move(block);
    InsertDetailRow(list_, 0, node);
  }

  // Passes the result through, leaving it to the caller whether to go on. `line` is the __LINE__
  // of the calling search, which tells apart searches that share this function.
  int report(int result, int line) {
    if (!result) ReportDbError(window_, db_, kDetailsModule, line);
    return result;
  }

  QWidget* window_;
  DbHandle db_;
  RecordListView* list_;
};

// For records that belong to no animal. Callers wrap it in a lambda because a function with an
// `auto` parameter is a template, from whose bare name the type of `keyOf` cannot be deduced.
RecordId NoKey(const auto&) { return 0; }

// Seven searches in a chain, each run just when the one before it succeeded. A failure therefore
// brings one error box, and the rows found up to then remain.
int LocationUsage(UsageSearches& s, RecordId key) {
  int result = s.eventLinks({u"AFID_LOC"}, key, __LINE__);
  if (result)
    result = s.table<EventTypeRecord>(kTableEventTypes, {Is(T(kTableEventTypes, u"AFID_LOC"), key)}, kRowEventType,
                                      [](const auto& r) { return NoKey(r); }, __LINE__);
  if (result)
    result = s.table<BreedingXrefRecord>(kTableBreedingXref, {Is(T(kTableBreedingXref, u"LOCATION"), key)},
                                         kRowBreedingResult, [](const BreedingXrefRecord& r) { return r.AFID_ANI; },
                                         __LINE__);
  // A breeding is listed under its sire, while the breeding results above are listed under the
  // animal in AFID_ANI.
  if (result)
    result = s.table<BreedingRecord>(kTableBreeding, {Is(T(kTableBreeding, u"LOCATION"), key)}, kRowBreeding,
                                     [](const BreedingRecord& r) { return r.AFID_SIRE; }, __LINE__);
  if (result)
    result = s.table<MilkingRecord>(kTableMilking, {Is(T(kTableMilking, u"AFID_LOC"), key)}, kRowMilking,
                                    [](const MilkingRecord& r) { return r.AFID_ANI; }, __LINE__);
  if (result)
    result = s.table<EggRecord>(kTableEggs, {Is(T(kTableEggs, u"AFID_LOC"), key)}, kRowEggs,
                                [](const EggRecord& r) { return r.AFID_ANI; }, __LINE__);
  // AFID_XXX is an animal key just when TARGET is kLinkAnimal. With TARGET 1 and AFID_XXX 42 the
  // row gets key 42; with TARGET 2 it gets 0, as 42 would name an unrelated animal.
  if (result)
    result = s.table<MediaObjectRecord>(kTableObjects, {Is(T(kTableObjects, u"AFID_LOC"), key)}, kRowMediaObject,
                                        [](const MediaObjectRecord& r) { return r.TARGET == kLinkAnimal ? r.AFID_XXX : 0; },
                                        __LINE__);
  return result;
}

RecordId AnimalKey(const AnimalRecord& animal) { return animal.AFID_ANI; }

int SpeciesUsage(UsageSearches& s, RecordId key) {
  // The result is not looked at: a failure here is reported, and the search of the species table
  // still runs and supplies the return value.
  s.table<AnimalRecord>(kTableAnimals, {Is(T(kTableAnimals, u"AFID_SPE"), key)}, kRowAnimal, &AnimalKey, __LINE__);
  const int t = kTableSpecies;
  // A species can also be referred to by another species, as its dam or sire species. The OR group
  // gives a species that names the item in both columns one row.
  return s.table<SpecieRecord>(t, {Is(T(t, u"AFID_DAM"), key, kOrGroupFirst), Is(T(t, u"AFID_SIRE"), key, kOrGroupLast)},
                               kRowSpecies, [](const auto& r) { return NoKey(r); }, __LINE__);
}

int ListEntryUsage(UsageSearches& s, RecordId key, int listType) {
  // The order of the names is the mapping from list type to event column: type 3 takes index 2,
  // AFID_DM. The range check below keeps the index within 0 to 4.
  static const char16_t* const kEventColumns[] = {u"AFID_ROUTE", u"AFID_FORM", u"AFID_DM", u"AFID_DL", u"AFID_UNITS"};
  if (listType >= 1 && listType <= 5) return s.eventLinks({kEventColumns[listType - 1]}, key, __LINE__);
  // For other types there is nothing to search, which counts as success with no rows.
  if (listType != 6) return 1;
  const int t = kTableCharacteristics;
  // One OR group over four columns. A further column must go between the first and the last, or
  // take over kOrGroupLast.
  return s.table<CharacteristicRecord>(
      t,
      {Is(T(t, u"AFID_DIM1"), key, kOrGroupFirst), Is(T(t, u"AFID_DIM2"), key), Is(T(t, u"AFID_DIM3"), key),
       Is(T(t, u"AFID_DIM4"), key, kOrGroupLast)},
      kRowCharacteristic, [](const CharacteristicRecord& r) { return r.AFID_ANI; }, __LINE__);
}

// A medication is reached in two ways: named by the event itself, or by the inventory item the
// event refers to. The second search runs after the first has succeeded.
int MedicationUsage(UsageSearches& s, RecordId key) {
  if (!s.eventLinks({u"AFID_MEDNAME"}, key, __LINE__)) return 0;
  const int j = kJoinMedInventoryEvent;
  // The chain goes from inventory item to event to event link, and both join conditions are needed
  // to keep unrelated rows from being combined. The medication is compared in the inventory table,
  // not in the event.
  return s.join(j,
                {JoinCondition(J(j, u"AFID_MIN", u"dbMedicalInventory"), J(j, u"AFID_MIN", u"dbEvent")),
                 JoinCondition(J(j, u"AFID_EVT", u"dbEvent"), J(j, u"AFID_EVT", u"dbEventXref")),
                 Is(J(j, u"AFID_MEDNAME", u"dbMedicalInventory"), key)},
                true, &MedInventoryEventJoinRecord::eventXref, kTableEventXref, kRowEventLink,
                &UsageSearches::LinkAnimal, __LINE__);
}

// Six searches that run whatever the earlier ones returned. The return value speaks for the last
// one alone; failures of the others show in their error boxes.
int ContactUsage(UsageSearches& s, RecordId key) {
  s.eventLinks({u"AFID_SM", u"AFID_AB"}, key, __LINE__);
  int j = kJoinContactEvent;
  // In this and the next three joins the TARGET condition must match the table that AFID_XXX is
  // joined to, so the two have to be changed together.
  s.join(j,
         {JoinCondition(J(j, u"AFID_XXX", u"dbContactXref"), J(j, u"AFID_EVT", u"dbEvent")),
          JoinCondition(J(j, u"AFID_EVT", u"dbEvent"), J(j, u"AFID_EVT", u"dbEventXref")),
          TargetIs(J(j, u"TARGET", u"dbContactXref"), kLinkEvent), Is(J(j, u"AFID_CON", u"dbContactXref"), key)},
         true, &ContactEventJoinRecord::eventXref, kTableEventXref, kRowEventLink, &UsageSearches::LinkAnimal,
         __LINE__);
  j = kJoinContactAnimal;
  s.join(j,
         {JoinCondition(J(j, u"AFID_XXX", u"dbContactXref"), J(j, u"AFID_ANI", u"dbAnimals")),
          TargetIs(J(j, u"TARGET", u"dbContactXref"), kLinkAnimal), Is(J(j, u"AFID_CON", u"dbContactXref"), key)},
         false, &ContactAnimalJoinRecord::animal, kTableAnimals, kRowAnimal, &AnimalKey, __LINE__);
  j = kJoinContactBreeding;
  s.join(j,
         {JoinCondition(J(j, u"AFID_XXX", u"dbContactXref"), J(j, u"AFID_BRD", u"dbBreeding")),
          TargetIs(J(j, u"TARGET", u"dbContactXref"), kLinkBreeding), Is(J(j, u"AFID_CON", u"dbContactXref"), key)},
         false, &ContactBreedingJoinRecord::breeding, kTableBreeding, kRowBreeding,
         [](const BreedingRecord& r) { return r.AFID_SIRE; }, __LINE__);
  j = kJoinContactBreedingXref;
  s.join(j,
         {JoinCondition(J(j, u"AFID_XXX", u"dbContactXref"), J(j, u"AFID_BRX", u"dbBreedingXref")),
          TargetIs(J(j, u"TARGET", u"dbContactXref"), kLinkBreedingResult),
          Is(J(j, u"AFID_CON", u"dbContactXref"), key)},
         false, &ContactBreedingXrefJoinRecord::breedingXref, kTableBreedingXref, kRowBreedingResult,
         [](const BreedingXrefRecord& r) { return r.AFID_ANI; }, __LINE__);
  // Links with target kLinkFarm are listed themselves, without a joined record and with no animal.
  const int t = kTableContactXref;
  return s.table<ContactXrefRecord>(t, {Is(T(t, u"AFID_CON"), key), TargetIs(T(t, u"TARGET"), kLinkFarm)},
                                    kRowContactLink, [](const auto& r) { return NoKey(r); }, __LINE__);
}

// `column` selects whether the item is compared as currency, account or category. AFID_XXX becomes
// the row key as stored; with 0 the first column shows the not-applicable text.
int FinancialUsage(UsageSearches& s, const char16_t* column, RecordId key) {
  return s.table<FinTransactionRecord>(kTableFinancial, {Is(T(kTableFinancial, column), key)}, kRowFinancial,
                                       [](const FinTransactionRecord& r) { return r.AFID_XXX; }, __LINE__);
}

}  // namespace

int AddUsageRows(QWidget* window, DbHandle database, RecordListView* list, int itemTable, RecordId key, int listType) {
  UsageSearches s(window, database, list);
  switch (itemTable) {
    case kTableCategories: {
      const int j = kJoinCategoryAnimal;
      return s.join(j,
                    {JoinCondition(J(j, u"AFID_ANI", u"dbCatXref"), J(j, u"AFID_ANI", u"dbAnimals")),
                     Is(J(j, u"AFID_CAT", u"dbCatXref"), key)},
                    false, &CategoryAnimalJoinRecord::animal, kTableAnimals, kRowAnimal, &AnimalKey, __LINE__);
    }
    case kTableLocations: return LocationUsage(s, key);
    case kTableSpecies: return SpeciesUsage(s, key);
    case kTableBreeds:
      return s.table<AnimalRecord>(kTableAnimals, {Is(T(kTableAnimals, u"AFID_BRE"), key)}, kRowAnimal, &AnimalKey,
                                   __LINE__);
    case kTableEventTypes: return s.eventLinks({u"AFID_ETY"}, key, __LINE__);
    case kTableLists: return ListEntryUsage(s, key, listType);
    case kTableMedications: return MedicationUsage(s, key);
    case kTableContacts: return ContactUsage(s, key);
    // The type is stored with the identifier in dbID, the animal in the link dbIDXref, so the join
    // searches by the one and lists the other. Name types below work the same way.
    case kTableIdTypes: {
      const int j = kJoinIdXrefIdentifier;
      return s.join(j,
                    {JoinCondition(J(j, u"AFID_IDV", u"dbIDXref"), J(j, u"AFID_IDV", u"dbID")),
                     Is(J(j, u"AFID_IDT", u"dbID"), key)},
                    false, &IdXrefIdentifierJoinRecord::idXref, kTableIdXref, kRowIdLink,
                    [](const IdXrefRecord& r) { return r.AFID_ANI; }, __LINE__);
    }
    case kTableNameTypes: {
      const int j = kJoinNameXrefAltName;
      return s.join(j,
                    {JoinCondition(J(j, u"AFID_NMV", u"dbNameXref"), J(j, u"AFID_NMV", u"dbName")),
                     Is(J(j, u"AFID_NMT", u"dbName"), key)},
                    false, &NameXrefAltNameJoinRecord::nameXref, kTableNameXref, kRowNameLink,
                    [](const NameXrefRecord& r) { return r.AFID_ANI; }, __LINE__);
    }
    case kTableMedicalInventory: return s.eventLinks({u"AFID_MIN"}, key, __LINE__);
    case kTableCurrency: return FinancialUsage(s, u"AFID_CUR", key);
    case kTableFinAccounts: return FinancialUsage(s, u"AFID_FNA", key);
    case kTableFinCategories: return FinancialUsage(s, u"AFID_FNC", key);
    default: return 1;
  }
}

int UsageListFill(QDialog* dialog, int32_t database, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                  int32_t itemTable, int32_t itemKey, int32_t, uint16_t subtype, int32_t, int32_t) {
  DialogLayout* layout = DialogLayout::Of(dialog);
  if (!list) return 0;
  // Declared before the list is emptied, so it is in scope for the clearing, adding, sorting and
  // scrolling below.
  ListRedrawOff redrawOff(list);
  // AddUsageRows just adds rows; without this a second fill would list the records twice.
  list->records()->clear();
  const int result = AddUsageRows(dialog, database, list, itemTable, itemKey, subtype);
  RecordListModel* model = list->records();
  if (model->count() > 0) {
    // Must come before the sort: UsageListCompare reads the sort column and direction from the
    // dialog's layout.
    ResetListSort(layout, sortSlot);
    if (compare) model->sortRows([&](const void* a, const void* b) { return compare(a, b, dialog); });
    int row = GetSelectedListItem(list);
    if (row < 0) {
      row = 0;
      SelectListRow(list, row);
    }
    list->scrollTo(model->index(row, 0));
  }
  // A failure is returned after the rows that were found have been sorted and shown.
  return result;
}
