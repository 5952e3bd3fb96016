// Select All and OK in Select Animals as a user meets them: on farms of 1,000, 10,000 and
// 100,000 animals, all in one category, each run a process of its own started as the
// program starts (its heap set up as the program sets it up, no page of an earlier round
// to reuse), the dialog opened and filled before the clock starts, then Select All and OK
// once: OK appends every ticked animal that the caller's list (an event's animals, shown)
// does not hold yet; a tenth of them are there already. Five such processes per size;
// their median, their slowest and the largest peak resident size are reported. Goal:
// under 1 s at 100,000 animals and under 12 times the figure of the farm a tenth the
// size ("growth").
//
// The program makes 8 MB of heap ready at its start: a round on the smaller farms fits in
// it, the round at 100,000 animals has to touch fresh pages besides, which in a virtual
// machine costs time of its own. The same rounds in processes with the allocator left as
// it is (DefaultHeap) show the growth of the work without that step. On the largest farm
// the animals' records no longer fit in the processor's caches: the round reads the keys
// the list's rows keep, not the records.
#include "animals/AnimalListRows.h"
#include "animals/SelectAnimalsDlg.h"
#include "main/AppContext.h"

#include "core/texts/TextBuffer.h"
#include "db/DbTransaction.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include "BenchFarm.h"
#include "ChildPeak.h"
#include "Median.h"
#include "QtBenchmarkMain.h"

#include <sys/resource.h>

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace {

QString FarmPath(int animals) {
  return QDir::homePath() + QStringLiteral("/SelectBench/Farm%1.db").arg(animals);
}

// A farm of `animals` goats in one category, made once per size and left open.
DbHandle Farm(int animals) {
  static std::map<int, DbHandle> farms;
  if (auto found = farms.find(animals); found != farms.end()) return found->second;
  QDir().mkpath(QDir::homePath() + QStringLiteral("/SelectBench/"));
  const DbHandle db = NewBenchFarm(FarmPath(animals));
  if (!db) return 0;
  DbTransaction transaction(db);
  SpecieRecord species{};
  CopyToBuffer(QStringLiteral("Goat"), species.NAME, 51);
  bool ok = StoreNewBenchRow(db, kTableSpecies, species, &WriteSpecie);
  CategoryRecord category{};
  CopyToBuffer(QStringLiteral("Herd"), category.NAME, 51);
  ok = ok && StoreNewBenchRow(db, kTableCategories, category, &WriteCategory);
  auto animal = std::make_unique<AnimalRecord>();
  for (int i = 0; i < animals && ok; ++i) {
    *animal = AnimalRecord{};
    animal->AFID_SPE = species.AFID_SPE;
    animal->FLAGS = 0x2;
    animal->GENDER = static_cast<int16_t>(i % 3);
    CopyToBuffer(QStringLiteral("Goat %1").arg(i, 6, 10, QLatin1Char('0')), animal->NAME, 256);
    ok = StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
    CategoryXrefRecord link{};
    link.AFID_CAT = category.AFID_CAT;
    link.AFID_ANI = animal->AFID_ANI;
    ok = ok && StoreNewBenchRow(db, kTableCategoryXref, link, &WriteCategoryXref);
  }
  for (int table : {kTableSpecies, kTableCategories, kTableAnimals, kTableCategoryXref}) NewRecordId(db, table, 1);
  ok = ok && transaction.Commit() == 1;
  if (!ok) return 0;
  return farms[animals] = db;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Select All and OK once on the dialog over `db`; the seconds, or -1 when OK did not add
// every new animal. The seconds of Select All alone go to `selectAllSeconds`, the pages
// first touched (minor faults) to `faults`.
double OneSelectAllAndOk(DbHandle db, double* selectAllSeconds, long* faults) {
  RecordListView target;
  PrepareListView(&target, 1040, 0);
  UseAnimalListRows(&target, 1);
  target.show();
  SelectAnimalsParams params{nullptr, &target, 0, 0};
  SelectAnimalsDlg dialog(params, db);
  dialog.show();
  const int animals = dialog.list()->records()->count();
  for (int row = 0; row < animals; row += 10)
    InsertListItem(&target, target.records()->count(), *dialog.list()->records()->recordAt<AnimalListRow>(row));
  const int before = target.records()->count();
  const long faultsBefore = MinorFaults();
  QElapsedTimer clock;
  clock.start();
  dialog.dialogLayout()->control<QCheckBox>(SelectAnimalsDlg::kSelectAll)->click();
  if (selectAllSeconds) *selectAllSeconds = double(clock.nsecsElapsed()) / 1e9;
  dialog.accept();
  const double seconds = double(clock.nsecsElapsed()) / 1e9;
  if (faults) *faults = MinorFaults() - faultsBefore;
  return target.records()->count() - before == animals - (animals + 9) / 10 ? seconds : -1;
}

// The child's run over the farm of `animals`: prints its one round in seconds.
int FirstRoundChild(int animals) {
  DbHandle db = 0;
  const std::u16string path = FarmPath(animals).toStdU16String();
  if (fnODBCGetHandle(&db, 0) != 1 || fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"bench", __LINE__) != 1)
    return 2;
  LoadKeyCounters(db);
  double selectAll = 0;
  long faults = 0;
  const double seconds = OneSelectAllAndOk(db, &selectAll, &faults);
  if (seconds < 0) return 3;
  std::printf("seconds %.6f\nselectall %.6f\nfaults %ld\n", seconds, selectAll, faults);
  ReportOwnPeak("peak");
  return 0;
}

void FirstRounds(benchmark::State& state, bool programHeap) {
  const int animals = int(state.range(0));
  if (!Farm(animals)) {
    state.SkipWithError("the farm could not be made");
    return;
  }
  constexpr int kRuns = 5;
  std::vector<double> seconds, selectAll, faults;
  double peak = 0;
  for (auto _ : state) {
    for (int run = 0; run < kRuns; ++run) {
      const ChildRun child =
          RunSelfAsChild({"--first-round-child", std::to_string(animals), programHeap ? "program" : "default"});
      if (!child.ok) {
        state.SkipWithError(("the child run failed: " + child.output).c_str());
        break;
      }
      seconds.push_back(ReportedValue(child.output, "seconds"));
      selectAll.push_back(ReportedValue(child.output, "selectall"));
      faults.push_back(ReportedValue(child.output, "faults"));
      peak = std::max(peak, child.peakMb);
    }
    state.SetIterationTime(Median(seconds));
  }
  static std::map<std::pair<bool, int>, double> figures;
  figures[{programHeap, animals}] = Median(seconds);
  state.counters["animals"] = animals;
  state.counters["median_ms"] = Median(seconds) * 1e3;
  state.counters["select_all_ms"] = Median(selectAll) * 1e3;
  state.counters["max_ms"] = seconds.empty() ? 0 : *std::max_element(seconds.begin(), seconds.end()) * 1e3;
  state.counters["peak_MB"] = peak;
  state.counters["page_faults"] = Median(faults);
  if (figures.count({programHeap, animals / 10}))
    state.counters["growth"] = figures[{programHeap, animals}] / figures[{programHeap, animals / 10}];
}

void SelectAllAndOkFirstRound(benchmark::State& state) { FirstRounds(state, true); }
void SelectAllAndOkFirstRoundDefaultHeap(benchmark::State& state) { FirstRounds(state, false); }

}  // namespace

BENCHMARK(SelectAllAndOkFirstRound)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(SelectAllAndOkFirstRoundDefaultHeap)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--first-round-child") == 0) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (std::strcmp(argv[3], "program") == 0) SetUpProgramApplication();
    return FirstRoundChild(std::atoi(argv[2]));
  }
  return RunQtBenchmarks(argc, argv);
}
