/*
 * Moves a record's contact links between three forms: link rows in the database, rows of a list
 * view, and plain vectors of contact keys. FillLinkedContactList turns link rows into list rows,
 * and WriteContactLinks turns the list rows back into keys and stores them. PickLinkedContacts
 * runs a check list in between and returns the ticked keys without writing anything. The row's key
 * is the one thing that has to survive the round trip; its texts are for display.
 */
#include "reference/ContactLinkLists.h"

#include "reference/ContactsManager.h"

#include "details/DetailNodes.h"

#include "core/texts/TextUtil.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/rows/StoredRows.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"

#include <QDialog>

#include <algorithm>
#include <memory>

namespace {

// Resets the sort state and the arrow to the first column before sorting, so the header matches
// the order of the rows. An empty list returns early with its enabled state untouched, and an
// empty comparator leaves the rows in the order they were added.
void SortFromFirstColumn(RecordListView* list, const RecordListModel::Comparator& compare, int sortSlot) {
  SetListSortFirstColumn(DialogLayout::Of(list), sortSlot);
  SetListSortArrow(list, 0, 1);
  if (list->records()->count() == 0) return;
  if (compare) list->records()->sortRows(compare);
  list->setEnabled(true);
}

}  // namespace

// The callbacks capture ticked and chosen by reference, which works because both outlive the
// RunListDialog call that uses them.
std::optional<std::vector<RecordId>> PickLinkedContacts(QWidget* window, DbHandle database,
                                                        const std::vector<RecordId>& presetIds, int type,
                                                        TextId title) {
  // The contacts that stay ticked across a change of role, and what OK hands back.
  std::vector<RecordId> ticked = presetIds;
  std::optional<std::vector<RecordId>> chosen;

  ListDialogParams params = ContactListParams(database, type, title);
  params.checkBoxes = 1;
  SetOkCancelTexts(params);
  params.filterChanged = [&ticked](QDialog* dialog, RecordListView* list, QComboBox* filter, ListDialogParams* p) {
    // The ticks must be collected before the refill replaces the rows. With 5 and 9 preset,
    // unticking 9 and ticking 12 makes ticked {5, 12}, and the fill for the new role starts from
    // those.
    ticked = ContactListCheckedIds(list);
    return ContactListFill(dialog, p->db, list, p->compare, p->sortSlot, 0, SelectedContactRole(filter), ticked, 1);
  };
  params.fill = [&ticked](QDialog* dialog, int32_t db, RecordListView* list, int, const ListCompare& compare, int sortSlot,
                          int32_t selected, int32_t, int32_t, uint16_t filter, int32_t, int32_t checkBoxes) {
    return ContactListFill(dialog, db, list, compare, sortSlot,
                           selected, filter, ticked, checkBoxes);
  };
  // Assigns even when nothing is ticked, so an empty vector means "no links" while an unset value
  // means this callback never ran.
  params.select2 = [&chosen](QDialog*, RecordListView* list) {
    chosen = ContactListCheckedIds(list);
    return 1;
  };
  RunListDialog(window, params);
  return chosen;
}

// Takes the keys of all rows, drops the 0 entries that stand for rows without a contact, and calls
// the overload that takes a vector. A null list is handled like an empty one: the call still goes
// ahead, with no keys.
int WriteContactLinks(QWidget* window, DbHandle database, const RecordListView* list, RecordId recordId, int target,
                      int type) {
  std::vector<RecordId> wanted = GetListRowIds(list, list ? list->records()->count() : 0);
  std::erase(wanted, 0);
  return CheckDbResult(window, WriteContactLinks(database, wanted, recordId, target, type));
}

// Collects the linked keys first and reads the contacts afterwards, so no contact is read inside
// the row callback. The list is emptied before the query, so it stays empty when the query fails.
int FillLinkedContactList(QWidget* dialog, DbHandle database, RecordListView* list,
                          const RecordListModel::Comparator& compare, int sortSlot, RecordId recordId, int target,
                          int type) {
  if (!list) return 0;
  ListRedrawOff redrawOff(list);
  list->records()->clear();
  const int t = kTableContactXref;
  std::vector<RecordId> linked;
  const int result = ForEachStoredRow<ContactXrefRecord>(database, t, {Int32Condition(TableOrdinal(t, u"AFID_XXX"), recordId),
                                 IntCondition(TableOrdinal(t, u"TARGET"), kValueInt16, target),
                                 IntCondition(TableOrdinal(t, u"TYPE"), kValueInt16, type)}, [&](const ContactXrefRecord& r) { linked.push_back(r.AFID_CON); });
  if (!result) {
    ReportDbError(dialog, database, kContactModule, __LINE__);
    return 0;
  }
  RecordListModel* model = list->records();
  model->setTextsOnDemand(true);
  std::vector<std::unique_ptr<ListedRow>> rows;
  rows.reserve(linked.size());
  auto contact = std::make_unique<ContactRecord>();
  for (RecordId key : linked) {
    if (!ReadRecordInto(database, key, *contact, &ReadContact) || contact->AFID_CON == 0) {
      // The buffer is shared by all keys and may still hold the previous contact's texts. With
      // links 4, 7 and 9 and 7 unreadable, clearing keeps the texts of 4 out of the row for 7.
      ClearRecord(*contact);
      contact->AFID_CON = key;
    }
    rows.push_back(ListedContact(*contact));
  }
  model->appendRecords(std::move(rows));
  SortFromFirstColumn(list, compare, sortSlot);
  return 1;
}

int FillContactListFromIds(QWidget* dialog, DbHandle database, RecordListView* list,
                           const RecordListModel::Comparator& compare, int sortSlot, RecordId selectedId,
                           const std::vector<RecordId>& ids, int checkState) {
  // The predicate turns down every contact, which leaves ids and selectedId as the only grounds
  // for a row.
  return FillContactRows(dialog, database, list, [](const ContactRecord&) { return false; }, selectedId, ids,
                         checkState, compare, sortSlot);
}

// Returns 1 even when the contact could not be read and got no row; 0 means only that there is no
// list.
int AddContactToCheckList(QWidget*, DbHandle database, RecordListView* list, RecordId contactId, int reread,
                          int check) {
  if (!list) return 0;
  RecordListModel* rows = list->records();
  bool present = false;
  for (int row = 0; row < rows->count(); ++row) {
    const ListedRow* contact = rows->recordAt<ListedRow>(row);
    // The test for 0 keeps "no contact" from matching a row whose key is 0.
    if (!contact || contactId == 0 || contact->key != contactId) continue;
    present = true;
    if (check && !rows->isChecked(row)) rows->setChecked(row, true);
  }
  auto fresh = std::make_unique<ContactRecord>();
  if (reread) {
    for (int row = 0; row < rows->count(); ++row) {
      ListedRow* contact = rows->recordAt<ListedRow>(row);
      if (!contact) continue;
      // A contact deleted meanwhile keeps its row as it was shown.
      if (ReadRecordInto(database, contact->key, *fresh, &ReadContact) && fresh->AFID_CON != 0)
        SetListedContact(*contact, *fresh);
    }
  }
  // Comes after the reread, so the new row is not read twice.
  if (contactId != 0 && !present) {
    if (ReadRecordInto(database, contactId, *fresh, &ReadContact) && fresh->AFID_CON != 0)
      InsertListItem(list, 0, std::move(*ListedContact(*fresh)), true, check != 0);
  }
  rows->refreshAll();
  return 1;
}

// The result has one entry per row position, so a row without a contact keeps its place as 0: keys
// 12, none, 7 give {12, 0, 7}. A negative count gives an empty vector, and a null list gives count
// zeros.
std::vector<RecordId> GetListRowIds(const RecordListView* list, int count) {
  std::vector<RecordId> ids(static_cast<size_t>(std::max(count, 0)), 0);
  for (int row = 0; list && row < count; ++row)
    if (const ListedRow* contact = ListedContactAt(list, row)) ids[size_t(row)] = contact->key;
  return ids;
}

// Unlike GetListRowIds, rows that are unticked or hold no contact are left out, so positions in
// the result do not match row numbers.
std::vector<RecordId> ContactListCheckedIds(const RecordListView* list) {
  std::vector<RecordId> ids;
  for (int row = 0; list && row < list->records()->count(); ++row)
    if (list->records()->isChecked(row))
      if (const ListedRow* contact = ListedContactAt(list, row)) ids.push_back(contact->key);
  return ids;
}
