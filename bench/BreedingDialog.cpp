// The Breeding dialog on a breeding of many dams: farms of 1,000, 10,000 and 100,000 dams
// of one species and breed, bred to one sire, each dam with one offspring linked to her
// result, made through the program's own writers (the breeding itself through its save).
// Each size runs in a process of its own: from the command that opens the breeding until
// the dialog has painted with its dam list; the selection of one dam until her pages have
// painted (the median and the slowest of 15 dams from all over the list); and OK (the
// breeding written again with every dam); the bytes the open dialog holds for each dam;
// and its peak resident size. Printed: each figure per size, its growth per tenfold farm.
// Goal: about tenfold per tenfold farm, a dam kept in what the dialog's list shows of her
// (under 2 KB), her whole result only while her pages are shown or after she was changed;
// a dam's selection reads her own rows only, so it does not grow with the farm and stays
// under 50 ms at 100,000 dams.
#include "breeding/BreedingDlg.h"

#include "db/breeding/BreedingSave.h"
#include "core/texts/TextBuffer.h"
#include "db/DbTransaction.h"
#include "db/queries/QueryIo.h"
#include "db/rows/ColumnBits.h"
#include "db/rows/RowAccess.h"
#include "db/rows/StoredRows.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include "BenchFarm.h"
#include "FarmSizeRuns.h"
#include "Median.h"
#include "RunFarm.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

QString FarmPath(int dams) { return QString::fromStdString(BenchFolder()) + QStringLiteral("/Breeding%1.db").arg(dams); }

// The farm: the sire, `dams` dams each followed by her offspring, and the breeding of
// them all, stored by the breeding's own save; the offspring are then linked to their
// dams' results as the dialog's delivery links them. Its key in `breeding`.
bool MakeFarm(int dams) {
  const QString path = FarmPath(dams);
  if (std::filesystem::exists(path.toStdString())) return true;
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  // The program's open adds them; the breeding's save looks each dam's offspring up.
  bool ok = bool(AddLookupIndexes(db));
  {
    DbTransaction transaction(db);
    auto species = std::make_unique<SpecieRecord>();
    CopyToField(species->NAME, QStringLiteral("Cattle"));
    species->GESTATION = 280283290;
    species->HEAT = 18021024;
    ok = ok && StoreNewBenchRow(db, kTableSpecies, *species, &WriteSpecie);
    auto breed = std::make_unique<BreedRecord>();
    breed->AFID_SPE = species->AFID_SPE;
    CopyToField(breed->NAME, QStringLiteral("Hereford"));
    ok = ok && StoreNewBenchRow(db, kTableBreeds, *breed, &WriteBreed);
    LocationRecord location{};
    CopyToField(location.NAME, QStringLiteral("North pasture"));
    ok = ok && StoreNewBenchRow(db, kTableLocations, location, &WriteLocation);
    auto animal = std::make_unique<AnimalRecord>();
    const auto add = [&](const QString& name, int16_t gender) {
      *animal = AnimalRecord{};
      animal->AFID_SPE = species->AFID_SPE;
      animal->AFID_BRE = breed->AFID_BRE;
      animal->GENDER = gender;
      animal->FLAGS = 2;
      CopyToField(animal->NAME, name);
      ok = ok && StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
      return animal->AFID_ANI;
    };
    const RecordId sire = add(QStringLiteral("Sire"), 1);
    std::vector<RecordId> damKeys;
    for (int i = 0; ok && i < dams; ++i) {
      damKeys.push_back(add(QStringLiteral("Dam %1").arg(i), 2));
      add(QStringLiteral("Calf %1").arg(i), 2);
    }
    ok = ok && transaction.Commit() == 1;
    auto breeding = std::make_unique<BreedingRecord>();
    breeding->AFID_SIRE = sire;
    breeding->TYPE = 3;
    breeding->LOCATION = location.AFID_LOC;
    CopyToField(breeding->DATE, QStringLiteral("a20240101"));
    BreedingDams rows;
    rows.rows.resize(damKeys.size());
    for (size_t i = 0; ok && i < damKeys.size(); ++i) ok = NewBreedingDamRow(db, damKeys[i], &rows.rows[i]) == 1;
    ok = ok && bool(SaveBreeding(db, *breeding, {}, rows));
    DbTransaction links(db);
    for (size_t i = 0; ok && i < rows.rows.size(); ++i) {
      *animal = AnimalRecord{};
      animal->AFID_ANI = damKeys[i] + 1;
      animal->AFID_BRX = rows.rows[i].result;
      animal->MODIFIED = kAnimalBreedingResultBit | kChangedTimestamp;
      GetNowTimestamp(animal->TIMESTAMP);
      ok = WriteAnimal(db, *animal, false) == 1;
    }
    ok = ok && links.Commit() == 1;
  }
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return ok;
}

// The bytes the allocator has handed out and not had back.
size_t HeldBytes() {
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

// The dams selected one after another; "select" is the median of their times.
constexpr int kSelections = 15;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child's run over the farm of `dams` dams (a copy of it).
int BreedingChild(int dams) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const DbHandle db = OpenRunCopy(FarmPath(dams), QString::fromStdString(BenchFolder()) + QStringLiteral("/Run.db"));
  if (!db) return 2;
  int rows = -1, messages = 0;
  double openSeconds = -1, selectSeconds = -1, selectMaxSeconds = -1, saveSeconds = -1, bytesPerDam = -1;
  SetMessageBoxHook([&](const MessageBoxCall&) {
    ++messages;
    return IDOK;
  });
  const size_t bytesBefore = HeldBytes();
  const auto start = std::chrono::steady_clock::now();
  SetRunModalHook([&](QDialog& dialog) {
    auto* breeding = qobject_cast<BreedingDlg*>(&dialog);
    if (!breeding) return;
    breeding->show();
    breeding->repaint();
    openSeconds = SecondsSince(start);
    rows = int(breeding->dams().rows.size());
    // With the dialog's own controls, which weigh less the more dams it lists.
    if (rows > 0) bytesPerDam = double(HeldBytes() - bytesBefore) / rows;
    // Dams from all over the list, one after another, each until her pages have painted.
    std::vector<double> selections;
    for (int n = 0; n < kSelections && rows > 0; ++n) {
      const auto selectStart = std::chrono::steady_clock::now();
      breeding->selectDam(int((int64_t(rows) - 1) * (kSelections - 1 - n) / (kSelections - 1)));
      breeding->repaint();
      selections.push_back(SecondsSince(selectStart));
    }
    selectSeconds = Median(selections);
    if (!selections.empty()) selectMaxSeconds = *std::max_element(selections.begin(), selections.end());
    const auto saveStart = std::chrono::steady_clock::now();
    breeding->accept();
    saveSeconds = SecondsSince(saveStart);
  });
  RecordId breedingKey = 0;
  if (!ForEachStoredRow<BreedingRecord>(db, kTableBreeding, {}, [&](BreedingRecord& b) { breedingKey = b.AFID_BRD; }))
    return 2;
  const int saved = ShowEditBreedingDialog(nullptr, db, breedingKey, 0);
  SetRunModalHook({});
  SetMessageBoxHook({});
  std::printf("dams %d\nopen %.4f\nselect %.5f\nselect_max %.5f\nsave %.4f\nsaved %d\nmessages %d\nbytes_per_dam %.0f\n",
              rows, openSeconds, selectSeconds, selectMaxSeconds, saveSeconds, saved, messages, bytesPerDam);
  ReportOwnPeak("peak");
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return rows == dams && saved == 1 ? 0 : 3;
}

void BM_BreedingDialogDams(benchmark::State& state) {
  const int dams = int(state.range(0));
  if (!MakeFarm(dams)) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  RunFarmSizeChild(state, "--breeding-child", dams, {"dams", "saved", "messages", "bytes_per_dam"},
                   {"open", "select", "select_max", "save"});
}
BENCHMARK(BM_BreedingDialogDams)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return FarmSizeBenchMain(argc, argv, "--breeding-child", &BreedingChild); }
