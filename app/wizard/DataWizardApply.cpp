/*
 * Brings the farm database in line with the ticks on the wizard's pages, running page by page on a
 * worker thread. One template handles categories, locations and lists, with a table supplying the
 * texts and database functions that differ, while ApplyBatch groups the row writes into
 * transactions. WizardApplyParams is the shared state: it carries the handle, the continue flag
 * and the error fields. A failing step clears the flag, which the row loop and the page loop both
 * test before going on.
 */
#include "wizard/DataWizardApply.h"

#include "core/ProgressJob.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/rows/ColumnChanges.h"
#include "db/queries/Queries.h"
#include "db/readymade/ReadyMadeRows.h"
#include "db/schema/Schema.h"

#include <iterator>

namespace {

constexpr char16_t kModule[] = u"ACFMWizard";
constexpr int kPageList = 1256;
constexpr int kPlainControl = 2;

// What differs between the apply routines of the categories, locations and lists pages.
template <class Record>
struct SelectionTable {
  TextId pageTitle;
  TextId addText;
  TextId deleteText;
  int tableId;
  // Returns 0 when the query itself failed; the answer comes back through the int pointer and is
  // nonzero while something refers to the row.
  int (*inUse)(DbHandle, const Record&, int*);
  int (*deleteRow)(DbHandle, RecordId);
  TextId errorTitle;
};

// A key of 0 means the row is not stored. Ticked without a key is added, unticked with a key is
// deleted, and the other two combinations need no work.
template <class Record>
void ApplySelection(std::vector<WizardRow<Record>>& rows, WizardApplyParams& params,
                    const SelectionTable<Record>& table) {
  // Resetting the flag hides no earlier failure, since ApplyWizardThread starts no page after one
  // that failed.
  params.continueFlag = 1;
  ApplyBatch batch(params, table.errorTitle);
  for (WizardRow<Record>& row : rows) {
    if (!params.continueFlag || ApplyCancelled()) break;
    Record& record = row.record;
    const QString name = QString::fromUtf16(record.NAME);
    const TableDescriptor& descriptor = FarmTable(table.tableId);
    const RecordId key = RecordKey(descriptor, record);
    // Worked out beforehand so that rows needing no write neither open a batch nor count towards
    // one.
    const bool changes = (!row.ticked && key != 0) || (row.ticked && key == 0);
    if (changes && !batch.Begin()) break;
    if (!row.ticked && key != 0) {
      int inUse = 0;
      // The query's success goes into the continue flag, so a failed count stops the page and is
      // not mistaken for a row nobody uses.
      params.continueFlag = table.inUse(params.database, record, &inUse);
      // A row still in use stays stored and keeps its key although it is unticked; that is not
      // treated as an error.
      if (params.continueFlag && !inUse) {
        ReportApplyProgress(params.progressWindow, table.pageTitle, table.deleteText, name);
        params.continueFlag = table.deleteRow(params.database, key);
        // The row now counts as not stored, so applying the page again would not delete it twice
        // and ticking it would add it anew.
        if (params.continueFlag) SetRecordKey(descriptor, record, 0);
      }
      if (!params.continueFlag) FillApplyError(params, table.errorTitle);
    } else if (row.ticked && key == 0) {
      ReportApplyProgress(params.progressWindow, table.pageTitle, table.addText,
                          name);
      // The row keeps what the page shows; only the new key is taken back.
      Record copy = record;
      params.continueFlag = bool(AddReadyMadeRow(params.database, copy));
      if (params.continueFlag) {
        SetRecordKey(descriptor, record, RecordKey(descriptor, copy));
      } else {
        FillApplyError(params, table.errorTitle);
      }
    }
    // RowDone may commit, and a failed commit clears the continue flag, which the next pass of the
    // loop sees.
    if (changes && params.continueFlag) batch.RowDone();
  }
  // Reached after a cancel or a failed row as well, so the rows written before it are still
  // committed.
  batch.Finish();
}

int CategoryInUse(DbHandle database, const CategoryRecord& row, int* inUse) {
  return CountCategoryXrefsByCategory(database, row.AFID_CAT, inUse);
}
int LocationInUse(DbHandle database, const LocationRecord& row, int* inUse) {
  return CountReferencesToLocation(database, row.AFID_LOC, inUse);
}
// List entries need their type as well as their key to be looked up; the three functions here give
// the counts one common signature for the table.
int ListEntryInUse(DbHandle database, const ListEntryRecord& row, int* inUse) {
  return CountReferencesToListEntry(database, row.AFID_LST, row.TYPE, inUse);
}

}  // namespace

bool ApplyCancelled() { return ProgressCancelled.load() != 0; }

ApplyBatch::ApplyBatch(WizardApplyParams& params, TextId errorTitle)
    : params_(params), errorTitle_(errorTitle), writes_(params.database, kRows) {}

// Covers any way out that did not call Finish. A failed commit here still writes to params, so
// params must outlive the batch.
ApplyBatch::~ApplyBatch() { Finish(); }

bool ApplyBatch::Begin() {
  if (writes_.Begin()) return true;
  params_.continueFlag = 0;
  FillApplyError(params_, errorTitle_);
  return false;
}

// The callback lets a failed commit reach the continue flag and the error fields.
bool ApplyBatch::RowDone() { return writes_.RowDone([this] { commitFailed(); }); }

bool ApplyBatch::Finish() { return writes_.Commit([this] { commitFailed(); }); }

void ApplyBatch::commitFailed() {
  // The first failure is the one to show; the error is read before the rollback.
  if (!params_.continueFlag) return;
  params_.continueFlag = 0;
  FillApplyError(params_, errorTitle_);
}

void ReportApplyProgress(QObject* progressWindow, TextId title, TextId format, const QString& item) {
  const QString titleText = Text(title).left(255);
  const QString pattern = Text(kTextProcessing);
  // A format with number 0 means there is none, and the item is shown as it is; the page
  // announcement uses this with an empty item.
  const QString detail = format.number != 0 ? FillPlaceholders(Text(format).left(255), {item}) : item;
  JobProgress(progressWindow).Status(FillPlaceholders(pattern, {titleText, detail}).left(254));
}

void FillApplyError(WizardApplyParams& params, TextId title) {
  params.errorControlId = kPageList;
  params.errorControlKind = kPlainControl;
  params.errorTitleTextId = title.number;
  CopyToField(params.errorTitle, QString::fromUtf16(title.text));
  params.errorMessageTextId = 0;
  // Emptied first, so that no text of an earlier failure remains if the call below supplies none.
  params.errorMessage[0] = 0;
  fnODBCGetLastError(params.database, params.errorMessage, int(std::size(params.errorMessage)), nullptr);
}

void ApplyCategorySelection(CategoryRows& rows, WizardApplyParams& params) {
  static const SelectionTable<CategoryRecord> table{
      kTextCategories, kTextAddingCategory, kTextDeletingCategory, kTableCategories,
      CategoryInUse, DeleteCategoryRow, kTextCategory};
  ApplySelection(rows, params, table);
}

void ApplyLocationSelection(LocationRows& rows, WizardApplyParams& params) {
  static const SelectionTable<LocationRecord> table{
      kTextLocations, kTextAddingLocation, kTextDeletingLocation, kTableLocations,
      LocationInUse, DeleteLocationRow, kTextLocations};
  ApplySelection(rows, params, table);
}

void ApplyListSelection(ListEntryRows& rows, WizardApplyParams& params) {
  static const SelectionTable<ListEntryRecord> table{
      kTextLists, kTextAddingListItem, kTextDeletingListItem, kTableLists,
      ListEntryInUse, DeleteListEntryRow, kTextLists};
  ApplySelection(rows, params, table);
}

void ApplyWizardThread(WizardApplyParams& params, std::vector<WizardApplyPage>& pages, const QString& databasePath,
                       const DbFileIdentity& farmFile) {
  JobProgress progress(params.progressWindow);
  progress.Percent(0);
  DbHandle database = 0;
  bool open = fnODBCGetHandle(&database, 0) == 1;
  // Each step runs only if the one before it returned 1, and the expected file identity is given
  // to the handle before the file is opened.
  open = open && fnODBCRequireDatabaseFile(database, &farmFile) == 1 &&
         fnODBCOpenDatabase(database, kDatabaseSqlite, Utf16Chars(databasePath), 0, kModule, __LINE__) == 1;
  // Must be set before the error is filled in, because FillApplyError asks this handle for its
  // last error.
  params.database = database;
  // A failed open belongs to no page, so it is shown on the first one; clearing the flag keeps the
  // loop below from applying anything.
  if (!open && !pages.empty()) {
    params.continueFlag = 0;
    FillApplyError(params, {0, u"Acrefield Manager"});
    PostAppMessage(params.wizardWindow, kMsgWizardShowError, pages.front().pageNumber, 0);
  }
  const int count = int(pages.size());
  int done = 0;
  for (WizardApplyPage& page : pages) {
    if (!params.continueFlag || ApplyCancelled()) break;
    ReportApplyProgress(params.progressWindow, {page.titleTextId, page.titleDefault}, {0, u""}, QString());
    if (page.apply) page.apply(params);
    ++done;
    // After two of three pages this gives 66. The division is sound because the loop body runs
    // only when count is at least 1.
    progress.Percent(done * 100 / count);
    if (!params.continueFlag) PostAppMessage(params.wizardWindow, kMsgWizardShowError, page.pageNumber, 0);
  }
  // Closing depends on the open having succeeded, releasing only on a handle having been obtained,
  // so a failed open still gives its handle back.
  if (open) fnODBCCloseDatabase(database, kModule, __LINE__);
  if (database) fnODBCReleaseHandle(database);
  params.database = 0;
  // Posted on every path, even after a failure or cancel: it marks the end of the work, while
  // errors travel through params and kMsgWizardShowError.
  PostAppMessage(params.progressWindow, kMsgWorkEnd, kJobSucceeded, 0);
}
