// Applying the ready-made data wizard, on the worker behind progress dialog 1329: each
// page's routine adds the ticked rows that are not stored and deletes the unticked
// stored rows that nothing refers to, on the worker's own database handle. A failed
// database step clears the continue flag and fills the error fields; no later page is
// applied then, and the wizard is asked to show the failing page's error. Rows written
// stay written. The cancel flag is the progress dialog's (ProgressCancelled).
#pragma once

#include "wizard/ACFMWizardRows.h"

#include <QString>

#include <vector>

// Posts one status line "Processing <title> ... <detail>" to the progress dialog; the
// detail is the format text with `item` put in, or `item` itself without a format.
void ReportApplyProgress(QObject* progressWindow, int titleTextId, const char16_t* titleDefault, int formatTextId,
                         const char16_t* formatDefault, const QString& item);

// Fills the error fields of `params` with the title and the last error of its handle.
void FillApplyError(WizardApplyParams& params, int titleTextId, const char16_t* titleDefault);
bool ApplyCancelled();

void ApplyCategorySelection(CategoryRows& rows, WizardApplyParams& params);
void ApplyLocationSelection(LocationRows& rows, WizardApplyParams& params);
// Writes a copy of each new entry: the writer clears the record it is given.
void ApplyListSelection(ListEntryRows& rows, WizardApplyParams& params);
// Species, their dam and sire links, then the breeds, event types, identifier types
// and name types of the data files for the ticked species.
void ApplySpeciesSelection(SpecieRows& rows, WizardApplyParams& params);

// The worker: opens its own handle on the farm file at `databasePath`, applies the
// pages in order while the continue flag is set and nobody cancelled, reports each
// page's title and the percent, asks the wizard (kMsgWizardShowError, wParam the page
// number) to show a failure, closes the handle and posts the end (kMsgWorkEnd).
void ApplyWizardThread(WizardApplyParams& params, std::vector<WizardApplyPage>& pages, const QString& databasePath);

// The title text of a failed identifier-type write.
inline constexpr int kIdTypeTitleText = 11931;
