// A breeding with many dams as a farm grows: farms of 1,000, 10,000 and 100,000 animals
// (a tenth of them dams of one breeding, each dam with one offspring of the breeding's
// result), made through the program's own writers and opened as the program opens a
// farm. Each size runs in a process of its own, which times the first save of the
// breeding with its dams (SaveBreeding, every result new), the reading of its dam rows
// back (LoadDamRows, as the Breeding dialog opens it) and a second save of those rows
// after the breeding's date was picked again (every dam's result read and written anew,
// one at a time), and reports its peak resident size. Printed: each figure per size and its growth per
// tenfold farm. Goal: the work of a dam row does not grow with the farm, so each figure
// grows about tenfold (well under 100x) per tenfold farm.
#include "db/breeding/BreedingSave.h"
#include "db/DbTransaction.h"
#include "db/queries/QueryIo.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/RowAccess.h"

#include "BenchFarm.h"
#include "FarmSizeRuns.h"
#include "PairedRounds.h"
#include "RunFarm.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QString FarmPath(int animals) { return QString::fromStdString(BenchFolder()) + QStringLiteral("/Dams%1.db").arg(animals); }

template <size_t N>
void SetText(char16_t (&field)[N], const QString& text) {
  const auto size = std::min(size_t(text.size()), N - 1);
  std::memcpy(field, text.utf16(), size * sizeof(char16_t));
  field[size] = 0;
}

// The farm of `animals` animals: one species, every tenth animal a dam and the animal
// after her her offspring (still unlinked: the breeding's save links nothing, the
// offspring are linked by hand once the results exist, as the dialog's delivery does).
bool MakeFarm(int animals) {
  const QString path = FarmPath(animals);
  if (std::filesystem::exists(path.toStdString())) return true;
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  bool ok = true;
  {
    DbTransaction transaction(db);
    auto species = std::make_unique<SpecieRecord>();
    SetText(species->NAME, QStringLiteral("Cattle"));
    species->GESTATION = 280283290;
    ok = StoreNewBenchRow(db, kTableSpecies, *species, &WriteSpecie);
    auto animal = std::make_unique<AnimalRecord>();
    for (int i = 0; ok && i < animals; ++i) {
      *animal = AnimalRecord{};
      animal->AFID_SPE = species->AFID_SPE;
      animal->GENDER = int16_t(i % 10 == 0 ? 1 : 0);
      animal->FLAGS = 2;
      SetText(animal->NAME, QStringLiteral("Animal %1").arg(i));
      ok = StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
    }
    ok = ok && transaction.Commit() == 1;
  }
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return ok;
}

// The child's run over the farm of `animals` (a copy of it: each run starts from the farm
// as made): prints the three times in seconds.
int DamsChild(int animals) {
  const DbHandle db = OpenRunCopy(FarmPath(animals), QString::fromStdString(BenchFolder()) + QStringLiteral("/Run.db"));
  if (!db) return 2;
  // The dams, in key order.
  std::vector<RecordId> dams;
  {
    RecordId key = 0;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = 1;
    const int t = kTableAnimals;
    if (!ForEachRow(db, TableList, t, {IntCondition(TableOrdinal(t, u"GENDER"), kValueInt16, 1)}, bindings, &key,
                    [&](RecordId each) { dams.push_back(each); }))
      return 2;
  }
  auto breeding = std::make_unique<BreedingRecord>();
  breeding->TYPE = 3;
  SetText(breeding->DATE, QStringLiteral("a20240101"));
  BreedingDams rows;
  rows.rows.resize(dams.size());
  for (size_t i = 0; i < dams.size(); ++i)
    if (!NewBreedingDamRow(db, dams[i], &rows.rows[i])) return 2;
  bool saved = true;
  const double firstSave = TimeOf([&] { saved = bool(SaveBreeding(db, *breeding, {}, rows)); });
  if (!saved) return 3;
  // Each dam's offspring: the animal after her, linked to her result.
  {
    DbTransaction transaction(db);
    auto animal = std::make_unique<AnimalRecord>();
    for (const BreedingDamRow& row : rows.rows) {
      *animal = AnimalRecord{};
      animal->AFID_ANI = row.listed.AFID_ANI + 1;
      animal->AFID_BRX = row.result;
      animal->MODIFIED = kAnimalBreedingResultBit | kChangedTimestamp;
      GetNowTimestamp(animal->TIMESTAMP);
      if (!WriteAnimal(db, *animal, false)) return 3;
    }
    if (transaction.Commit() != 1) return 3;
  }
  rows.rows.clear();
  bool loaded = true;
  const double load = TimeOf([&] { loaded = bool(LoadDamRows(db, breeding->AFID_BRD, &rows)); });
  if (!loaded || rows.rows.size() != dams.size()) return 4;
  SetText(breeding->DATE, QStringLiteral("a20240102"));
  bool fit = false;
  if (!StoreDamGestations(db, *breeding, rows, &fit) || !fit) return 5;
  const double secondSave = TimeOf([&] { saved = bool(SaveBreeding(db, *breeding, {}, rows)); });
  if (!saved) return 5;
  std::printf("dams %zu\nsave %.6f\nload %.6f\nresave %.6f\n", dams.size(), firstSave, load, secondSave);
  ReportOwnPeak("peak");
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return 0;
}

void BM_BreedingWithManyDams(benchmark::State& state) {
  const int animals = int(state.range(0));
  if (!MakeFarm(animals)) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  RunFarmSizeChild(state, "--dams-child", animals, {"dams"}, {"save", "load", "resave"});
}
BENCHMARK(BM_BreedingWithManyDams)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return FarmSizeBenchMain(argc, argv, "--dams-child", &DamsChild); }
