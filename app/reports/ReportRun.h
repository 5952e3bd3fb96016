// A report as the user asks for it: the options dialog, then the file, then the browser
// or the e-mail editor; what went wrong is shown once.
#pragma once

#include "db/reports/ReportGenerator.h"

#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Where the reports of the open farm go.
struct ReportPlace {
  DbHandle database = 0;
  QString farmName;
  QString reportsFolder;  // ends with "/"
};

// The Reports folder of the application folder.
QString DefaultReportsFolder();

// Shows the result's message when there is one; then a report written whole is opened
// with the desktop, or, for `output` Email, handed to the e-mail editor and deleted.
void DeliverReport(QWidget* owner, const ReportResult& result, const QString& subject, int32_t output);

// A farm report: the options dialog on `options`, then, on OK, `subject` gives the title
// and the animals as they are then (false: nothing is written). The clipboard sections
// list the animals the clipboards offer under the main window's Hide options.
using ReportSubject = std::function<bool(const ReportOptions& options, QString* title, std::vector<RecordId>* keys)>;
void RunFarmReport(QWidget* owner, const ReportPlace& place, ReportOptions options, const ReportSubject& subject);

// The pedigree report of `animal` (0: every ancestor unknown) under `title`.
void RunPedigreeReport(QWidget* owner, const ReportPlace& place, const QString& title, RecordId animal);

// Tests: called on the window's thread as a report's writer starts (true) and when it
// has returned (false), before the report is delivered.
using ReportWritingObserver = std::function<void(bool writing)>;
void SetReportWritingObserver(ReportWritingObserver observer);
