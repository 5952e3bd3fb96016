/*
 * Deletes the selected milking record by handing the shared confirm-and-delete routine a key
 * lookup and the deleting query.
 */
#include "production/ACFMMilking.h"

#include "details/ACFMDetailNodes.h"
#include "details/ACFMRecordDelete.h"

#include "db/Queries.h"
#include "ui/ListView.h"

namespace {

// Tries a details node first, then a plain record row; 0 means that no milking record was found.
RecordId MilkingKeyOf(const RecordListView* list, int row) {
  if (const ListNode* node = DetailNodeAt(list, row)) {
    const MilkingBlock* block = node->recordAs<MilkingBlock>();
    return block ? block->milking.AFID_MLK : 0;
  }
  const MilkingRecord* record = list->records()->recordAt<MilkingRecord>(row);
  return record ? record->AFID_MLK : 0;
}

}  // namespace

int MilkingListDelete(QWidget* window, DbHandle database, RecordListView* list) {
  return ConfirmDeleteSelectedRecord(window, database, list, &MilkingKeyOf, &DeleteMilkingRow, u"ACFMMilking");
}
