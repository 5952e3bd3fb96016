// The farm reports (All Data, By Animal, By Category): one HTML file with a summary
// table, the details of each animal and the reference lists the report uses. The
// caller shows the file or mails it when the result says it was written whole.
#pragma once

#include "db/reports/ReportOptions.h"
#include "db/reports/ReportPage.h"
#include "db/records/SpeciesRecords.h"
#include "TWACODBC.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

// The animals a clipboard offers for the species of `species` (an array ended by a
// record with key 0): females for breeding, both sexes for incubation, after the main
// window's Hide filters. Each entry is (animal key, species key).
using ReportOfferedAnimals =
    std::function<std::vector<std::pair<RecordId, RecordId>>(const SpecieRecord* species, bool incubation)>;

struct ReportRequest {
  QString farmName;
  QString reportsFolder;  // ends with "/"
  QString title;
  std::vector<RecordId> animalKeys;  // empty (or starting with 0): every animal, by name
  ReportOptions options;
  QDateTime started;
  ReportOfferedAnimals offeredAnimals;  // none: the clipboard sections list nothing
};

// Writes the report; its database failures are logged and come back in the result's
// message, for the caller to show once.
ReportResult WriteHtmlReport(DbHandle database, const ReportRequest& request);
