/*
 * Finds, inserts and redraws the rows of a record list through the ListNode each row holds, and
 * sums milking quantities into a group. Row lookups go by kind and field, not by a remembered row
 * number. ListRedrawOff brackets a run of changes so that the list does not draw during them.
 */
#include "details/DetailNodes.h"

#include "details/DetailFields.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/Quantity.h"
#include "ui/lists/ListView.h"

ListNode* DetailNodeAt(const RecordListView* list, int row) { return list->records()->recordAt<ListNode>(row); }

int InsertDetailRow(RecordListView* list, int position, const ListNode& node, bool select) {
  return InsertListItem(list, position, node, select);
}

int FindDetailRow(const RecordListView* list, int kind, int32_t field) {
  const RecordListModel* model = list->records();
  for (int row = model->count() - 1; row >= 0; --row) {
    const ListNode* node = model->recordAt<ListNode>(row);
    if (node && static_cast<int16_t>(node->kind) == static_cast<int16_t>(kind) && node->field == field) return row;
  }
  return -1;
}

void RedrawDetailRows(RecordListView* list, int kind, int32_t fieldMask) {
  RecordListModel* model = list->records();
  for (int row = 0; row < model->count(); ++row) {
    const ListNode* node = model->recordAt<ListNode>(row);
    // A shared bit is enough here, while FindDetailRow wants the whole field: a
    // kMedicalInventoryField row is redrawn for AFID_MIN alone.
    if (node && static_cast<int16_t>(node->kind) == static_cast<int16_t>(kind) && (node->field & fieldMask) != 0)
      model->refreshRow(row);
  }
}

ListRedrawOff::ListRedrawOff(RecordListView* list) : list_(list), wasEnabled_(list->updatesEnabled()) {
  list_->setUpdatesEnabled(false);
}

ListRedrawOff::~ListRedrawOff() {
  // An inner scope finds drawing already off and leaves it off, so the outermost one turns it on
  // again.
  if (wasEnabled_) list_->setUpdatesEnabled(true);
}

void AddToMilkingGroup(MilkingGroup& group, uint32_t quantity) {
  ++group.count;
  const int unit = QuantityUnitOf(quantity);
  if (unit > kUnitLiters) {
    // An amount in a unit the program does not know cannot be added to the others.
    ++group.unknownCount;
    // Code 70, for example, sets bit 6 of unknownUnits[1].
    group.unknownUnits[unit / 64] |= uint64_t{1} << (unit % 64);
    return;
  }
  ++group.unitCounts[unit];
  // Amounts of different units add up only after conversion to one unit.
  group.total += QuantityAmount(ConvertQuantity(quantity, kUnitPoundsOunces));
  group.unitAmounts[unit] += QuantityAmount(quantity);
}

QString DetailAmountText(const ListNode& node, const char16_t* amount) {
  const QString text = QString::fromUtf16(amount);
  return node.amountAsTyped ? text : AmountFieldText(text);
}

bool IsDetailAmount(int rowKind, int32_t field) {
  return (rowKind == kRowEvent && (field == kEventBits.DOSE || field == kEventBits.CPT)) ||
         (rowKind == kRowBreeding && field == kBreedingBits.FEE);
}
