// The frame every report file shares: its path in the Reports folder, the head and the
// title block, the caller's body, the end of the body and the tail, and what the caller
// is told about the file afterwards.
#pragma once

#include "core/files/WrittenFile.h"
#include "db/reports/ReportOptions.h"

#include "TWACODBC.h"

#include <QDateTime>
#include <QString>

#include <functional>

class ReportWriter;

struct [[nodiscard]] ReportResult {
  bool written = false;  // the whole report is in the file: it may be shown or mailed
  QString path;          // the file, also when it was left unfinished
  QString message;       // what went wrong (the file, the database), one a line; the
                         // caller shows it
  WrittenFileProof proof;  // of a written report to be e-mailed (WrittenFile.h)
};

struct ReportPage {
  QString farmName;
  QString reportsFolder;  // ends with "/"
  QString title;
  QDateTime started;
  bool centred = true;  // the title block's alignment
};

// Writes one report file. `prepare` runs before anything but the byte-order mark is
// written; `body` after the head and the title block. When either answers false the
// report stops there: the file keeps what was written, gets no body end and no tail,
// and is not "written".
ReportResult WriteReportPage(DbHandle database, const ReportPage& page, const ReportOptions& options,
                             const std::function<bool(ReportWriter&)>& prepare,
                             const std::function<bool(ReportWriter&)>& body);
