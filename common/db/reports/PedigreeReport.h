// The pedigree report: one animal's sire and dam, their parents and their parents'
// parents, as a bracket in one HTML page with the farm reports' head, title and tail.
#pragma once

#include "db/reports/ReportGenerator.h"

struct PedigreeReportRequest {
  QString farmName;
  QString reportsFolder;  // ends with "/"
  QString title;
  RecordId animal = 0;  // 0: every ancestor unknown
  QDateTime started;
  int32_t output = kReportDisplay;  // kReportEmail: the file is to be mailed
};

// Writes the file; the caller shows or mails it when the result says it was written.
ReportResult WritePedigreeReport(DbHandle database, const PedigreeReportRequest& request);
