/*
 * Turns a first-list row into one numeric date key and puts two rows in order by kind, by that key
 * and by their cell texts. The comparators handed to the list models wrap these comparisons and
 * take the column and direction from the list's dialog, read once per numbered sort. The
 * comparisons use the key kept in each row's `sortDate` and never work it out themselves, so it
 * has to be filled before the list sorts.
 */
#include "details/DetailsSort.h"

#include "details/RecordDetailsTexts.h"
#include "details/FieldDetailsTexts.h"

#include "core/breeding/BreedingDates.h"
#include "core/dates/DateArithmetic.h"
#include "core/dates/StoredDate.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListSortTexts.h"
#include "ui/lists/ListView.h"

namespace {

constexpr int kDateColumn = 2;

// The empty date goes through here too, so undated rows get a key on the same scale as dated ones.
int32_t StoredDateKey(const char16_t* storedDate) { return StoredDateSortKey(storedDate, 0); }

// A breeding's date, or its date to removal date as a range.
int32_t BreedingDateKey(const BreedingRecord& breeding) {
  // The key of a range comes from the joined text, so single dates and ranges can be compared with
  // each other.
  if (breeding.RMVDATE[0] == 0) return StoredDateKey(breeding.DATE);
  char16_t range[kStoredDateCapacity] = {};
  AddDayRangeToDate(breeding.DATE, breeding.RMVDATE, 0, 0, range, kStoredDateCapacity);
  return StoredDateKey(range);
}

// The dam's expected gestation as the row keeps it: her breed's, else her species'.
int32_t KeptGestation(const BreedingResultBlock& block) {
  // A breed gestation of 0 counts as not given: breed 0 with species 150 gives 150, while breed
  // 145 with species 150 gives 145.
  return block.breed.GESTATION != 0 ? block.breed.GESTATION : block.species.GESTATION;
}

int32_t ResultDateKey(DetailRecordReader& reader, const ListNode& node, const BreedingResultBlock& block) {
  const BreedingXrefRecord& result = block.result;
  // A row listed under another animal than the result's own AFID_ANI sorts by the delivery date,
  // whatever the result's type.
  if (node.key != result.AFID_ANI) return StoredDateKey(result.DLVDATE);
  switch (result.TYPE) {
    case 0: return BreedingDateKey(reader.breeding(result.AFID_BRD));
    case 1: {
      const BreedingRecord& breeding = reader.breeding(result.AFID_BRD);
      char16_t due[kStoredDateCapacity] = {};
      DueDateFromGestation(breeding.DATE, breeding.RMVDATE, result.CONCPTNDATE, KeptGestation(block), 1, due,
                           kStoredDateCapacity);
      // An empty buffer means no due date could be worked out. The breeding's date then stands in,
      // but only if a conception date is recorded; otherwise the row counts as undated.
      if (due[0] != 0) return StoredDateKey(due);
      return result.CONCPTNDATE[0] != 0 ? BreedingDateKey(breeding) : StoredDateKey(u"");
    }
    case 2:
    case 3:
    case 4:
    case 5: return StoredDateKey(result.DLVDATE);
    default: return StoredDateKey(u"");
  }
}

// Kinds that share a rank are mixed and then ordered by date: a name link and an alternate name
// both rank 2. Unlisted kinds get 9 and so come last.
int SortKindRank(int16_t kind) {
  switch (kind) {
    case kRowAnimal: return 0;
    case kRowPedigree: return 1;
    case kRowNameLink:
    case kRowAltName: return 2;
    case kRowIdLink:
    case kRowIdentifier: return 3;
    case kRowEventLink: return 4;
    case kRowCharacteristic: return 5;
    case kRowBreeding:
    case kRowBreedingResult: return 6;
    default: return 9;
  }
}

// Takes 64 bits so that the difference of two 32-bit keys cannot overflow: 2,000,000,000 less
// -2,000,000,000 is 4,000,000,000.
int Sign(int64_t value) { return value < 0 ? -1 : value > 0 ? 1 : 0; }

// The kept text of a cell while its list sorts, else the text worked out now.
template <class Compute>
QString SortCellText(const ListNode* node, int column, Compute compute) {
  if (const QString* kept = KeptTextWhileSorting(node, column)) return *kept;
  return compute(node, column);
}

ListSortState SortStateOf(const RecordListView* list) {
  const DialogLayout* layout = list ? DialogLayout::Of(list) : nullptr;
  return layout ? layout->sort : ListSortState{};
}

// A list's sort state, read once per sort: finding the dialog's layout for each of a
// sort's many comparisons would cost more than the comparisons.
class SortStateOnce {
 public:
  explicit SortStateOnce(const RecordListView* list) : list_(list) {}
  ListSortState get() {
    const uint64_t sort = CurrentSortNumber();
    // Sort number 0 means no sort is running, so the state is read afresh. Because `sort_` starts
    // at 0, the first real sort differs from it and loads the state.
    if (sort == 0) return SortStateOf(list_);
    if (sort != sort_) {
      state_ = SortStateOf(list_);
      sort_ = sort;
    }
    return state_;
  }

 private:
  const RecordListView* list_;
  uint64_t sort_ = 0;
  ListSortState state_{};
};

}  // namespace

int32_t Details1RowDateKey(DetailRecordReader& reader, const ListNode& node) {
  switch (node.kind) {
    case kRowAnimal:
    case kRowPedigree: return 0;
    case kRowEventLink:
      if (const auto* link = node.recordAs<EventXrefRecord>()) return StoredDateKey(reader.event(link->AFID_EVT).DATE);
      break;
    case kRowBreeding:
      if (const auto* breeding = node.recordAs<BreedingRecord>()) return BreedingDateKey(*breeding);
      break;
    case kRowBreedingResult:
      if (const auto* block = node.recordAs<BreedingResultBlock>()) return ResultDateKey(reader, node, *block);
      break;
    case kRowCharacteristic:
      if (const auto* characteristic = node.recordAs<CharacteristicRecord>()) return StoredDateKey(characteristic->DATE);
      break;
    default: break;
  }
  // Reached by kinds without a date and by rows whose record is not of the type their kind calls
  // for.
  return StoredDateKey(u"");
}

int Details1ListCompare(DetailRecordReader& reader, const ListNode* first, const ListNode* second,
                        const ListSortState& sort) {
  if (!first || !second) return 0;
  const auto text = [&](const ListNode* node, int column) {
    return SortCellText(node, column, [&](const ListNode* n, int c) { return Details1ListText(reader, n, c); });
  };
  if (sort.column < 0) {
    // Each step decides only when the earlier ones tie. An event (4) against a breeding (6) gives
    // -1 at once, whatever their dates. The direction plays no part in this order.
    if (int rank = Sign(SortKindRank(first->kind) - SortKindRank(second->kind))) return rank;
    if (int date = Sign(int64_t{first->sortDate} - second->sortDate)) return date;
    if (int type = CompareListTexts(text(first, 1), text(second, 1))) return type;
    return CompareListTexts(text(first, 3), text(second, 3));
  }
  // Compares the keys, not the date texts shown, since text order need not be date order.
  if (sort.column == kDateColumn) return Sign(int64_t{first->sortDate} - second->sortDate) * sort.direction;
  return CompareListTexts(text(first, sort.column), text(second, sort.column)) * sort.direction;
}

int Details2ListCompare(DetailRecordReader& reader, const DetailsEditState& edits, const ListNode* first,
                        const ListNode* second, const ListSortState& sort) {
  if (!first || !second) return 0;
  const auto text = [&](const ListNode* node) {
    return SortCellText(node, sort.column,
                    [&](const ListNode* n, int c) { return Details2ListText(reader, edits, n, c); });
  };
  return CompareListTexts(text(first), text(second)) * sort.direction;
}

RecordListModel::Comparator Details1Comparator(const RecordListView* list, std::shared_ptr<DetailRecordReader> reader) {
  // The state sits behind a shared pointer so that copies of the comparator use one cached state.
  // The list is held as a plain pointer and must outlive the comparator.
  return [reader, state = std::make_shared<SortStateOnce>(list)](const void* first, const void* second) {
    return Details1ListCompare(*reader, static_cast<const ListNode*>(first), static_cast<const ListNode*>(second),
                               state->get());
  };
}

RecordListModel::Comparator Details2Comparator(const RecordListView* list, std::shared_ptr<DetailRecordReader> reader,
                                               std::function<DetailsEditState()> edits) {
  return [reader, edits, state = std::make_shared<SortStateOnce>(list)](const void* first, const void* second) {
    // The edits are asked for at each comparison, so pending values take part in the order as they
    // stand then.
    return Details2ListCompare(*reader, edits ? edits() : DetailsEditState{}, static_cast<const ListNode*>(first),
                               static_cast<const ListNode*>(second), state->get());
  };
}
