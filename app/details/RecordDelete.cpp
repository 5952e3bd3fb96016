/*
 * Deletes the record behind a list's selected row, with the callers supplying how a row's key is
 * read and how the record is deleted. The shorter overload only adds the standard question.
 * Control passes through selection, key, confirmation and database in that order, and each of them
 * can end the call with 0 and the list unchanged.
 */
#include "details/RecordDelete.h"

#include "core/texts/Texts.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

int ConfirmDeleteSelectedRecord(QWidget* window, DbHandle database, RecordListView* list,
                                RecordId (*keyOf)(const RecordListView* list, int row),
                                int (*deleteRow)(DbHandle database, RecordId key), const char16_t* module) {
  return ConfirmDeleteSelectedRecord(window, database, list, keyOf, deleteRow, module,
                                     Text(kTextAreYouSureYouWantToDeleteThis));
}

int ConfirmDeleteSelectedRecord(QWidget* window, DbHandle database, RecordListView* list,
                                RecordId (*keyOf)(const RecordListView* list, int row),
                                int (*deleteRow)(DbHandle database, RecordId key), const char16_t* module,
                                const QString& question) {
  const int row = GetSelectedListItem(list);
  if (row < 0) {
    MessageBox(window, Text(kTextPleaseSelectAnItemFromThe), ProductTitle(), MB_OK | MB_ICONERROR);
    return 0;
  }
  const RecordId key = keyOf(list, row);
  if (key == 0) return 0;
  // Any answer other than Yes, closing the box included, counts as a refusal.
  if (MessageBox(window, question, ProductTitle(), MB_YESNO | MB_ICONQUESTION) != IDYES)
    return 0;
  // The row goes only once the record is gone, so the list never hides a stored record.
  if (!deleteRow(database, key)) {
    ReportDbError(window, database, module, __LINE__);
    return 0;
  }
  // `row` was taken before the question was shown, so the list must not be reordered while the box
  // is open.
  list->records()->removeRecordAt(row);
  MarkDialogChanged(window);
  return 1;
}
