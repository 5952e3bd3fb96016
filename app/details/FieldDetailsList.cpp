// The builders of the second details list for animals, characteristics and milking and
// egg groups, the choice of builder, and the list's delete and combo helpers.
#include "details/FieldDetailsList.h"

#include "details/DetailFields.h"
#include "details/RecordDetailsTexts.h"
#include "details/FieldDetailsRows.h"
#include "details/PedigreeDetailRows.h"

#include "core/dates/DateArithmetic.h"
#include "core/settings/GeneralOptions.h"
#include "core/texts/Texts.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <QComboBox>

#include <vector>

// Milkings and eggs have column sets of their own, 1 and 2; every other kind, and no row at all,
// uses set 0.
int Details2ColumnSubSet(const ListNode* details1Node) {
  if (!details1Node) return 0;
  if (details1Node->kind == kRowMilking) return 1;
  if (details1Node->kind == kRowEggs) return 2;
  return 0;
}

// Picks the builder by the kind of the selected first-list row and passes its result on. A missing
// row or a kind without a builder answers 1 and leaves the list as it was.
int FillDetails2List(const DetailsContext& context, RecordListView* list, const ListNode* node) {
  if (!node) return 1;
  // A group of many milkings or eggs has many rows to read.
  const BusyCursorScope busy(list);
  // The rows' texts name the same records again and again: read each once per fill.
  DetailMemoScope memo(context.reader);
  switch (node->kind) {
    case kRowAnimal: return FillAnimalDetailRows(context, list, *node);
    // The event builder gets only the link's key and reads the records itself, while most others
    // work from the record the node carries.
    case kRowEventLink: return FillEventDetailRows(context, list, node->recordKey());
    case kRowBreeding: return FillBreedingDetails2(context, list, *node);
    case kRowBreedingResult: return FillBreedingResultDetails2(context, list, *node);
    // A link row shows the record it points to, so the key comes from the link's record. The same
    // goes for name links below.
    case kRowIdLink:
      if (const auto* link = node->recordAs<IdXrefRecord>()) return FillIdDetailRows(context, list, link->AFID_IDV);
      return 1;
    case kRowNameLink:
      if (const auto* link = node->recordAs<NameXrefRecord>()) return FillNameDetailRows(context, list, link->AFID_NMV);
      return 1;
    case kRowCharacteristic: return FillCharacteristicDetailRows(context, list, *node);
    case kRowMilking: return FillMilkingGroupDetailRows(context, list, *node);
    case kRowEggs: return FillEggGroupDetailRows(context, list, *node);
    case kRowPedigree: return FillPedigreeDetailRows(context, list, *node);
    default: return 1;
  }
}

int FillAnimalDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& animalNode) {
  const auto* source = animalNode.recordAs<AnimalRecord>();
  if (!source) return 1;
  ListRedrawOff redrawOff(list);
  // All rows share this one copy, so an edit in place is seen by each of them and does not touch
  // the first list's record.
  auto block = MakeRecordBlock(*source);
  const AnimalRecord& a = block->value;
  ListNode base;
  base.kind = kRowAnimal;
  base.key = animalNode.key;
  base.record = block;
  DetailRowWriter rows(list, 0, base, context.hideEmpty);
  rows.always(kAnimalBits.NAME);  // NAME
  rows.orShown(kAnimalBits.AFID_SPE, Present(a.AFID_SPE));
  rows.orShown(kAnimalBits.AFID_BRE, Present(a.AFID_BRE));
  rows.always(kAnimalBits.FLAGS);  // FLAGS
  rows.always(kAnimalBits.GENDER);   // GENDER
  // Both conditions must hold: GENDER 2 with the kAnimalFixed bit set gets neither the gestation
  // nor the heat row. For a fertile female both are listed, even when empty.
  const bool fertileFemale = a.GENDER == 2 && (a.FLAGS & kAnimalFixed) == 0;
  rows.when(kAnimalBits.GESTATION, fertileFemale);  // GESTATION
  rows.when(kAnimalBits.HEAT, fertileFemale);  // HEAT
  rows.orShown(kAnimalBits.USERREF, Present(a.USERREF));
  // Parents recorded through the breeding result the animal was born from count as given.
  rows.orShown(kAnimalBits.AFID_MOTHER, Present(a.AFID_MOTHER) || Present(a.AFID_BRX));
  rows.orShown(kAnimalBits.AFID_FATHER, Present(a.AFID_FATHER) || Present(a.AFID_BRX));
  rows.orShown(kAnimalBits.ANINOTE, Present(a.ANINOTE));
  rows.always(kTimestampField);
  return 1;
}

int FillCharacteristicDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& node) {
  const auto* source = node.recordAs<CharacteristicRecord>();
  if (!source) return 1;
  ListRedrawOff redrawOff(list);
  // The rows share one copy here as well, apart from the record in the first list.
  auto block = MakeRecordBlock(*source);
  const CharacteristicRecord& c = block->value;
  ListNode base;
  base.kind = kRowCharacteristic;
  base.key = node.key;
  base.record = block;
  DetailRowWriter rows(list, 0, base, context.hideEmpty);
  rows.orShown(kCharacteristicBits.DATE, Present(c.DATE));
  rows.orShown(kCharacteristicBits.COMMENT, Present(c.COMMENT));
  rows.orShown(kCharacteristicBits.WEIGHT, Present(c.WEIGHT));
  // A dimension without its type has no meaning: never listed, whatever the option.
  rows.when(kCharacteristicBits.DIMENSION1, Present(c.AFID_DIM1));
  rows.when(kCharacteristicBits.DIMENSION2, Present(c.AFID_DIM2));
  rows.when(kCharacteristicBits.DIMENSION3, Present(c.AFID_DIM3));
  rows.when(kCharacteristicBits.DIMENSION4, Present(c.AFID_DIM4));
  rows.orShown(kCharacteristicBits.COLOR, Present(c.COLOR));
  rows.orShown(kCharacteristicBits.EYE, Present(c.EYE));
  rows.orShown(kCharacteristicBits.COAT, Present(c.COAT));
  rows.orShown(kCharacteristicBits.FIBER, Present(c.FIBER));
  rows.always(kTimestampField);
  return 1;
}

namespace {

// The group's records of `tableId` in date order, one row each.
template <class Record, class Block>
int FillGroupRows(const DetailsContext& context, RecordListView* list, const ListNode& groupNode, int tableId,
                  int grouping, int32_t dateField, const char16_t* firstDate,
                  const char16_t* lastDate, Record Block::*recordMember) {
  // Reads all of the animal's records, ordered by DATE, and keeps those that fall in the group's
  // period. The template serves milkings and eggs alike: `recordMember` says which member of the
  // block takes the record.
  ListRedrawOff redrawOff(list);
  // The rows go in at once: one notice to the view for hundreds of records.
  std::vector<ListNode> nodes;
  const int result = ForEachStoredRow<Record>(
      context.database, tableId, {Int32Condition(TableOrdinal(tableId, u"AFID_ANI"), groupNode.key)},
      [&](Record& record) {
        TrimRecordTexts(TableList, tableId, &record, {});
        int where = 0;
        // A record is kept only if the match answers 1 and `where` is 0; one that cannot be
        // matched, or that lies elsewhere, is skipped.
        if (MatchDatePeriod(grouping, firstDate, lastDate, record.DATE, &where) != 1 || where != 0) return;
        auto block = MakeEmptyRecordBlock<Block>();
        // Only the record member is filled; the group part of the new block stays empty.
        block->value.*recordMember = record;
        ListNode node;
        node.kind = groupNode.kind;
        node.key = groupNode.key;
        node.field = dateField;
        node.record = block;
        nodes.push_back(std::move(node));
      },
      TableOrdinal(tableId, u"DATE"));
  // Appends behind the rows already there. This happens after a failed read too, so the records
  // read until then are shown while the result tells the caller of the failure.
  list->records()->insertRecords(list->records()->count(), std::move(nodes));
  return result;
}

}  // namespace

int FillMilkingGroupDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& groupNode) {
  const auto* group = groupNode.recordAs<MilkingBlock>();
  if (!group) return 1;
  // The grouping comes from the settings and the first and last date from the group's row;
  // together they decide which milkings belong to it.
  return FillGroupRows<MilkingRecord, MilkingBlock>(context, list, groupNode, kTableMilking, GetMilkGrouping(),
                                                    kMilkingBits.DATE, group->group.firstDate, group->group.lastDate,
                                                    &MilkingBlock::milking);
}

int FillEggGroupDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& groupNode) {
  const auto* group = groupNode.recordAs<EggBlock>();
  if (!group) return 1;
  // Same as for milkings, with the egg grouping and the egg member of the block.
  return FillGroupRows<EggRecord, EggBlock>(context, list, groupNode, kTableEggs, GetEggGrouping(), kEggBits.DATE,
                                            group->group.firstDate, group->group.lastDate, &EggBlock::egg);
}

// Answers 0 when no row is selected, after telling the user, or when the row has no node.
// Otherwise the result is the delete callback's.
int DeleteDetails2Item(const DetailsContext& context, RecordListView* list) {
  const int row = GetSelectedListItem(list);
  if (row < 0) {
    MessageBox(context.window, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(),
               MB_OK | MB_ICONERROR);
    return 0;
  }
  const ListNode* node = DetailNodeAt(list, row);
  if (!node) return 0;
  // Without a callback nothing is deleted, and the answer is still 1.
  if (!context.deleteRecord) return 1;
  // The callback gets the kind and the list but not the row number, so the selection must still
  // stand when it is called.
  return context.deleteRecord(node->kind, context.window, context.database, list);
}

// Yes has to stay the first item, because IsFirstComboItemSelected reads index 0 as yes.
int FillYesNoCombo(QComboBox* combo, int yes) {
  if (!combo) return 1;
  // Emptied first, so that filling the same combo again does not double the items.
  combo->clear();
  combo->addItem(Text(kTextYes));
  combo->addItem(Text(kTextNo));
  // Any value but 0 counts as yes: 1 and 5 both select index 0, and 0 selects index 1.
  combo->setCurrentIndex(yes != 0 ? 0 : 1);
  return 1;
}

// A missing combo and one with nothing selected (index -1) both answer 0, the same as No.
int IsFirstComboItemSelected(const QComboBox* combo) { return combo && combo->currentIndex() == 0 ? 1 : 0; }
