// The new-farm wizard with large ready-made data files: merging a SPECIE file of 20,000
// sections into the Species page's list (read, every section looked up among the rows,
// the rows put in), and applying a BREED file of 2,000 breeds of one ticked species to a
// farm (each breed looked up and written, in batches of one transaction each).
#include "wizard/DataWizardApply.h"
#include "wizard/DataWizardStoredRows.h"
#include "wizard/DataWizardMerge.h"

#include "core/files/ApplicationFolder.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/readymade/ReadyMadeData.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/lists/RecordListModel.h"

#include "QtBenchmarkMain.h"

#include <QDir>
#include <QFile>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Every hundredth section repeats an earlier name, so these 20,000 sections hold 19,800 different
// species, the count MergeSpecies checks.
constexpr int kSpeciesSections = 20000;
constexpr int kBreedSections = 2000;

// Ends in a slash, because WriteDataFile appends the file name to it directly. Empty until Prepare
// runs.
QString g_other;  // the application folder's "Other"
QString g_farm;

// Gives `kind`_0000.INI in g_other the content `text`, replacing an older file. False when the
// file cannot be opened or the write takes fewer bytes than `text` has.
bool WriteDataFile(const char* kind, const QByteArray& text) {
  QFile file(g_other + QString::fromLatin1(kind) + QStringLiteral("_0000.INI"));
  return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text) == text.size();
}

// Species with a description, labels, ranges and reminders; every tenth a hybrid of the
// two before it, and every hundredth a second section of an earlier name.
QByteArray SpeciesFile() {
  QByteArray text;
  for (int n = 1; n <= kSpeciesSections; ++n) {
    // Section 100 is named "Species 50" and section 200 "Species 150". The bracketed header still
    // counts on, so only the name repeats.
    const int named = n % 100 == 0 ? n - 50 : n;
    text += QStringLiteral("[%1]\nNAME=Species %2\nDESCRIPTION=Ready-made species number %2\nDAM=Dam\nSIRE=Sire\n"
                           "GESTATION=140,145,150\nHEAT=18,21,24\nBrdRem1Days=30\nBrdRem1Label=Vaccinate\n"
                           "BrdRem2Days=7\nBrdRem2Label=Move\nMILKING=%3\n")
                .arg(n, 5, 10, QChar(u'0'))
                .arg(named)
                .arg(n % 2 ? QStringLiteral("Y") : QStringLiteral("N"))
                .toUtf8();
    // Section 20 gets the parents Species 19 and Species 18. Numbers ending in 9 or 8 are never
    // renamed above, so both parents always exist earlier in the file.
    if (n % 10 == 0 && n > 2)
      text += QStringLiteral("DAMSPECIE=Species %1\nSIRESPECIE=Species %2\n").arg(n - 1).arg(n - 2).toUtf8();
  }
  return text;
}

// LINK names the species that Prepare stores in the farm, so the two texts must stay the same. The
// breed names are all different, so each section should give one row.
QByteArray BreedFile() {
  QByteArray text;
  for (int n = 1; n <= kBreedSections; ++n)
    text += QStringLiteral("[%1]\nLINK=Goat\nNAME=Breed %2\nDESCRIPTION=Ready-made breed %2\nGESTATION=146,149,152\n"
                           "BrdRem1Days=31\n")
                .arg(n, 5, 10, QChar(u'0'))
                .arg(n)
                .toUtf8();
  return text;
}

// Makes the data files and the farm once per process, on the first call. Both benchmarks share the
// result, and a failure is remembered too: later calls return false without trying again.
bool Prepare() {
  static const bool prepared = [] {
    const QString app = QDir::homePath() + QStringLiteral("/Acrefield Manager/");
    g_other = app + QStringLiteral("Other/");
    QDir().mkpath(g_other);
    QDir().mkpath(app + QStringLiteral("Databases"));
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, Utf16Chars(app));
    if (!WriteDataFile("SPECIE", SpeciesFile()) || !WriteDataFile("BREED", BreedFile())) return false;
    g_farm = app + QStringLiteral("Databases/Bench.db");
    DbHandle db = 0;
    // Each step runs only if the one before returned 1, so a farm that could not be created is
    // never opened.
    bool ok = fnODBCGetHandle(&db, 0) == 1 &&
              fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, Utf16Chars(g_farm)) == 1 &&
              fnODBCOpenDatabase(db, kDatabaseSqlite, Utf16Chars(g_farm), 0, u"bench", __LINE__) == 1;
    if (ok) {
      // Loaded before NewRecordId below asks for the key of the new species.
      LoadKeyCounters(db);
      auto goat = std::make_unique<SpecieRecord>();
      CopyToBuffer(QStringLiteral("Goat"), goat->NAME, 51);
      goat->GESTATION = 145150155;
      goat->BRDREM1D = 30;
      goat->AFID_SPE = NewRecordId(db, kTableSpecies, 1);
      goat->MODIFIED = kNewRow;
      GetNowTimestamp(goat->TIMESTAMP);
      ok = WriteSpecie(db, *goat, false) == 1;
      fnODBCCloseDatabase(db, u"bench", __LINE__);
    }
    // Outside the block above, so the handle is also released when creating or opening the farm
    // failed.
    if (db) fnODBCReleaseHandle(db);
    return ok;
  }();
  return prepared;
}

// The list is built anew inside the timed loop, so every pass merges into an empty list, and
// setting the list up is part of the measured time.
void MergeSpecies(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the bench farm could not be made");
  for (auto _ : state) {
    RecordListModel list;
    list.setCheckable(true);
    list.setTextFunction(
        [](const void* record, int column) { return WizardSpecieText(*static_cast<const WizardSpecie*>(record), column); });
    list.setColumns(QStringList(24, QStringLiteral("Column")), {});
    MergePredefinedSpecies(&list, PredefinedDataFile{QString::fromUtf16(kSpecieData)});
    // 20,000 - 200 = 19,800 rows: a section with a repeated name must not add a row of its own.
    if (list.count() != kSpeciesSections - kSpeciesSections / 100) state.SkipWithError("sections were lost");
  }
  state.counters["sections"] = kSpeciesSections;
}
// Three passes, measured by the wall clock so that time spent waiting for the file counts as well.
BENCHMARK(MergeSpecies)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ApplyBreeds(benchmark::State& state) {
  if (!Prepare()) return state.SkipWithError("the bench farm could not be made");
  DbHandle db = 0;
  fnODBCGetHandle(&db, 0);
  fnODBCOpenDatabase(db, kDatabaseSqlite, Utf16Chars(g_farm), 0, u"bench", __LINE__);
  LoadKeyCounters(db);
  auto goat = std::make_unique<SpecieRecord>();
  // Fetches the row as stored, with the key Prepare gave it, for use in every pass.
  FindSpecieByName(db, u"Goat", goat.get());
  for (auto _ : state) {
    state.PauseTiming();
    // Without this, the second pass would find the breeds of the first already there and measure
    // something else. The timer is paused, so the delete is not counted.
    DeleteRows(db, kTableBreeds, Conditions{});
    SpecieRows rows(1);
    rows[0].record.row = *goat;
    rows[0].record.row.MODIFIED = 0;
    rows[0].ticked = true;
    WizardApplyParams params;
    params.database = db;
    state.ResumeTiming();
    ApplySpeciesSelection(rows, params);
    // SkipWithError does not leave the function, so the count and the closing of the database
    // below still run.
    if (!params.continueFlag) state.SkipWithError("the apply failed");
  }
  int32_t breeds = 0;
  CountRows(db, kTableBreeds, Conditions{}, &breeds);
  // Each pass starts by emptying the table, so 2,000 rows are expected after three passes, not
  // 6,000.
  if (breeds != kBreedSections) state.SkipWithError("breeds were lost");
  state.counters["breeds"] = breeds;
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
}
BENCHMARK(ApplyBreeds)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
