/*
 * Deletes the selected breeding or breeding result by giving one shared confirm-and-delete routine
 * a key reader, a delete function and a question. The last function picks between the two by the
 * kind of the selected node.
 */
#include "breeding/BreedingDelete.h"

#include "details/DetailNodes.h"
#include "details/RecordDelete.h"

#include "core/texts/Texts.h"
#include "db/breeding/BreedingDeletes.h"
#include "ui/lists/ListView.h"

namespace {

constexpr char16_t kBreedingDeleteModule[] = u"ACFMBreeding";

// Answers 0 when the row has no node or its node holds no breeding.
RecordId BreedingKeyAt(const RecordListView* list, int row) {
  const ListNode* node = DetailNodeAt(list, row);
  const BreedingRecord* breeding = node ? node->recordAs<BreedingRecord>() : nullptr;
  return breeding ? breeding->AFID_BRD : 0;
}

RecordId ResultKeyAt(const RecordListView* list, int row) {
  const ListNode* node = DetailNodeAt(list, row);
  // A result's node holds a block with the result inside it, so the key is read one level deeper
  // than for a breeding.
  const BreedingResultBlock* block = node ? node->recordAs<BreedingResultBlock>() : nullptr;
  return block ? block->result.AFID_BRX : 0;
}

}  // namespace

int DeleteBreedingFromList(QWidget* window, DbHandle database, RecordListView* details1) {
  return ConfirmDeleteSelectedRecord(window, database, details1, BreedingKeyAt, DeleteBreedingAndResults, kBreedingDeleteModule,
                                     Text(kTextAskDeleteRemovingBreedingReferences));
}

int DeleteBreedingXrefFromList(QWidget* window, DbHandle database, RecordListView* details1) {
  return ConfirmDeleteSelectedRecord(
      window, database, details1, ResultKeyAt, DeleteBreedingResult, kBreedingDeleteModule,
      Text(kTextAskDeleteUnlinkingOffspring));
}

int DeleteDetails1Breeding(QWidget* window, DbHandle database, RecordListView* details1) {
  const ListNode* node = DetailNodeAt(details1, GetSelectedListItem(details1));
  // No selection answers -1 like a foreign kind of row, which keeps it apart from the 0 of a
  // delete that was not carried out.
  if (!node) return -1;
  if (node->kind == kRowBreeding) return DeleteBreedingFromList(window, database, details1);
  if (node->kind == kRowBreedingResult) return DeleteBreedingXrefFromList(window, database, details1);
  return -1;
}
