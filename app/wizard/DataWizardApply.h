// Applying the ready-made data wizard, on the worker behind progress dialog 1329: each
// page's routine adds the ticked rows that are not stored and deletes the unticked
// stored rows that nothing refers to, on the worker's own database handle. A failed
// database step clears the continue flag and fills the error fields; no later page is
// applied then, and the wizard is asked to show the failing page's error. Rows written
// stay written. The cancel flag is the progress dialog's (ProgressCancelled).
#pragma once

#include "wizard/DataWizardRows.h"

#include "core/texts/TextTable.h"
#include "db/rows/BatchedWrites.h"

#include "TWACODBCDatabaseFile.h"

#include <QString>

#include <memory>
#include <vector>

// Posts one status line "Processing <title> ... <detail>" to the progress dialog; the
// detail is the format text with `item` put in, or `item` itself without a format.
void ReportApplyProgress(QObject* progressWindow, TextId title, TextId format, const QString& item);

// Fills the error fields of `params` with the title and the last error of its handle.
void FillApplyError(WizardApplyParams& params, TextId title);
bool ApplyCancelled();

// The writes of an apply routine go to the farm in batches, one transaction each, so that
// a long run neither waits for the disk once per row nor holds the farm for long. Every
// row's writes fall inside the batch that is open; the batch is committed when it has
// taken kApplyBatchRows rows and when the routine ends: after a cancel or a failure too,
// so that the rows written before stay written (a failed write leaves its own batch
// whole unless the engine gave the transaction up; then the batch is lost with it).
class ApplyBatch {
 public:
  static constexpr int kRows = 250;

  // `errorTitle` names the step in the error fields when a commit fails.
  ApplyBatch(WizardApplyParams& params, TextId errorTitle);
  ~ApplyBatch();
  ApplyBatch(const ApplyBatch&) = delete;
  ApplyBatch& operator=(const ApplyBatch&) = delete;

  // Before a row's writes: opens a transaction when none is open. False, with the continue
  // flag cleared and the error fields filled, when it could not begin.
  bool Begin();
  // After a row's writes: commits when the batch is full. False after a failed commit.
  bool RowDone();
  // Commits what is open. False after a failed commit; a failure before keeps its error.
  bool Finish();

 private:

  void commitFailed();

  WizardApplyParams& params_;
  TextId errorTitle_;
  BatchedWrites writes_;
};

void ApplyCategorySelection(CategoryRows& rows, WizardApplyParams& params);
void ApplyLocationSelection(LocationRows& rows, WizardApplyParams& params);
// Writes a copy of each new entry: the writer clears the record it is given.
void ApplyListSelection(ListEntryRows& rows, WizardApplyParams& params);
// Species, their dam and sire links, then the breeds, event types, identifier types
// and name types of the data files for the ticked species.
void ApplySpeciesSelection(SpecieRows& rows, WizardApplyParams& params);

// The worker: opens its own handle on the farm file at `databasePath`, only as the file
// `farmFile` (the one the farm's handle has open: another file put at its name since is
// refused, with nothing written), applies the pages in order while the continue flag is
// set and nobody cancelled, reports each page's title and the percent, asks the wizard
// (kMsgWizardShowError, wParam the page number) to show a failure, closes the handle and
// posts the end (kMsgWorkEnd).
void ApplyWizardThread(WizardApplyParams& params, std::vector<WizardApplyPage>& pages, const QString& databasePath,
                       const DbFileIdentity& farmFile);
