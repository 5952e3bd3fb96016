// From the start of the main program to its first filled main window, with a farm of
// 10,000 animals (each in a category) opened by the start-up worker. The farm and the
// settings live in a temporary home.
#include "main/ACFMMain.h"
#include "main/ACFMMainDlg.h"

#include "core/AppMessage.h"
#include "core/ApplicationFolder.h"
#include "core/PromptSettings.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/Options.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/RunModal.h"

#include "QtBenchmarkMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kAnimals = 10000;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// A farm "Bench" of the current format with `kAnimals` animals in two categories.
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
    RecordId categories[2] = {};
    for (int c = 0; c < 2 && ok; ++c) {
      CategoryRecord category{};
      category.AFID_CAT = NewRecordId(db, kTableCategories, 1);
      category.MODIFIED = kNewRow;
      CopyToBuffer(c == 0 ? QStringLiteral("Flock") : QStringLiteral("Herd"), category.NAME, 51);
      GetNowTimestamp(category.TIMESTAMP);
      categories[c] = category.AFID_CAT;
      ok = WriteCategory(db, category) == 1;
    }
    auto animal = std::make_unique<AnimalRecord>();
    for (int i = 0; i < kAnimals && ok; ++i) {
      *animal = AnimalRecord{};
      animal->AFID_ANI = NewRecordId(db, kTableAnimals, 0);
      animal->MODIFIED = kNewRow;
      animal->FLAGS = 0x2;
      animal->GENDER = static_cast<int16_t>(i % 3);
      CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
      GetNowTimestamp(animal->TIMESTAMP);
      CategoryXrefRecord link{};
      link.AFID_CIX = NewRecordId(db, kTableCategoryXref, 0);
      link.MODIFIED = kNewRow;
      link.AFID_CAT = categories[i % 2];
      link.AFID_ANI = animal->AFID_ANI;
      GetNowTimestamp(link.TIMESTAMP);
      ok = WriteAnimal(db, *animal, false) == 1 && WriteCategoryXref(db, link) == 1;
    }
    NewRecordId(db, kTableAnimals, 1);
    NewRecordId(db, kTableCategoryXref, 1);
    ok = ok && transaction.Commit() == 1;
    fnODBCCloseDatabase(db, u"bench", __LINE__);
  }
  fnODBCReleaseHandle(db);
  return ok;
}

void SetDword(const char16_t* name, int32_t value) {
  WriteRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
}

void StartToFirstFill(benchmark::State& state) {
  const QString appFolder = QDir::homePath() + QStringLiteral("/Acrefield Manager/");
  QDir().mkpath(appFolder + QStringLiteral("Databases"));
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, U16(appFolder));
  WriteRegistryString(0, ProductKeyPath, u"LastOpen", kDefaultsSubKey, u"Bench");
  SetDword(u"UpdateDefaults", 0);
  SetDword(u"PromptBackupAtOpen", kPromptNo);
  if (!CreateBenchFarm(appFolder)) {
    state.SkipWithError("the farm could not be created");
    return;
  }
  QElapsedTimer clock;
  qint64 filledAt = 0;
  bool farmOpen = true;
  SetRunModalHook([&](QDialog& dialog) {
    auto& main = static_cast<MainDlg&>(dialog);
    QEventLoop untilFilled;
    QObject::connect(&main, &MainDlg::mainListsFilled, &untilFilled, [&] {
      filledAt = clock.nsecsElapsed();
      untilFilled.quit();
    });
    untilFilled.exec();
    farmOpen = farmOpen && CurrentDatabase != 0;
    QEventLoop untilEnded;
    QObject::connect(&main, &QDialog::finished, &untilEnded, &QEventLoop::quit);
    PostAppMessage(&main, kMsgClose, 0);
    untilEnded.exec();
  });
  for (auto _ : state) {
    clock.start();
    AcrefieldMain();
    state.SetIterationTime(static_cast<double>(filledAt) / 1e9);
  }
  SetRunModalHook({});
  if (!farmOpen) state.SkipWithError("the farm was not opened");
}

}  // namespace

BENCHMARK(StartToFirstFill)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
