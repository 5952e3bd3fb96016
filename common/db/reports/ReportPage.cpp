/*
 * Runs one report file from its path to its result: the file is opened, the caller's two functions
 * run before and after the head and title, and the file is closed even when one of them answers
 * false, with database and file failures joined into one message.
 */
#include "db/reports/ReportPage.h"

#include "core/texts/Texts.h"
#include "db/reports/ReportWriter.h"

#include "core/reports/ReportMarkup.h"

ReportResult WriteReportPage(DbHandle database, const ReportPage& page, const ReportOptions& options,
                             const std::function<bool(ReportWriter&)>& prepare,
                             const std::function<bool(ReportWriter&)>& body) {
  ReportResult result;
  result.path = ReportFilePath(page.reportsFolder, page.farmName, page.title, page.started);
  if (result.path.isEmpty()) {
    result.message =
        FillNumbered(QStringLiteral("The report was not written: the folder %1 leaves no room for its file name."),
                     {page.reportsFolder});
    return result;
  }
  ReportWriter report(database, page.farmName, options);
  if (const ReportFileStatus opened = report.Open(result.path); !opened.ok) {
    result.message = opened.message;
    return result;
  }
  // A function that was not given counts as a success.
  bool success = !prepare || prepare(report);
  if (success) {
    report.WriteHead();
    report.WriteTitle(page.title, page.started, page.centred);
    success = !body || body(report);
  }
  if (success) {
    report.WriteBodyEnd();
    report.WriteTail();
  }
  const ReportFileStatus closed = report.Close();
  QStringList messages;
  // Database failures add to the message but do not clear `written`, so a complete report can come
  // back with both.
  if (report.failures().Any()) messages << report.failures().Text();
  if (!closed.ok) messages << closed.message;
  result.message = messages.join(u'\n');
  result.written = success && closed.ok;
  result.proof = report.proof();
  return result;
}
