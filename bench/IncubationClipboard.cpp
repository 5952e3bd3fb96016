// The Incubation Clipboard on a hatchery's year: 10, 100 and 1,000 hens of one species in
// a category, each laying an egg a day for a year (3,650, 36,500 and 365,000 open eggs),
// made through the program's own row writers. Each egg names its hen, the one cock and
// one of 10 locations and has a short comment; every other egg has an incubation method
// (its start date is shown). Each size runs in a process of its own: from the command
// that opens the clipboard until its list is filled, sorted and has painted its first
// page, then a click on the hen column until it has painted again; and its peak resident
// size. Printed: each figure per size, its growth per tenfold farm and what a further row
// costs in memory. Goal: about tenfold (at most 12x) per tenfold farm, a row in proportion
// to what it shows.
#include "clipboards/IncubationClipboardDlg.h"

#include "core/texts/TextBuffer.h"
#include "db/DbTransaction.h"
#include "db/reference/SpeciesRules.h"
#include "db/rows/RowAccess.h"
#include "ui/lists/ListView.h"
#include "ui/RunModal.h"

#include "BenchFarm.h"
#include "FarmSizeRuns.h"
#include "RunFarm.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

constexpr RecordId kCategory = 1;

QString FarmPath(int hens) { return QString::fromStdString(BenchFolder()) + QStringLiteral("/Hatchery%1.db").arg(hens); }

QString StoredDay(int day) { return QStringLiteral("a") + QDate(2024, 1, 1).addDays(day).toString(QStringLiteral("yyyyMMdd")); }

// An active bird of the species in the category.
bool AddBird(DbHandle db, RecordId species, int n, int16_t gender, RecordId* key) {
  auto bird = std::make_unique<AnimalRecord>();
  bird->AFID_SPE = species;
  bird->GENDER = gender;
  bird->FLAGS = 2;
  CopyToField(bird->NAME, QStringLiteral("Bird %1").arg(n));
  if (!StoreNewBenchRow(db, kTableAnimals, *bird, &WriteAnimal)) return false;
  *key = bird->AFID_ANI;
  CategoryXrefRecord link{};
  link.AFID_CAT = kCategory;
  link.AFID_ANI = bird->AFID_ANI;
  return StoreNewBenchRow(db, kTableCategoryXref, link, &WriteCategoryXref);
}

bool MakeFarm(int hens) {
  const QString path = FarmPath(hens);
  if (std::filesystem::exists(path.toStdString())) return true;
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  bool ok = true;
  {
    DbTransaction transaction(db);
    CategoryRecord category{};
    CopyToField(category.NAME, QStringLiteral("Hatchery"));
    ok = StoreNewBenchRow(db, kTableCategories, category, &WriteCategory);
    auto species = std::make_unique<SpecieRecord>();
    CopyToField(species->NAME, QStringLiteral("Chicken"));
    species->OPTIONS = kSpeciesEggs;
    species->GESTATION = 19021023;
    ok = ok && StoreNewBenchRow(db, kTableSpecies, *species, &WriteSpecie);
    RecordId locations[10] = {};
    for (int l = 0; l < 10 && ok; ++l) {
      LocationRecord location{};
      CopyToField(location.NAME, QStringLiteral("Incubator %1").arg(l));
      ok = StoreNewBenchRow(db, kTableLocations, location, &WriteLocation);
      locations[l] = location.AFID_LOC;
    }
    RecordId cock = 0;
    ok = ok && AddBird(db, species->AFID_SPE, 0, 1, &cock);
    auto egg = std::make_unique<IncubationRecord>();
    auto method = std::make_unique<IncubationXrefRecord>();
    for (int h = 1; h <= hens && ok; ++h) {
      RecordId hen = 0;
      ok = AddBird(db, species->AFID_SPE, h, 2, &hen);
      for (int day = 0; day < 365 && ok; ++day) {
        *egg = IncubationRecord{};
        CopyToField(egg->EGGID, QStringLiteral("H%1-%2").arg(h).arg(day));
        egg->AFID_HEN = hen;
        egg->AFID_COCK = cock;
        egg->LOCATION = locations[(h + day) % 10];
        egg->STATUS = int16_t(1 + day % 2);
        CopyToField(egg->DATE, StoredDay(day));
        CopyToField(egg->COMMENTS, QStringLiteral("Tray %1").arg(day % 40));
        ok = StoreNewBenchRow(db, kTableIncubation, *egg, &WriteIncubation);
        if (ok && day % 2 == 0) {
          *method = IncubationXrefRecord{};
          method->AFID_INC = egg->AFID_INC;
          method->AFID_HEN = hen;
          CopyToField(method->DATE, StoredDay(day + 2));
          ok = StoreNewBenchRow(db, kTableIncubationXref, *method, &WriteIncubationXref);
        }
      }
    }
    ok = ok && transaction.Commit() == 1;
  }
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return ok;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The child's run over the farm of `hens` hens.
int ClipboardChild(int hens) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  int argc = 1;
  char name[] = "bench";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  const DbHandle db = OpenRunCopy(FarmPath(hens), QString::fromStdString(BenchFolder()) + QStringLiteral("/Run.db"));
  if (!db) return 2;
  int rows = -1;
  double openSeconds = -1, sortSeconds = -1;
  const auto start = std::chrono::steady_clock::now();
  SetRunModalHook([&](QDialog& dialog) {
    auto* clipboard = qobject_cast<IncubationClipboardDlg*>(&dialog);
    if (!clipboard) return;
    clipboard->show();
    clipboard->list()->viewport()->repaint();
    openSeconds = SecondsSince(start);
    rows = clipboard->list()->records()->count();
    const auto sortStart = std::chrono::steady_clock::now();
    Q_EMIT clipboard->list()->header()->sectionClicked(1);  // the hen, as the user clicks it
    clipboard->list()->viewport()->repaint();
    sortSeconds = SecondsSince(sortStart);
    dialog.done(0);
  });
  ShowIncubationClipboard(nullptr, db, true, kCategory, {});
  SetRunModalHook({});
  std::printf("rows %d\nopen %.4f\nsort %.4f\n", rows, openSeconds, sortSeconds);
  ReportOwnPeak("peak");
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return rows == hens * 365 ? 0 : 3;
}

void BM_IncubationClipboard(benchmark::State& state) {
  const int hens = int(state.range(0));
  if (!MakeFarm(hens)) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  RunFarmSizeChild(state, "--clipboard-child", hens, {"rows"}, {"open", "sort"});
}
BENCHMARK(BM_IncubationClipboard)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) { return FarmSizeBenchMain(argc, argv, "--clipboard-child", &ClipboardChild); }
