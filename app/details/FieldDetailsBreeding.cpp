// The second details list for breedings and breeding results, with the offspring rows of
// a delivered result.
#include "details/FieldDetailsList.h"

#include "details/DetailFields.h"
#include "details/FieldDetailsRows.h"

#include "core/breeding/BreedingVocabulary.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/lists/ListView.h"

#include <initializer_list>

namespace {

// Places the rows of one breeding result. In refresh mode a row that stands stays (the
// position moves behind it) and rows can be taken out; otherwise every row is new.
class ResultRowPlacer {
 public:
  ResultRowPlacer(RecordListView* list, ListNode base, int position, bool refresh, bool hideEmpty)
      : list_(list), base_(std::move(base)), position_(position), refresh_(refresh), hideEmpty_(hideEmpty) {}

  // In refresh mode a row that stands is kept without looking at `condition`, so a value that
  // became empty does not take its row away; only the remove methods do that. With the row found
  // at 6 the position becomes 7, and a new row then goes in at 7 and moves it on to 8.
  void place(int32_t field, bool condition) {
    if (refresh_) {
      if (const int row = FindDetailRow(list_, base_.kind, field); row >= 0) {
        position_ = row + 1;
        return;
      }
    }
    if (!condition) return;
    ListNode node = base_;
    node.field = field;
    InsertDetailRow(list_, position_++, node);
  }
  // While empty fields are shown the row is placed whatever its value.
  void placeOrShown(int32_t field, bool present) { place(field, present || !hideEmpty_); }

  // Refresh mode: takes the rows of `fields` out and moves behind the first row found
  // of `behind`.
  void remove(std::initializer_list<int32_t> fields, std::initializer_list<int32_t> behind) {
    // Outside refresh mode nothing needs taking out, because the fill simply does not place the
    // rows that do not apply.
    if (!refresh_) return;
    // Each row is looked up just before it is removed, since every removal shifts the rows below
    // it.
    for (int32_t field : fields)
      if (const int row = FindDetailRow(list_, base_.kind, field); row >= 0) list_->records()->removeRecordAt(row);
    // `behind` has to run from the nearest row to the farthest, because the first one found wins.
    // If the conception time is hidden but the conception date stands at row 12, the next row goes
    // in at 13. If none stands, the position stays as it was.
    for (int32_t field : behind) {
      if (const int row = FindDetailRow(list_, base_.kind, field); row >= 0) {
        position_ = row + 1;
        return;
      }
    }
  }

  void removeOffspring() {
    if (!refresh_) return;
    RecordListModel* model = list_->records();
    // Goes from the end to the start, so a removal does not shift the rows still to be visited. It
    // takes out offspring rows of any result number, then leaves the position at the end of the
    // list, where new offspring rows belong.
    for (int row = model->count() - 1; row >= 0; --row) {
      const ListNode* node = model->recordAt<ListNode>(row);
      if (node && node->kind == kRowOffspring) model->removeRecordAt(row);
    }
    position_ = model->count();
  }

  int position() const { return position_; }
  // Lets AddOffspringDetailRows move the placer's own position on while it inserts.
  int* positionPointer() { return &position_; }

 private:
  RecordListView* list_;
  ListNode base_;
  int position_;
  bool refresh_;
  bool hideEmpty_;
};

// Whether the result's dam has heat cycles: by her species, or else by her breed.
bool HeatApplies(DbHandle db, const BreedingXrefRecord& result) {
  // The link's animal leads to its species, and the breed is read only when the species has no
  // heat value and the animal has a breed. One value in either record is enough.
  auto animal = std::make_unique<AnimalRecord>();
  auto species = std::make_unique<SpecieRecord>();
  // A dam or species that cannot be read has no heat cycles to show (the reader logged it).
  if (!ReadRecordInto(db, result.AFID_ANI, *animal, &ReadAnimal) ||
      !ReadRecordInto(db, animal->AFID_SPE, *species, &ReadSpecie))
    return false;
  if (Present(species->HEAT)) return true;
  if (!Present(animal->AFID_BRE)) return false;
  auto breed = std::make_unique<BreedRecord>();
  return ReadRecordInto(db, animal->AFID_BRE, *breed, &ReadBreed) && Present(breed->HEAT);
}

}  // namespace

// Inserts the breeding's rows from `*position` on and leaves it behind the last one, so the caller
// can go on with the results. A node without a breeding record answers 1 and leaves the position
// untouched.
int FillBreedingDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& breedingNode,
                           int* position) {
  const auto* source = breedingNode.recordAs<BreedingRecord>();
  if (!source) return 1;
  // One copy is shared by all these rows: an edit in one is seen by the others, while the record
  // of the node passed in stays as it is.
  auto block = MakeRecordBlock(*source);
  const BreedingRecord& b = block->value;
  ListNode base;
  base.kind = breedingNode.kind;
  base.key = breedingNode.key;
  base.record = block;
  DetailRowWriter rows(list, *position, base, context.hideEmpty);
  rows.orShown(kBreedingBits.AFID_SIRE, Present(b.AFID_SIRE));
  rows.orShown(kBreedingBits.TYPE, Present(b.TYPE));
  rows.orShown(kBreedingBits.LOCATION, Present(b.LOCATION));
  rows.orShown(kBreedingBits.DATE, Present(b.DATE));
  rows.orShown(kBreedingBits.TIME, Present(b.TIME));
  rows.orShown(kBreedingBits.RMVDATE, Present(b.RMVDATE));
  rows.orShown(kBreedingBits.RMVTIME, Present(b.RMVTIME));
  rows.orShown(kBreedingBits.FEE, Present(b.FEE));  // with FEETYPE
  rows.orShown(kBreedingBits.BEHAVIOR, Present(b.BEHAVIOR));
  rows.orShown(kBreedingBits.COMMENTS, Present(b.COMMENTS));
  rows.always(kTimestampField);
  *position = rows.position();
  return 1;
}

// Serves both for the first fill and for bringing the rows up to date after an edit. The steps
// below must keep the order of the rows on screen, because each one leaves the position where the
// next row goes in.
int FillBreedingResultDetailRows(const DetailsContext& context, RecordListView* list, const ListNode& resultNode,
                                 int* position, bool hideEmpty, int resultNumber) {
  // Number 0 asks for refresh mode. Results listed under a breeding count from 1, so their rows
  // are always inserted as new.
  const bool refresh = resultNumber == 0;
  ListNode base;
  base.kind = resultNode.kind;
  base.key = resultNode.key;
  base.resultNumber = resultNumber;
  // The rows of one result share its copy: an edit of one of them is seen by the others.
  for (int row = 0; row < list->records()->count() && !base.record; ++row) {
    const ListNode* node = DetailNodeAt(list, row);
    if (node && node->kind == resultNode.kind && node->resultNumber == resultNumber) {
      base.record = node->record;
      base.secondRecord = node->secondRecord;
    }
  }
  // No row of this result stands yet, so a copy is made and its breeding is read beside it as the
  // second block.
  if (!base.record) {
    const auto* source = resultNode.recordAs<BreedingResultBlock>();
    if (!source) return 1;
    base.record = MakeRecordBlock(*source);
    auto breeding = MakeEmptyRecordBlock<BreedingRecord>();
    // A breeding that cannot be read shows empty (the reader logged it).
    if (!ReadRecordInto(context.database, source->result.AFID_BRD, breeding->value, &ReadBreeding))
      ClearRecord(breeding->value);
    base.secondRecord = breeding;
  }
  const BreedingResultBlock* block = base.recordAs<BreedingResultBlock>();
  if (!block) return 1;
  // Refers to the copy shared with the rows, so a type edited in place decides here which rows
  // stand, even before it is saved.
  const BreedingXrefRecord& r = block->result;

  // Each row's field is its column's change bit.
  constexpr const BreedingResultColumnBits& field = kBreedingResultBits;
  ResultRowPlacer rows(list, base, *position, refresh, hideEmpty);
  rows.place(field.AFID_ANI, true);
  rows.place(field.TYPE, true);

  if (HeatApplies(context.database, r)) {
    rows.placeOrShown(field.HEAT1, Present(r.HEAT1));
    rows.placeOrShown(field.HEAT2, Present(r.HEAT2));
    rows.placeOrShown(field.HEAT3, Present(r.HEAT3));
    rows.placeOrShown(field.HEAT4, Present(r.HEAT4));
    rows.placeOrShown(field.HEAT5, Present(r.HEAT5));
  } else {
    // With all heat rows gone, the next row belongs right behind the type.
    rows.remove({field.HEAT1, field.HEAT2, field.HEAT3, field.HEAT4, field.HEAT5}, {field.TYPE});
  }

  // The tests nest and rely on the numeric order of the type constants: conception rows for
  // confirmed to aborted, delivery rows for delivered to aborted, stillborn for delivered alone. A
  // result changed from delivered to confirmed keeps its conception rows, loses the four delivery
  // rows and the stillborn row, and goes on behind the conception time.
  if (r.TYPE >= kResultUnconfirmed && r.TYPE <= kResultNotPregnant) {
    if (r.TYPE >= kResultConfirmed && r.TYPE <= kResultAborted) {
      rows.placeOrShown(field.CONCPTNDATE, Present(r.CONCPTNDATE));
      rows.placeOrShown(field.CONCPTNTIME, Present(r.CONCPTNTIME));
    } else {
      rows.remove({field.CONCPTNDATE, field.CONCPTNTIME},
                  {field.HEAT5, field.HEAT4, field.HEAT3, field.HEAT2, field.HEAT1, field.TYPE});
    }
    if (r.TYPE >= kResultDelivered && r.TYPE <= kResultAborted) {
      rows.placeOrShown(field.DLVDATE, Present(r.DLVDATE));
      rows.placeOrShown(field.DLVTIME, Present(r.DLVTIME));
      rows.placeOrShown(field.GESTATION, Present(r.GESTATION));
      rows.placeOrShown(field.LOCATION, Present(r.LOCATION));
    } else {
      // The second list names the possible rows above in reverse order, since any of them may be
      // hidden while empty fields are not shown.
      rows.remove({field.DLVDATE, field.DLVTIME, field.GESTATION, field.LOCATION},
                  {field.CONCPTNTIME, field.CONCPTNDATE, field.HEAT5, field.HEAT4, field.HEAT3, field.HEAT2,
                   field.HEAT1, field.TYPE});
    }
    if (r.TYPE == kResultDelivered) {
      rows.placeOrShown(field.STILLBORN, Present(r.STILLBORN));
    } else {
      rows.remove({field.STILLBORN},
                  {field.LOCATION, field.GESTATION, field.DLVTIME, field.DLVDATE, field.CONCPTNTIME, field.CONCPTNDATE,
                   field.HEAT5, field.HEAT4, field.HEAT3, field.HEAT2, field.HEAT1, field.TYPE});
    }
  }

  rows.placeOrShown(field.COMMENTS, Present(r.COMMENTS));
  rows.place(kTimestampField, true);
  // Offspring rows are not matched one by one: they are all taken out and, for a delivered result,
  // read again. They come last, after the timestamp row.
  rows.removeOffspring();
  if (r.TYPE == kResultDelivered) AddOffspringDetailRows(context, list, rows.positionPointer(), resultNumber, r.AFID_BRX);
  *position = rows.position();
  return 1;
}

// Lists the animals whose AFID_BRX is this breeding result, each in a row that shows its name. If
// the read fails, the error is reported and 0 returned, but rows inserted before the failure stay.
int AddOffspringDetailRows(const DetailsContext& context, RecordListView* list, int* position, int resultNumber,
                           RecordId breedingResult) {
  const int t = kTableAnimals;
  const int result = ForEachStoredRow<AnimalRecord>(context.database, t,
                                {Int32Condition(TableOrdinal(t, u"AFID_BRX"), breedingResult)},
                                [&](AnimalRecord& born) {
                                  TrimRecordTexts(TableList, t, &born, {});
                                  ListNode node;
                                  node.kind = kRowOffspring;
                                  node.key = born.AFID_ANI;
                                  node.field = kAnimalBits.NAME;  // NAME
                                  node.resultNumber = resultNumber;
                                  // Each animal gets a block of its own, unlike the rows of a
                                  // result, which share one.
                                  node.record = MakeRecordBlock(born);
                                  InsertDetailRow(list, (*position)++, node);
                                });
  if (!result) {
    ReportDbError(context.window, context.database, kDetailsModule, __LINE__);
    return 0;
  }
  return 1;
}

// Shows the breeding's own rows and then the rows of each result linked to it, with one position
// running through all of them. Nothing is cleared here: the rows go in from position 0.
int FillBreedingDetails2(const DetailsContext& context, RecordListView* list, const ListNode& breedingNode) {
  const auto* breeding = breedingNode.recordAs<BreedingRecord>();
  if (!breeding) return 1;
  ListRedrawOff redrawOff(list);
  int position = 0;
  FillBreedingDetailRows(context, list, breedingNode, &position);

  const int t = kTableBreedingXref;
  int number = 0;
  const int ok = ForEachStoredRow<BreedingXrefRecord>(context.database, t,
                            {Int32Condition(TableOrdinal(t, u"AFID_BRD"), breeding->AFID_BRD)},
                            [&](BreedingXrefRecord& row) {
                              TrimRecordTexts(TableList, t, &row, {});
                              // Only the result part is filled; the species and breed parts stay
                              // empty. The heat rows do not depend on them, because HeatApplies
                              // reads the dam's records itself.
                              auto block = MakeEmptyRecordBlock<BreedingResultBlock>();
                              block->value.result = row;
                              ListNode node;
                              node.kind = kRowBreedingResult;
                              node.key = breedingNode.key;
                              node.record = block;
                              // The number is raised before use, so the first result is 1 and 0
                              // stays free for refresh mode. It also keeps the rows of several
                              // results apart, so that each finds only its own shared copy.
                              FillBreedingResultDetailRows(context, list, node, &position, context.hideEmpty, ++number);
                            });
  if (!ok) {
    ReportDbError(context.window, context.database, kDetailsModule, __LINE__);
    return 0;
  }
  return 1;
}

// Shows the breeding the result belongs to first, then the result itself. A breeding that cannot
// be read gives empty rows, and the answer is still 1.
int FillBreedingResultDetails2(const DetailsContext& context, RecordListView* list, const ListNode& resultNode) {
  const auto* block = resultNode.recordAs<BreedingResultBlock>();
  if (!block) return 1;
  ListRedrawOff redrawOff(list);
  ListNode breeding;
  breeding.kind = kRowBreeding;
  breeding.key = resultNode.key;
  auto breedingBlock = MakeEmptyRecordBlock<BreedingRecord>();
  if (!ReadRecordInto(context.database, block->result.AFID_BRD, breedingBlock->value, &ReadBreeding))
    ClearRecord(breedingBlock->value);
  breeding.record = breedingBlock;
  int position = 0;
  FillBreedingDetailRows(context, list, breeding, &position);
  // Number 0 selects refresh mode, but with no row of the result standing yet, each place() call
  // finds nothing and inserts. Later calls with 0 find these rows and update them.
  FillBreedingResultDetailRows(context, list, resultNode, &position, context.hideEmpty, 0);
  return 1;
}
