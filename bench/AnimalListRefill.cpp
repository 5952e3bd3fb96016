// The main window on a farm of 10,000 animals in 20 categories, all owned by the farm's
// owner and shown with "Hide Animals not 'Owned'" on: from the start of the program to
// its first filled window (categories, animals and the first animal's details), and the
// refill after a category of all 10,000 animals is selected. The farm and the settings
// live in a temporary home.
#include "main/ACFMMain.h"
#include "main/ACFMMainDlg.h"
#include "main/ACFMMainLists.h"

#include "core/AppMessage.h"
#include "core/ApplicationFolder.h"
#include "core/PromptSettings.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/AnimalLists.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/Options.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/ListView.h"
#include "ui/RunModal.h"

#include "QtBenchmarkMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kAnimals = 10000;
constexpr int kCategories = 20;
constexpr RecordId kFarmOwner = 1;
// The category every animal is in.
RecordId AllAnimalsCategory = 0;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

template <class Record>
bool Store(DbHandle db, int tableId, Record& record, int (*write)(DbHandle, Record&)) {
  *reinterpret_cast<int32_t*>(&record) = NewRecordId(db, tableId, 0);
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(db, record) == 1;
}
int WriteLink(DbHandle db, ContactXrefRecord& link) { return WriteContactXref(db, link, false); }
int WriteNewAnimal(DbHandle db, AnimalRecord& animal) { return WriteAnimal(db, animal, false); }

// A farm "Bench" of the current format: `kAnimals` animals, each in the first category
// and in one of the 19 others, each owned by the farm's owner.
bool CreateBenchFarm(const QString& appFolder) {
  const QString path = appFolder + QStringLiteral("Databases/Bench.db");
  DbHandle db = 0;
  if (fnODBCGetHandle(&db, 0) != 1) return false;
  bool ok = fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, U16(path)) == 1 &&
            fnODBCOpenDatabase(db, kDatabaseSqlite, U16(path), 0, u"bench", __LINE__) == 1;
  if (ok) {
    LoadKeyCounters(db);
    OptionRecord format{};
    format.OPTKEY = kOptionFormatVersion;
    CopyToBuffer(QString::fromUtf16(kCurrentFormatVersion), format.TEXTVALUE, 256);
    ok = WriteOption(db, format) == 1;
    DbTransaction transaction(db);
    RecordId categories[kCategories] = {};
    for (int c = 0; c < kCategories && ok; ++c) {
      CategoryRecord category{};
      CopyToBuffer(QStringLiteral("Group %1").arg(c, 2, 10, QLatin1Char('0')), category.NAME, 51);
      ok = Store(db, kTableCategories, category, &WriteCategory);
      categories[c] = category.AFID_CAT;
    }
    AllAnimalsCategory = categories[0];
    ContactXrefRecord farmOwner{};
    farmOwner.TARGET = kContactTargetFarm;
    farmOwner.TYPE = kContactRoleOwner;
    farmOwner.AFID_CON = kFarmOwner;
    ok = ok && Store(db, kTableContactXref, farmOwner, &WriteLink);
    auto animal = std::make_unique<AnimalRecord>();
    for (int i = 0; i < kAnimals && ok; ++i) {
      *animal = AnimalRecord{};
      animal->FLAGS = 0x2;
      animal->GENDER = static_cast<int16_t>(i % 3);
      CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
      ok = Store(db, kTableAnimals, *animal, &WriteNewAnimal);
      for (RecordId category : {categories[0], categories[1 + i % (kCategories - 1)]}) {
        CategoryXrefRecord link{};
        link.AFID_CAT = category;
        link.AFID_ANI = animal->AFID_ANI;
        ok = ok && Store(db, kTableCategoryXref, link, &WriteCategoryXref);
      }
      ContactXrefRecord owner{};
      owner.AFID_XXX = animal->AFID_ANI;
      owner.TARGET = kContactTargetAnimal;
      owner.TYPE = kContactRoleOwner;
      owner.AFID_CON = kFarmOwner;
      ok = ok && Store(db, kTableContactXref, owner, &WriteLink);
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

// Prepares the settings and the farm once per program.
bool PrepareFarm() {
  static const bool prepared = [] {
    const QString appFolder = QDir::homePath() + QStringLiteral("/Acrefield Manager/");
    QDir().mkpath(appFolder + QStringLiteral("Databases"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, U16(appFolder));
    WriteRegistryString(0, ProductKeyPath, u"LastOpen", kDefaultsSubKey, u"Bench");
    SetDword(u"UpdateDefaults", 0);
    SetDword(u"PromptBackupAtOpen", kPromptNo);
    SetDword(u"MenuFlags", kMenuHideNotOwned);
    return CreateBenchFarm(appFolder);
  }();
  return prepared;
}

// Selects the categories list's row of `category` (0: the all row) and refills from it
// as a click does.
void SelectCategory(MainDlg& main, RecordId category) {
  RecordListView* categories = main.list(MainDlg::kCategories);
  for (int row = 0; row < categories->records()->count(); ++row) {
    const CategoryRecord* record = categories->records()->recordAt<CategoryRecord>(row);
    if (record && record->AFID_CAT == category) SelectListRow(categories, row);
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
  if (!PrepareFarm()) {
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
  if (!PrepareFarm()) {
    state.SkipWithError("the farm could not be created");
    return;
  }
  bool farmOpen = true;
  int animalsShown = 0;
  RunProgram(
      [&](MainDlg& main, QElapsedTimer&) {
        RecordId category = 0;
        for (auto _ : state) {
          // Between the all row and the category that holds every animal.
          category = category == AllAnimalsCategory ? 0 : AllAnimalsCategory;
          QElapsedTimer clock;
          clock.start();
          SelectCategory(main, category);
          state.SetIterationTime(static_cast<double>(clock.nsecsElapsed()) / 1e9);
        }
        animalsShown = main.list(MainDlg::kAnimals)->records()->count();
      },
      &farmOpen);
  state.counters["animals"] = animalsShown;
  if (!farmOpen) state.SkipWithError("the farm was not opened");
}

}  // namespace

BENCHMARK(StartToFirstFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(SelectCategoryOfAllAnimals)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
