// The farm reports (All Data, By Animal, By Category): one HTML file with a summary
// table, the details of each animal and the reference lists the report uses. The
// caller shows the file or mails it when the result says it was written whole.
#pragma once

#include "db/ReportOptions.h"
#include "db/RowRecords.h"

#include "TWACODBC.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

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

struct [[nodiscard]] ReportResult {
  bool written = false;  // the whole report is in the file: it may be shown or mailed
  QString path;          // the file, also when it was left unfinished
  QString message;       // what went wrong with the file; database failures were
                         // reported already (owned by the caller's window)
};

ReportResult WriteHtmlReport(QWidget* owner, DbHandle database, const ReportRequest& request);
