// The main window on a farm of 10,000 (and 100,000) animals in 20 categories, all owned
// by the farm's owner and shown with "Hide Animals not 'Owned'" on: from the start of the
// program to its first filled window (categories, animals and the first animal's
// details), and the refill after a category of all the animals is selected. The farm and
// the settings live in a temporary home.
//
// The refill's floor: raw SQLite reading the same columns of the same animals (those of
// the category that the farm owns), each row's texts decoded once into QStrings, sorted
// by name with the same collation (through its sort keys). Each round runs both, the
// first alternating; the ratio is reported as median, min and max.
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "core/AppMessage.h"
#include "core/files/ApplicationFolder.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/animals/AnimalLists.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/options/Options.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"
#include "ui/RunModal.h"

#include "BenchFarm.h"
#include "PairedRounds.h"
#include "QtBenchmarkMain.h"

#include <QCollator>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCategories = 20;
constexpr int kRounds = 15;
constexpr RecordId kFarmOwner = 1;
// The category every animal is in.
RecordId AllAnimalsCategory = 0;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

int WriteLink(DbHandle db, ContactXrefRecord& link) { return WriteContactXref(db, link, false); }
int WriteNewAnimal(DbHandle db, AnimalRecord& animal) { return WriteAnimal(db, animal, false); }

QString FarmName(int animals) { return QStringLiteral("Bench%1").arg(animals); }
QString FarmFile(int animals) {
  return QDir::homePath() + QStringLiteral("/Acrefield Manager/Databases/") + FarmName(animals) + QStringLiteral(".db");
}

// A farm "Bench<animals>" of the current format: `animals` animals, each in the first
// category and in one of the 19 others, each owned by the farm's owner.
bool CreateBenchFarm(int animalCount) {
  const QString path = FarmFile(animalCount);
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  bool ok = true;
  {
    OptionRecord format{};
    format.OPTKEY = kOptionFormatVersion;
    CopyToBuffer(QString::fromUtf16(kCurrentFormatVersion), format.TEXTVALUE, 256);
    ok = WriteOption(db, format) == 1;
    DbTransaction transaction(db);
    RecordId categories[kCategories] = {};
    for (int c = 0; c < kCategories && ok; ++c) {
      CategoryRecord category{};
      CopyToBuffer(QStringLiteral("Group %1").arg(c, 2, 10, QLatin1Char('0')), category.NAME, 51);
      ok = StoreNewBenchRow(db, kTableCategories, category, &WriteCategory);
      categories[c] = category.AFID_CAT;
    }
    AllAnimalsCategory = categories[0];
    ContactXrefRecord farmOwner{};
    farmOwner.TARGET = kContactTargetFarm;
    farmOwner.TYPE = kContactRoleOwner;
    farmOwner.AFID_CON = kFarmOwner;
    ok = ok && StoreNewBenchRow(db, kTableContactXref, farmOwner, &WriteLink);
    auto animal = std::make_unique<AnimalRecord>();
    for (int i = 0; i < animalCount && ok; ++i) {
      *animal = AnimalRecord{};
      animal->FLAGS = 0x2;
      animal->GENDER = static_cast<int16_t>(i % 3);
      CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
      ok = StoreNewBenchRow(db, kTableAnimals, *animal, &WriteNewAnimal);
      for (RecordId category : {categories[0], categories[1 + i % (kCategories - 1)]}) {
        CategoryXrefRecord link{};
        link.AFID_CAT = category;
        link.AFID_ANI = animal->AFID_ANI;
        ok = ok && StoreNewBenchRow(db, kTableCategoryXref, link, &WriteCategoryXref);
      }
      ContactXrefRecord owner{};
      owner.AFID_XXX = animal->AFID_ANI;
      owner.TARGET = kContactTargetAnimal;
      owner.TYPE = kContactRoleOwner;
      owner.AFID_CON = kFarmOwner;
      ok = ok && StoreNewBenchRow(db, kTableContactXref, owner, &WriteLink);
    }
    for (int table : {kTableCategories, kTableAnimals, kTableCategoryXref, kTableContactXref})
      NewRecordId(db, table, 1);
    ok = ok && transaction.Commit() == 1;
    fnODBCCloseDatabase(db, u"bench", __LINE__);
  }
  fnODBCReleaseHandle(db);
  return ok;
}

void SetDword(const char16_t* name, int32_t value) {
  WriteRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
}

// Prepares the settings once per program and the farm of `animals` once per size; the
// program opens that farm next.
bool PrepareFarm(int animals) {
  static const bool settings = [] {
    const QString appFolder = QDir::homePath() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(appFolder + QStringLiteral("Databases"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, U16(appFolder));
    SetDword(u"UpdateDefaults", 0);
    SetDword(u"PromptBackupAtOpen", kPromptNo);
    SetDword(u"MenuFlags", kMenuHideNotOwned);
    return true;
  }();
  static std::map<int, bool> farms;
  auto [farm, added] = farms.try_emplace(animals, false);
  if (added) farm->second = CreateBenchFarm(animals);
  WriteRegistryString(0, ProductKeyPath, u"LastOpen", kDefaultsSubKey, U16(FarmName(animals)));
  return settings && farm->second;
}

// ---- The floor ----

struct FloorAnimal {
  int32_t key = 0, modified = 0, species = 0, breed = 0, flags = 0, mother = 0, father = 0, brx = 0, gestation = 0,
          heat = 0;
  int16_t gender = 0;
  QString name, userRef, timestamp, speciesName, breedName;
};

QString ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
  return text ? QString::fromUtf16(text, sqlite3_column_bytes16(statement, column) / 2).trimmed() : QString();
}

// The animals of `category` (0: of every category) that the farm owns, read, decoded and
// sorted by name; answers the seconds it took.
double FloorRefill(sqlite3* db, RecordId category, int* count) {
  return TimeOf([&] {
    const std::string sql =
        "SELECT a.AFID_ANI, a.MODIFIED, a.AFID_SPE, a.AFID_BRE, a.NAME, a.USERREF, a.GENDER, a.FLAGS, a.AFID_MOTHER,"
        " a.AFID_FATHER, a.AFID_BRX, a.GESTATION, a.HEAT, a.TIMESTAMP, s.NAME, b.NAME FROM dbAnimals a"
        " LEFT JOIN dbSpecies s ON s.AFID_SPE = a.AFID_SPE LEFT JOIN dbBreeds b ON b.AFID_BRE = a.AFID_BRE"
        " WHERE a.AFID_ANI IN (SELECT AFID_ANI FROM dbCatXref" +
        std::string(category ? " WHERE AFID_CAT = ?1)" : ")") +
        " AND a.AFID_ANI IN (SELECT o.AFID_XXX FROM dbContactXref o WHERE o.TARGET = 1 AND o.TYPE = 1 AND o.AFID_CON"
        " IN (SELECT f.AFID_CON FROM dbContactXref f WHERE f.TARGET = 0 AND f.TYPE = 1))";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) std::abort();
    if (category) sqlite3_bind_int64(statement, 1, category);
    std::vector<FloorAnimal> animals;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      FloorAnimal& a = animals.emplace_back();
      a.key = sqlite3_column_int(statement, 0);
      a.modified = sqlite3_column_int(statement, 1);
      a.species = sqlite3_column_int(statement, 2);
      a.breed = sqlite3_column_int(statement, 3);
      a.name = ColumnText(statement, 4);
      a.userRef = ColumnText(statement, 5);
      a.gender = int16_t(sqlite3_column_int(statement, 6));
      a.flags = sqlite3_column_int(statement, 7);
      a.mother = sqlite3_column_int(statement, 8);
      a.father = sqlite3_column_int(statement, 9);
      a.brx = sqlite3_column_int(statement, 10);
      a.gestation = sqlite3_column_int(statement, 11);
      a.heat = sqlite3_column_int(statement, 12);
      a.timestamp = ColumnText(statement, 13);
      a.speciesName = ColumnText(statement, 14);
      a.breedName = ColumnText(statement, 15);
    }
    sqlite3_finalize(statement);
    // Each name's collation key made once, the sort comparing keys (as fast a sort by
    // the collation as there is).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, size_t>> keys;
    keys.reserve(animals.size());
    for (size_t i = 0; i < animals.size(); ++i) keys.emplace_back(collator.sortKey(animals[i].name), i);
    std::sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first.compare(y.first) < 0; });
    std::vector<FloorAnimal> sorted;
    sorted.reserve(animals.size());
    for (const auto& key : keys) sorted.push_back(std::move(animals[key.second]));
    *count = int(sorted.size());
  });
}

// Selects the categories list's row of `category` (0: the all row) and refills from it
// as a click does.
void SelectCategory(MainDlg& main, RecordId category) {
  RecordListView* categories = main.list(MainDlg::kCategories);
  for (int row = 0; row < categories->records()->count(); ++row) {
    const ListedRow* record = categories->records()->recordAt<ListedRow>(row);
    if (record && record->key == category) SelectListRow(categories, row);
  }
  OnMainSelectionChanged(&main, categories);
}

// Runs the program; `drive` gets its main window after the first fill and the clock's
// time of that fill; the program ends afterwards.
void RunProgram(const std::function<void(MainDlg&, QElapsedTimer&)>& drive, bool* farmOpen) {
  QElapsedTimer clock;
  SetRunModalHook([&](QDialog& dialog) {
    auto& main = static_cast<MainDlg&>(dialog);
    QEventLoop untilFilled;
    QObject::connect(&main, &MainDlg::mainListsFilled, &untilFilled, &QEventLoop::quit);
    untilFilled.exec();
    *farmOpen = *farmOpen && CurrentDatabase != 0;
    drive(main, clock);
    QEventLoop untilEnded;
    QObject::connect(&main, &QDialog::finished, &untilEnded, &QEventLoop::quit);
    PostAppMessage(&main, kMsgClose, 0);
    untilEnded.exec();
  });
  clock.start();
  AcrefieldMain();
  SetRunModalHook({});
}

void StartToFirstFill(benchmark::State& state) {
  if (!PrepareFarm(10000)) {
    state.SkipWithError("the farm could not be created");
    return;
  }
  bool farmOpen = true;
  int animalsShown = 0;
  for (auto _ : state) {
    qint64 filledAt = 0;
    RunProgram(
        [&](MainDlg& main, QElapsedTimer& clock) {
          filledAt = clock.nsecsElapsed();
          animalsShown = main.list(MainDlg::kAnimals)->records()->count();
        },
        &farmOpen);
    state.SetIterationTime(static_cast<double>(filledAt) / 1e9);
  }
  state.counters["animals"] = animalsShown;
  if (!farmOpen) state.SkipWithError("the farm was not opened");
}

void SelectCategoryOfAllAnimals(benchmark::State& state) {
  const int animals = int(state.range(0));
  if (!PrepareFarm(animals)) {
    state.SkipWithError("the farm could not be created");
    return;
  }
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(FarmFile(animals).toLocal8Bit().constData(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    state.SkipWithError("the floor could not open the farm");
    return;
  }
  bool farmOpen = true;
  int animalsShown = 0, floorAnimals = 0;
  PairedRounds rounds;
  RunProgram(
      [&](MainDlg& main, QElapsedTimer&) {
        RecordId category = 0, floorCategory = 0;
        for (auto _ : state) {
          rounds = RunPairedRounds(
              kRounds,
              [&] {
                // Between the all row and the category that holds every animal.
                category = category == AllAnimalsCategory ? 0 : AllAnimalsCategory;
                return TimeOf([&] { SelectCategory(main, category); });
              },
              [&] {
                floorCategory = floorCategory == AllAnimalsCategory ? 0 : AllAnimalsCategory;
                return FloorRefill(raw, floorCategory, &floorAnimals);
              });
          state.SetIterationTime(Median(rounds.subject));
        }
        animalsShown = main.list(MainDlg::kAnimals)->records()->count();
      },
      &farmOpen);
  sqlite3_close(raw);
  state.counters["animals"] = animalsShown;
  state.counters["floor_animals"] = floorAnimals;
  state.counters["ratio"] = Median(rounds.ratio);
  if (!farmOpen) state.SkipWithError("the farm was not opened");
  PrintPairedRounds("refill with the category of all " + std::to_string(animals) + " animals", rounds);
}

}  // namespace

BENCHMARK(StartToFirstFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(SelectCategoryOfAllAnimals)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
