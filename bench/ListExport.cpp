// A list export of 200,000 lines (a header and 199,999 rows of five columns, comma-
// separated UTF-8: two writes a line, the most writes per byte of the export types),
// written by the export's own code to a file that appears whole, against its floor: the
// same lines written by the same writer through a buffered QSaveFile, which also writes
// a scratch file, flushes it to disk and renames it. Rounds alternate which side goes
// first; the ratio is taken per round. Goal: a median ratio of at most 1.2.
#include "ui/lists/ListExport.h"

#include "core/dates/Clock.h"
#include "core/reports/ReportMarkup.h"

#include "PairedRounds.h"
#include "QtBenchmarkMain.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <benchmark/benchmark.h>

namespace {

constexpr int kLines = 200000;
constexpr int kRounds = 11;

ExportTable Table() {
  ExportTable table;
  for (const char* title : {"Name", "Tag", "Born", "Location", "Note"})
    table.columns.push_back({QString::fromLatin1(title), 80, ExportAlign::Left});
  table.rows.reserve(kLines - 1);
  for (int i = 0; i < kLines - 1; ++i)
    table.rows.push_back({QStringLiteral("Animal %1").arg(i, 6, 10, QLatin1Char('0')),
                          QStringLiteral("UK%1").arg(100000 + i), QStringLiteral("2024-%1-%2").arg(1 + i % 12).arg(1 + i % 28),
                          QStringLiteral("Paddock %1").arg(i % 10),
                          i % 7 == 0 ? QStringLiteral("wormed, \"blue\" tag") : QStringLiteral("routine check")});
  return table;
}

void ListExportLines(benchmark::State& state) {
  const ExportTable table = Table();
  const QString folder = QDir::homePath() + QStringLiteral("/ExportBench/");
  QDir().mkpath(folder);
  const QString title = QStringLiteral("Animals");
  const QString creationLine = FormatExportCreationLine(ClockNow(), TranslatedCreationTexts());
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          bool written = false;
          const double seconds = TimeOf([&] {
            written = WriteExportFile(folder + QStringLiteral("export.csv"), ExportFileType::CommaText, table, title,
                                      FileAccess::Ordinary);
          });
          return written ? seconds : -1;
        },
        [&] {
          bool written = false;
          const double seconds = TimeOf([&] {
            QSaveFile file(folder + QStringLiteral("floor.csv"));
            written = file.open(QIODevice::WriteOnly);
            if (written) WriteListExport(file, ExportFileType::CommaText, table, title, creationLine);
            written = written && file.commit();
          });
          return written ? seconds : -1;
        });
  }
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed");
  state.counters["export_ms"] = Median(rounds.subject) * 1e3;
  state.counters["floor_ms"] = Median(rounds.floor) * 1e3;
  state.counters["ratio"] = Median(rounds.ratio);
  state.counters["bytes"] = double(QFileInfo(folder + QStringLiteral("export.csv")).size());
  PrintPairedRounds("list export of 200,000 lines", rounds);
  QDir(folder).removeRecursively();
}

BENCHMARK(ListExportLines)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
