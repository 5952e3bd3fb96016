// Deleting animals one after another as a farm grows: farms of 1,000, 10,000 and 100,000
// animals (each the offspring of the one before, with a characteristic and a picture; one
// in a hundred a nameless placeholder of a new animal whose editor never ended), made
// through the program's own writers and opened as the program opens a farm. Each size
// runs in a process of its own, which times the sweep of the placeholders at the farm's
// opening (SweepPlaceholderAnimals: each placeholder deleted with everything it owns and
// its offspring's links to it cleared, one transaction each). Printed: per size the time
// and the processor time (the time without the waits for the disk at each commit), and
// their growth per tenfold farm. Goal: the work of one delete does not grow with the
// farm, so both grow about tenfold (well under 100x) per tenfold farm.
//
// With BENCH_WITHOUT_LOOKUP_INDEXES set, the farm is read without the lookup indexes:
// the yardstick of what they save.
#include "db/animals/AnimalWrites.h"
#include "db/DbTransaction.h"
#include "db/rows/RowAccess.h"
#include "db/schema/RowLookupIndexes.h"

#include "BenchFarm.h"
#include "ChildPeak.h"
#include "PairedRounds.h"
#include "WithoutLookupIndexes.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace {

std::string g_folder;

QString FarmPath(int animals) { return QString::fromStdString(g_folder) + QStringLiteral("/Animals%1.db").arg(animals); }

constexpr int16_t kOwnerAnimal = 1;

template <size_t N>
void SetText(char16_t (&field)[N], const QString& text) {
  const auto size = std::min(size_t(text.size()), N - 1);
  std::memcpy(field, text.utf16(), size * sizeof(char16_t));
  field[size] = 0;
}

bool MakeFarm(int animals) {
  const QString path = FarmPath(animals);
  if (std::filesystem::exists(path.toStdString())) return true;
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  bool ok = true;
  {
    DbTransaction transaction(db);
    auto species = std::make_unique<SpecieRecord>();
    SetText(species->NAME, QStringLiteral("Goat"));
    ok = StoreNewBenchRow(db, kTableSpecies, *species, &WriteSpecie);
    auto animal = std::make_unique<AnimalRecord>();
    auto characteristic = std::make_unique<CharacteristicRecord>();
    auto picture = std::make_unique<MediaObjectRecord>();
    RecordId mother = 0;
    for (int i = 0; ok && i < animals; ++i) {
      *animal = AnimalRecord{};
      animal->AFID_SPE = species->AFID_SPE;
      animal->AFID_MOTHER = mother;
      animal->FLAGS = 2;
      if (i % 100 != 50) SetText(animal->NAME, QStringLiteral("Nanny %1").arg(i));
      ok = StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
      mother = animal->AFID_ANI;
      *characteristic = CharacteristicRecord{};
      characteristic->AFID_ANI = animal->AFID_ANI;
      characteristic->WEIGHT = 4200 + i % 100;
      ok = ok && StoreNewBenchRow(db, kTableCharacteristics, *characteristic, &WriteCharacteristic);
      *picture = MediaObjectRecord{};
      picture->AFID_XXX = animal->AFID_ANI;
      picture->TARGET = kOwnerAnimal;
      picture->FLAGS = 0x1;
      ok = ok && StoreNewBenchRow(db, kTableObjects, *picture, &WriteMediaObject);
    }
    ok = ok && transaction.Commit() == 1;
  }
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return ok;
}

// The child's run over the farm of `animals` (a copy of it: each run starts from the farm
// as made): prints the placeholders swept and the time in seconds.
int SweepChild(int animals) {
  const QString copy = QString::fromStdString(g_folder) + QStringLiteral("/Run.db");
  std::filesystem::remove(copy.toStdString());
  std::filesystem::copy_file(FarmPath(animals).toStdString(), copy.toStdString());
  const bool without = std::getenv("BENCH_WITHOUT_LOOKUP_INDEXES") != nullptr;
  if (without && !DropLookupIndexes(copy)) return 2;
  DbHandle db = 0;
  const std::u16string path = copy.toStdU16String();
  if (fnODBCGetHandle(&db, 0) != 1 || fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"bench", __LINE__) != 1)
    return 2;
  LoadKeyCounters(db);
  if (!without && !AddLookupIndexes(db)) return 2;  // as the program's open does
  int swept = 0;
  const std::clock_t processorStart = std::clock();
  const double sweep = TimeOf([&] { swept = SweepPlaceholderAnimals(db, {}); });
  const double processor = double(std::clock() - processorStart) / CLOCKS_PER_SEC;
  if (swept != animals / 100) return 3;
  std::printf("swept %d\nsweep %.6f\nprocessor %.6f\n", swept, sweep, processor);
  ReportOwnPeak("peak");
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return 0;
}

std::map<int, ChildRun> g_runs;

void BM_PlaceholderSweep(benchmark::State& state) {
  const int animals = int(state.range(0));
  if (!MakeFarm(animals)) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  ChildRun run;
  for (auto _ : state) run = RunSelfAsChild({"--sweep-child", std::to_string(animals)});
  if (!run.ok) {
    state.SkipWithError(("the child run failed: " + run.output).c_str());
    return;
  }
  g_runs[animals] = run;
  state.counters["swept"] = ReportedValue(run.output, "swept");
  state.counters["sweep_s"] = ReportedValue(run.output, "sweep");
  state.counters["processor_s"] = ReportedValue(run.output, "processor");
  state.counters["peak_MB"] = run.peakMb;
  // Against the farm a tenth the size, when it ran.
  const auto smaller = g_runs.find(animals / 10);
  if (smaller == g_runs.end()) return;
  for (const char* figure : {"sweep", "processor"}) {
    const double before = ReportedValue(smaller->second.output, figure);
    state.counters[std::string(figure) + "_growth"] = before > 0 ? ReportedValue(run.output, figure) / before : -1;
  }
}
BENCHMARK(BM_PlaceholderSweep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The child's: the parent's folder; given by hand, a folder whose farms are kept.
  const char* kept = std::getenv("ACRE_BENCH_FOLDER");
  char folder[] = "/tmp/acre-bench-XXXXXX";
  if (!kept && !::mkdtemp(folder)) return 1;
  g_folder = kept ? kept : folder;
  ::setenv("ACRE_BENCH_FOLDER", g_folder.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", g_folder.c_str(), 1);
  ::setenv("HOME", g_folder.c_str(), 1);
  if (argc == 3 && std::strcmp(argv[1], "--sweep-child") == 0) return SweepChild(std::atoi(argv[2]));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!kept) std::filesystem::remove_all(g_folder);
  return 0;
}
