/*
 * Holds the steps that lists of reference records share: deleting a row, showing where a record is
 * used, running the manager dialog and reading the selected record. The functions that work on a
 * row start from the list's selection and prompt the user when there is none. The two dialog
 * functions fill a ListDialogParams and pass it to RunListDialog, and SelectedItemUsage leads from
 * a selected row to the usage dialog.
 */
#include "details/ReferenceRows.h"

#include "details/UsageList.h"

#include "core/texts/CaseFold.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/reference/ReferenceEditing.h"

#include <QDialog>

#include <string_view>

// The key comes from the caller, while the row is taken from the selection, so both must mean the
// same record. Returns 1 only after the record and its row are gone.
int DeleteUnreferencedRow(QWidget* window, DbHandle database, RecordListView* list, RecordId key,
                          const CountReferences& countReferences, int (*deleteRow)(DbHandle database, RecordId key),
                          const char16_t* module) {
  const int row = GetSelectedListItem(list);
  if (row < 0) {
    ShowSelectItem(window);
    return 0;
  }
  if (key == 0) return 0;
  int inUse = 0;
  // A failed count ends the deletion, so an unknown number of references is not taken for none.
  if (!countReferences(database, key, &inUse)) {
    ReportDbError(window, database, module, __LINE__);
    return 0;
  }
  if (inUse) {
    MessageBox(window, Text(kTextCannotDeleteThisItemAsIt), ProductTitle(),
               MB_OK | MB_ICONERROR);
    return 0;
  }
  if (MessageBox(window, Text(kTextAreYouSureYouWantToDeleteThis), ProductTitle(),
                 MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // Comes before the delete, so the dialog counts as changed even when the delete fails.
  MarkDialogChanged(window);
  if (!deleteRow(database, key)) {
    ReportDbError(window, database, module, __LINE__);
    return 0;
  }
  // Removed only after the database delete succeeded, so a failure leaves the row in the list.
  list->records()->removeRecordAt(row);
  return 1;
}

void RunReferenceUsage(QWidget* window, DbHandle database, const QString& subject, int table, RecordId key,
                       uint16_t kind) {
  ListDialogParams params;
  params.db = database;
  params.titleId = 0;
  PutCellText(Text(kTextUsage) + QStringLiteral(": ") + subject, params.title, 256);
  // The table and the key travel in the two context values.
  params.context1 = table;
  params.context2 = key;
  params.kind = kind;
  params.columnListId = 1220;
  params.sortSlot = 1;
  params.showRefresh = 1;
  params.fill = UsageListFill;
  params.cellText = UsageListGetText;
  params.compare = UsageListCompare;
  RunListDialog(window, params);
}

// The lambdas capture copies of the manager's callbacks, so they do not refer back to `manager`.
// They adapt the dialog's longer argument lists by dropping what a manager does not take, such as
// the context values.
int RunReferenceManager(QWidget* window, DbHandle database, const ReferenceManager& manager) {
  ListDialogParams params;
  params.db = database;
  params.titleId = manager.titleId;
  CopyToField(params.title, manager.title);
  params.columnListId = manager.columnListId;
  params.sortSlot = 1;
  params.fill = [fill = manager.fill](QDialog* dialog, int32_t db, RecordListView* list, int special, const ListCompare& compare,
                                      int sortSlot, int32_t, int32_t, int32_t, uint16_t, int32_t, int32_t checkBoxes) {
    return fill(dialog, db, list, special, compare, sortSlot,
                checkBoxes);
  };
  params.cellText = manager.cellText;
  params.compare = manager.compare;
  params.findMatch = manager.findMatch;
  params.onNew = [add = manager.add](QDialog* dialog, int32_t db, RecordListView* list, int, int32_t, int32_t, int32_t,
                                     uint16_t) { return add(dialog, db, list); };
  params.onEdit = [edit = manager.edit](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t, int) {
    return edit(dialog, db, list);
  };
  params.onDelete = [remove = manager.remove](QDialog* dialog, int32_t db, RecordListView* list, int32_t, uint16_t,
                                              int) { return remove(dialog, db, list); };
  params.onUsage = [usage = manager.usage](QDialog* dialog, int32_t db, RecordListView* list, uint16_t) {
    return usage(dialog, db, list);
  };
  return RunListDialog(window, params);
}

int SelectedItemUsage(QWidget* dialog, DbHandle database, RecordListView* list, int table) {
  // A row with key 0 stands for no record and is treated like no selection.
  const ListedRow* item = SelectedRecord<ListedRow>(list);
  if (!item || item->key == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, item->text(0), table, item->key, 0);
  return 1;
}

ListedRow* ReadSelectedListedRecord(QWidget* dialog, DbHandle database, RecordListView* list, const char16_t* module,
                                    const std::function<int(RecordId key)>& read, int* row) {
  // A null list counts as no selection, which also keeps the lookup below from using it.
  const int selected = list ? GetSelectedListItem(list) : -1;
  // Set before the checks, so the caller gets the index, or -1, even when the result is null.
  if (row) *row = selected;
  ListedRow* listed = selected < 0 ? nullptr : list->records()->recordAt<ListedRow>(selected);
  if (!listed || listed->key == 0) {
    ShowSelectItem(dialog);
    return nullptr;
  }
  // A negative result is reported as a database error, 0 gives null without a message, and a
  // positive one returns the row, which still belongs to the list.
  const int found = read(listed->key);
  if (found < 0) ReportDbError(dialog, database, module, __LINE__);
  return found > 0 ? listed : nullptr;
}
