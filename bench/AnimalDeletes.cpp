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
// With BENCH_WITHOUT_LOOKUP_INDEXES set, the farm is opened without the lookup indexes:
// the yardstick of what they save.
#include "core/texts/TextBuffer.h"
#include "db/animals/AnimalWrites.h"
#include "db/DbTransaction.h"
#include "db/rows/RowAccess.h"

#include "BenchFarm.h"
#include "FarmSizeRuns.h"
#include "PairedRounds.h"
#include "RunFarm.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

QString FarmPath(int animals) { return QString::fromStdString(BenchFolder()) + QStringLiteral("/Animals%1.db").arg(animals); }

constexpr int16_t kOwnerAnimal = 1;

bool MakeFarm(int animals) {
  const QString path = FarmPath(animals);
  if (std::filesystem::exists(path.toStdString())) return true;
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  bool ok = true;
  {
    DbTransaction transaction(db);
    auto species = std::make_unique<SpecieRecord>();
    CopyToField(species->NAME, QStringLiteral("Goat"));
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
      if (i % 100 != 50) CopyToField(animal->NAME, QStringLiteral("Nanny %1").arg(i));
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
  const DbHandle db = OpenRunCopy(FarmPath(animals), QString::fromStdString(BenchFolder()) + QStringLiteral("/Run.db"));
  if (!db) return 2;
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

void BM_PlaceholderSweep(benchmark::State& state) {
  const int animals = int(state.range(0));
  if (!MakeFarm(animals)) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  RunFarmSizeChild(state, "--sweep-child", animals, {"swept"}, {"sweep", "processor"});
}
BENCHMARK(BM_PlaceholderSweep)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return FarmSizeBenchMain(argc, argv, "--sweep-child", &SweepChild); }
