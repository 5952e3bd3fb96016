#include "reports/ReportRun.h"

#include "animals/ClipboardAnimals.h"
#include "reports/ReportOptionsDlg.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/FolderEntries.h"
#include "core/dates/Clock.h"
#include "db/reports/PedigreeReport.h"
#include "ui/lists/ListExport.h"
#include "ui/prompts/MessageBox.h"
#include "ui/desktop/ShellOpen.h"
#include "ui/DialogLayout.h"

#include <QDir>

#include <optional>

QString DefaultReportsFolder() { return ApplicationFolderPath() + QStringLiteral("Reports/"); }

namespace {

// A folder the user chose for reports is made as its path leads; the application
// folder's own is made as the report is written, never through a link (ReportWriter).
void MakeChosenReportsFolder(const QString& folder) {
  if (!IsBelowApplicationFolder(folder)) QDir().mkpath(folder);
}

}  // namespace

void DeliverReport(QWidget* owner, const ReportResult& result, const QString& subject, int32_t output) {
  if (!result.message.isEmpty()) MessageBox(owner, result.message, ProductTitle(), MB_OK | MB_ICONERROR);
  if (!result.written) return;
  if (output == kReportEmail && EmailComposerAvailable())
    MailFileAndRemove(owner, result.path, result.proof, subject);
  else
    OpenWithShell(reinterpret_cast<const char16_t*>(result.path.utf16()));
}

namespace {

ReportWritingObserver& WritingObserver() {
  static ReportWritingObserver observer;
  return observer;
}

// Runs a report's writer where the test observer, when there is one, sees it start and end.
template <class Write>
ReportResult WriteWatched(Write&& write) {
  if (WritingObserver()) WritingObserver()(true);
  ReportResult result = write();
  if (WritingObserver()) WritingObserver()(false);
  return result;
}

}  // namespace

void SetReportWritingObserver(ReportWritingObserver observer) { WritingObserver() = std::move(observer); }

void RunFarmReport(QWidget* owner, const ReportPlace& place, ReportOptions options, const ReportSubject& subject) {
  if (RunReportOptions(owner, options, place.database) != 1) return;
  // The wait cursor from the options' OK until the file is written: on a large farm
  // gathering the animals and writing them takes minutes on the window's thread.
  std::optional<BusyCursorScope> busy(std::in_place, owner);
  ReportRequest request;
  if (!subject(options, &request.title, &request.animalKeys)) return;
  request.farmName = place.farmName;
  request.reportsFolder = place.reportsFolder;
  request.options = options;
  request.started = ClockNow();
  request.offeredAnimals = [owner, database = place.database](const SpecieRecord* species, bool incubation) {
    std::vector<std::pair<RecordId, RecordId>> offered;
    for (const ClipboardAnimal& animal : QueryClipboardRows(owner, database, 0, species, incubation ? 1 : 0))
      if (animal.AFID_ANI != 0) offered.emplace_back(animal.AFID_ANI, animal.AFID_SPE);
    return offered;
  };
  MakeChosenReportsFolder(place.reportsFolder);
  const ReportResult result = WriteWatched([&] { return WriteHtmlReport(place.database, request); });
  busy.reset();
  DeliverReport(owner, result, request.title, options.Output);
}

void RunPedigreeReport(QWidget* owner, const ReportPlace& place, const QString& title, RecordId animal) {
  ReportOptions options = DefaultReportOptions(kReportPedigree);
  if (RunReportOptions(owner, options, place.database) != 1) return;
  std::optional<BusyCursorScope> busy(std::in_place, owner);
  PedigreeReportRequest request;
  request.farmName = place.farmName;
  request.reportsFolder = place.reportsFolder;
  request.title = title.left(255);
  request.animal = animal;
  request.started = ClockNow();
  request.output = options.Output;
  MakeChosenReportsFolder(place.reportsFolder);
  const ReportResult result = WriteWatched([&] { return WritePedigreeReport(place.database, request); });
  busy.reset();
  DeliverReport(owner, result, request.title, options.Output);
}
