/*
 * Deletes the selected egg record by handing the shared confirm-and-delete routine a key lookup
 * and the deleting query.
 */
#include "production/ACFMEggs.h"

#include "details/ACFMDetailNodes.h"
#include "details/ACFMRecordDelete.h"

#include "db/Queries.h"
#include "ui/ListView.h"

namespace {

// Tries a details node first, then a plain record row; 0 means no egg record was found.
RecordId EggKeyOf(const RecordListView* list, int row) {
  if (const ListNode* node = DetailNodeAt(list, row)) {
    const EggBlock* block = node->recordAs<EggBlock>();
    return block ? block->egg.AFID_EGG : 0;
  }
  const EggRecord* record = list->records()->recordAt<EggRecord>(row);
  return record ? record->AFID_EGG : 0;
}

}  // namespace

int EggListDelete(QWidget* window, DbHandle database, RecordListView* list) {
  return ConfirmDeleteSelectedRecord(window, database, list, &EggKeyOf, &DeleteEggRow, u"ACFMEggs");
}
