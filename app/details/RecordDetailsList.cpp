/*
 * Fills the first details list with everything stored about one animal. Details1Filler collects
 * the rows in memory step by step; the first reported database error clears its ok flag and the
 * guarded steps after it do nothing. Finishing then moves the collected rows into the list in
 * reverse, sorts them and restores the selection, even after an error, so the rows read until then
 * are shown. The animal itself must be read first, because the step for its birth result uses that
 * record.
 */
#include "details/RecordDetailsList.h"

#include "details/RecordDetailsTexts.h"
#include "details/DetailsSort.h"

#include "core/dates/DateArithmetic.h"
#include "core/settings/GeneralOptions.h"
#include "core/quantities/Quantity.h"
#include "core/texts/TextUtil.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/records/JoinRecords.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include <iterator>
#include <string_view>
#include <vector>

namespace {

// These overloads let the grouping template reach a block's record although the member has a
// different name in each block type.
MilkingRecord& FirstRecord(MilkingBlock& block) { return block.milking; }
EggRecord& FirstRecord(EggBlock& block) { return block.egg; }

// A row of `kind` holding a copy of a cursor's record.
template <class Record>
auto RowOfKind(int16_t kind) {
  // The node gets its own copy of the record, so it stays valid when the cursor moves on to the
  // next one.
  return [kind](const Record& record) {
    ListNode node;
    node.kind = kind;
    node.record = MakeRecordBlock(record);
    return node;
  };
}

// The columns of the event-link join the first list reads: the whole link, which its
// row holds, and of the event only its key and what the row shows (type, location,
// date), so that thousands of events are not decoded whole.
std::vector<int16_t> EventLinkColumns() {
  // If the join has no descriptor, the loop adds nothing and only the event columns below are
  // listed.
  const TableDescriptor* join = FindDescriptor(JoinList, kJoinEventXrefEvent);
  std::vector<int16_t> ordinals;
  for (int i = 0; join && i < ColumnCount(*join); ++i) {
    const ColumnDescriptor& column = join->columns[i];
    if (std::u16string_view(column.sourceTable) == u"dbEventXref") ordinals.push_back(column.ordinal);
  }
  // The source table is given because a name such as AFID_EVT occurs in both tables of the join.
  for (const char16_t* name : {u"AFID_EVT", u"AFID_ETY", u"AFID_LOC", u"DATE"})
    ordinals.push_back(ColumnOrdinal(JoinList, kJoinEventXrefEvent, name, u"dbEvent"));
  return ordinals;
}

// Gathers the rows of one fill. It keeps a reference to the context, which must outlive it, and is
// meant for a single run that ends with finish().
class Details1Filler {
 public:
  Details1Filler(const DetailsContext& context, RecordListView* list, RecordId reselectKey, int reselectKind)
      : context_(context), db_(context.database), list_(list), reselectKey_(reselectKey),
        reselectKind_(static_cast<int16_t>(reselectKind)) {}

  // Steps run while everything before them succeeded.
  bool ok() const { return ok_; }

  void animalRows(RecordId animalKey, AnimalRecord& animal) {
    AnimalRecord* slot = &animal;
    // An animal that can't be read gives no rows but isn't reported as an error, so the later
    // steps still run.
    if (!ReadAnimal(db_, animalKey, &slot) || animal.AFID_ANI == 0) return;
    add(Node(kRowAnimal, 0, MakeRecordBlock(animal)));
    ListNode pedigree = Node(kRowPedigree, 0, MakeRecordBlock(animal));
    // The pedigree row carries the animal's key in its field, which is where
    // FillPedigreeDetailRows looks for it.
    pedigree.field = animal.AFID_ANI;
    add(pedigree);
  }

  // One row of `kind` per record of `tableId` whose AFID column is the animal.
  template <class Record, class MakeNode>
  void cursorRows(int tableId, const char16_t* animalColumn, RecordId animal, int line, MakeNode makeNode) {
    if (!ok_) return;
    // `line` comes from the caller, so that an error report points to the step that failed and not
    // to this shared function.
    const int result = ForEachStoredRow<Record>(db_, tableId, {Int32Condition(TableOrdinal(tableId, animalColumn), animal)},
                                  [&](Record& record) {
                                    TrimRecordTexts(TableList, tableId, &record, {});
                                    add(makeNode(record));
                                  });
    if (!result) fail(line);
  }

  // The animal's event links, read with what the rows show of their events in one join;
  // the reader keeps that for the rows' texts.
  void eventLinks(RecordId animal) {
    if (!ok_) return;
    const int j = kJoinEventXrefEvent;
    const Conditions conditions = {
        JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref"),
                      ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEvent")),
        Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref"), animal)};
    const int result = ForEachStoredJoinRow<EventXrefEventJoinRecord>(db_, j, conditions, [&](EventXrefEventJoinRecord& joined) {
      TrimRecordTexts(TableList, kTableEventXref, &joined.eventXref, {});
      // DATE is the only text trimmed in the event, since the join reads just four of the event's
      // columns.
      TrimNamedTexts(TableList, kTableEvents, &joined.event, {u"DATE"});
      // The event goes to the reader before finish() asks that reader for the rows' date keys.
      if (context_.reader) context_.reader->keepEvent(joined.event);
      add(RowOfKind<EventXrefRecord>(kRowEventLink)(joined.eventXref));
    }, EventLinkColumns());
    if (!result) fail(__LINE__);
  }

  // One row for each breeding result linked to the animal. The callback has no way to stop the
  // cursor: if a further read fails, the error is reported and ok_ cleared, but this row and those
  // after it are still added.
  void damResults(RecordId animal) {
    cursorRows<BreedingXrefRecord>(kTableBreedingXref, u"AFID_ANI", animal, __LINE__,
                                   [&](const BreedingXrefRecord& result) {
                                     auto block = MakeEmptyRecordBlock<BreedingResultBlock>();
                                     block->value.result = result;
                                     if (!ReadRecordInto(db_, result.AFID_ANI, block->value.animal, &ReadAnimal))
                                       fail(__LINE__);
                                     ReadResultTails(block->value);
                                     return Node(kRowBreedingResult, result.AFID_ANI, block);
                                   });
  }

  // The result the animal was born from; a failed read leaves it out.
  void birthResult(const AnimalRecord& animal) {
    // Needs the record filled by animalRows; a key of 0 in either field means there is nothing to
    // look up.
    if (!ok_ || animal.AFID_ANI == 0 || animal.AFID_BRX == 0) return;
    auto block = MakeEmptyRecordBlock<BreedingResultBlock>();
    BreedingXrefRecord* slot = &block->value.result;
    if (!ReadBreedingXref(db_, animal.AFID_BRX, &slot) || block->value.result.AFID_BRX == 0) return;
    block->value.animal = animal;
    // Unlike a failed read of the result itself, a failed species or breed read is reported and
    // stops the later steps, though the row is still added.
    ReadResultTails(block->value);
    add(Node(kRowBreedingResult, animal.AFID_ANI, block));
  }

  void milkingGroups(RecordId animal) {
    if (!ok_) return;
    const int grouping = GetMilkGrouping();
    std::vector<Group<MilkingBlock>> groups;
    const int result = groupedRows<MilkingRecord>(
        kTableMilking, animal, grouping, groups, [](const MilkingRecord& record) { return record.AFID_MLK; },
        [](MilkingBlock& block, const MilkingRecord& record) {
          AddToMilkingGroup(block.group, static_cast<uint32_t>(record.QUANTITY));
        });
    // Groups are added before the result is checked, so those built before a read error still
    // reach the list.
    addGroups(groups, kRowMilking, animal);
    if (!result) fail(__LINE__);
  }

  void eggGroups(RecordId animal) {
    if (!ok_) return;
    const int grouping = GetEggGrouping();
    std::vector<Group<EggBlock>> groups;
    // Each record adds 1 to the count and its quantity to the total: records of 4, 5 and 6 eggs in
    // one period give a count of 3 and a total of 15.
    const int result = groupedRows<EggRecord>(
        kTableEggs, animal, grouping, groups, [](const EggRecord& record) { return record.AFID_EGG; },
        [](EggBlock& block, const EggRecord& record) {
          ++block.group.count;
          block.group.totalEggs += static_cast<uint16_t>(record.QUANTITY);
        });
    addGroups(groups, kRowEggs, animal);
    if (!result) fail(__LINE__);
  }

  // Puts the rows in, orders them and selects the reselected row, or row 0.
  void finish(const RecordListModel::Comparator& compare, int sortSlot) {
    RecordListModel* model = list_->records();
    // The date keys are set while the nodes are still in rows_, because the insertion below moves
    // them into the model.
    if (context_.reader) {
      for (ListNode& node : rows_) node.sortDate = Details1RowDateKey(*context_.reader, node);
    }
    // Each row goes in above the ones before it: the list shows them in reverse.
    const int count = static_cast<int>(rows_.size());
    model->insertRecords(0, std::vector<ListNode>(std::make_move_iterator(rows_.rbegin()),
                                                  std::make_move_iterator(rows_.rend())));
    rows_.clear();
    // The reversal turns index i into count - 1 - i: with 5 rows and selectedIndex_ 1, the row is
    // now at 3. The record's pointer is kept instead of its index because sorting changes the
    // index.
    const void* selected = selectedIndex_ >= 0 ? model->rawRecordAt(count - 1 - selectedIndex_) : nullptr;
    if (model->count() == 0) return;
    ResetListSort(DialogLayout::Of(list_), sortSlot);
    if (compare) model->sortRows(compare);
    // The record is looked up again after the sort; row 0 is taken when nothing was to be
    // reselected or the record isn't found.
    int row = selected ? model->rowOfRecord(selected) : -1;
    if (row < 0) row = 0;
    SelectListRow(list_, row);
    list_->scrollTo(model->index(row, 0));
  }

 private:
  // A period's totals while they are being built. The block is shared with the list node later
  // made from it; `select` is set once one of the group's records is the one to reselect.
  template <class Block>
  struct Group {
    std::shared_ptr<TypedRecordBlock<Block>> block;
    bool select = false;
  };

  static ListNode Node(int16_t kind, int32_t key, RecordBlockPtr block) {
    ListNode node;
    node.kind = kind;
    node.key = key;
    node.record = std::move(block);
    return node;
  }

  void add(const ListNode& node, bool select = false) {
    // The size before the push is the new row's index. When several rows match, the last one added
    // wins.
    if (select || (node.kind == reselectKind_ && node.recordKey() == reselectKey_))
      selectedIndex_ = static_cast<int>(rows_.size());
    rows_.push_back(node);
  }

  // Reports the error and stops the steps that test ok_. Rows already collected stay.
  void fail(int line) {
    ReportDbError(context_.window, db_, kDetailsModule, line);
    ok_ = false;
  }

  void ReadResultTails(BreedingResultBlock& block) {
    // block.animal must be filled before this call, since it supplies both keys. If the species
    // read fails, the breed isn't read and one error is reported.
    if (!ReadRecordInto(db_, block.animal.AFID_SPE, block.species, &ReadSpecie) ||
        !ReadRecordInto(db_, block.animal.AFID_BRE, block.breed, &ReadBreed))
      fail(__LINE__);
  }

  // The animal's records of `tableId` in date order, each put into the first group (in
  // list order) whose period holds its date, or into a new group.
  template <class Record, class Block, class KeyOf, class AddToGroup>
  int groupedRows(int tableId, RecordId animal, int grouping, std::vector<Group<Block>>& groups, KeyOf keyOf,
                  AddToGroup addToGroup) {
    return ForEachStoredRow<Record>(
        db_, tableId, {Int32Condition(TableOrdinal(tableId, u"AFID_ANI"), animal)},
        [&](Record& record) {
          TrimRecordTexts(TableList, tableId, &record, {});
          // The record to reselect may disappear into a group, so its own key is compared here,
          // before only the group's totals are left of it.
          const bool select = reselectKind_ == tableId && keyOf(record) == reselectKey_;
          // The rows go in at the top, so the list order is the reverse of the groups'.
          for (auto group = groups.rbegin(); group != groups.rend(); ++group) {
            auto& fields = group->block->value.group;
            int position = 0;
            // `position` tells where a matching date lies: -1 moves the group's start back, 1
            // moves its end forward, and 0 leaves both. A group from 3 to 5 May that accepts 7 May
            // with position 1 then runs from 3 to 7 May.
            if (MatchDatePeriod(grouping, fields.firstDate, fields.lastDate, record.DATE, &position) != 1) continue;
            if (position == -1) CopyToField(fields.firstDate, record.DATE);
            if (position == 1) CopyToField(fields.lastDate, record.DATE);
            addToGroup(group->block->value, record);
            group->select = group->select || select;
            return;
          }
          Group<Block> group{MakeEmptyRecordBlock<Block>(), select};
          Block& block = group.block->value;
          // The block keeps only the record that opened the group; later ones change just the
          // dates and totals.
          FirstRecord(block) = record;
          CopyToField(block.group.firstDate, record.DATE);
          CopyToField(block.group.lastDate, record.DATE);
          addToGroup(block, record);
          groups.push_back(std::move(group));
        },
        TableOrdinal(tableId, u"DATE"));
  }

  template <class Block>
  void addGroups(const std::vector<Group<Block>>& groups, int16_t kind, RecordId animal) {
    // Group rows have the animal's key as node key, so the reselection is passed on through
    // `select`.
    for (const Group<Block>& group : groups) add(Node(kind, animal, group.block), group.select);
  }

  const DetailsContext& context_;
  DbHandle db_;
  RecordListView* list_;
  RecordId reselectKey_;
  int16_t reselectKind_;
  bool ok_ = true;
  std::vector<ListNode> rows_;  // in the order found
  int selectedIndex_ = -1;      // in rows_
};

}  // namespace

int FillDetails1List(const DetailsContext& context, RecordListView* list, const RecordListModel::Comparator& compare,
                     int sortSlot, RecordId animalKey, RecordId reselectKey, int reselectKind) {
  // An animal with years of events has many rows to read.
  const BusyCursorScope busy(list);
  ListRedrawOff redrawOff(list);
  DetailMemoScope memo(context.reader);
  // The list must be empty before the fill, because finish() works out the selected row's index
  // from the new rows alone.
  list->records()->clear();

  Details1Filler fill(context, list, reselectKey, reselectKind);
  auto animal = std::make_unique<AnimalRecord>();
  // The order of the steps is the reverse of the list order when no comparator is given: the egg
  // groups come out on top and the animal's own rows at the bottom.
  fill.animalRows(animalKey, *animal);
  fill.eventLinks(animalKey);
  fill.cursorRows<BreedingRecord>(kTableBreeding, u"AFID_SIRE", animalKey, __LINE__,
                                  RowOfKind<BreedingRecord>(kRowBreeding));
  fill.damResults(animalKey);
  fill.birthResult(*animal);
  fill.cursorRows<IdXrefRecord>(kTableIdXref, u"AFID_ANI", animalKey, __LINE__, RowOfKind<IdXrefRecord>(kRowIdLink));
  fill.cursorRows<NameXrefRecord>(kTableNameXref, u"AFID_ANI", animalKey, __LINE__,
                                  RowOfKind<NameXrefRecord>(kRowNameLink));
  fill.cursorRows<CharacteristicRecord>(kTableCharacteristics, u"AFID_ANI", animalKey, __LINE__,
                                        RowOfKind<CharacteristicRecord>(kRowCharacteristic));
  fill.milkingGroups(animalKey);
  fill.eggGroups(animalKey);
  fill.finish(compare, sortSlot);
  // 0 means that an error was reported; the list may still hold the rows read before it.
  return fill.ok() ? 1 : 0;
}
