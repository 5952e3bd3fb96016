// Bringing the breeding reminders of a farm of 2,000 breedings up to date: every
// breeding has one confirmed result (of 200 dams of one species with a gestation and
// five reminder lead times), so each result keeps six reminders. Measured: writing them
// all the first time (UpdateBreedingReminders over every result, in one transaction as
// the upgrade does), and the refresh after the species changed
// (RefreshBreedingReminders, which reads every result with its dam and rewrites the
// reminders that moved).
#include "db/BreedingReminderRefresh.h"
#include "db/BreedingResults.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/QueryIo.h"
#include "db/RecordReminders.h"
#include "db/RowAccess.h"
#include "db/Schema.h"

#include <QDate>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBreedings = 2000;
constexpr int kDams = 200;

DbHandle g_db = 0;
RecordId g_species = 0;
std::vector<RecordId> g_results;

template <class Record>
RecordId Store(Record& record, int tableId, int (*write)(DbHandle, Record&, bool)) {
  const RecordId key = NewRecordId(g_db, tableId, 0);
  *reinterpret_cast<int32_t*>(&record) = key;
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(g_db, record, false) == 1 ? key : 0;
}

template <size_t N>
void SetText(char16_t (&field)[N], const std::u16string& text) {
  const size_t n = std::min(text.size(), N - 1);
  std::copy_n(text.data(), n, field);
  field[n] = 0;
}

std::u16string StoredDay(QDate date) {
  return u"a" + date.toString(u"yyyyMMdd").toStdU16String();
}

bool MakeFarm(const std::u16string& path) {
  bool ok = fnODBCGetHandle(&g_db, 0) == 1 && fnODBCCreateDatabase(g_db, kDatabaseSqlite, TableList, path.c_str()) == 1 &&
            fnODBCOpenDatabase(g_db, kDatabaseSqlite, path.c_str(), 0, u"bench", __LINE__) == 1;
  if (!ok) return false;
  LoadKeyCounters(g_db);
  DbTransaction transaction(g_db);
  auto species = std::make_unique<SpecieRecord>();
  SetText(species->NAME, u"Cattle");
  species->GESTATION = 280283290;
  species->BRDREM1D = 60;
  species->BRDREM2D = 30;
  species->BRDREM3D = 14;
  species->BRDREM4D = 7;
  species->BRDREM5D = 1;
  SetText(species->BRDREM1L, u"Dry off");
  SetText(species->BRDREM2L, u"Vaccinate");
  SetText(species->BRDREM3L, u"Move to calving pen");
  SetText(species->BRDREM4L, u"Check udder");
  SetText(species->BRDREM5L, u"Watch");
  g_species = Store(*species, kTableSpecies, WriteSpecie);
  ok = g_species != 0;
  std::vector<RecordId> dams;
  auto animal = std::make_unique<AnimalRecord>();
  for (int i = 0; ok && i < kDams + 1; ++i) {
    *animal = AnimalRecord{};
    animal->AFID_SPE = g_species;
    animal->GENDER = int16_t(i == 0 ? 0 : 1);
    animal->FLAGS = 2;
    SetText(animal->NAME, u"Cow " + QString::number(i).toStdU16String());
    const RecordId key = Store(*animal, kTableAnimals, WriteAnimal);
    ok = key != 0;
    dams.push_back(key);
  }
  auto breeding = std::make_unique<BreedingRecord>();
  auto result = std::make_unique<BreedingXrefRecord>();
  const QDate first(2024, 1, 1);
  for (int i = 0; ok && i < kBreedings; ++i) {
    *breeding = BreedingRecord{};
    breeding->AFID_SIRE = dams[0];
    breeding->TYPE = 3;
    SetText(breeding->DATE, StoredDay(first.addDays(i % 700)));
    SetText(breeding->RMVDATE, StoredDay(first.addDays(i % 700 + 3)));
    const RecordId breedingKey = Store(*breeding, kTableBreeding, WriteBreeding);
    *result = BreedingXrefRecord{};
    result->AFID_BRD = breedingKey;
    result->AFID_ANI = dams[1 + i % kDams];
    result->TYPE = 1;
    const RecordId resultKey = Store(*result, kTableBreedingXref, WriteBreedingXref);
    ok = breedingKey != 0 && resultKey != 0;
    g_results.push_back(resultKey);
  }
  return ok && transaction.Commit() == 1;
}

// Every result's reminders written anew after the old ones were removed.
void UpdateAllResults(benchmark::State& state) {
  auto result = std::make_unique<BreedingXrefRecord>();
  auto breeding = std::make_unique<BreedingRecord>();
  auto dam = std::make_unique<BreedingResultDam>();
  for (auto _ : state) {
    state.PauseTiming();
    DeleteRows(g_db, kTableReminders, Conditions{});
    state.ResumeTiming();
    DbTransaction transaction(g_db);
    for (RecordId key : g_results) {
      ReadRecordInto(g_db, key, *result, ReadBreedingXref);
      ReadRecordInto(g_db, result->AFID_BRD, *breeding, ReadBreeding);
      ReadRecordInto(g_db, result->AFID_ANI, dam->dam, ReadAnimal);
      ReadRecordInto(g_db, dam->dam.AFID_SPE, dam->species, ReadSpecie);
      if (!UpdateBreedingReminders(g_db, *result, *dam, *breeding, 1)) state.SkipWithError("a reminder write failed");
    }
    transaction.Commit();
  }
  state.counters["results"] = double(g_results.size());
}
BENCHMARK(UpdateAllResults)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The refresh after the species' first lead time changed: every reminder 1 moves.
void RefreshAfterSpeciesChange(benchmark::State& state) {
  int lead = 60;
  for (auto _ : state) {
    state.PauseTiming();
    lead = lead == 60 ? 61 : 60;
    auto species = std::make_unique<SpecieRecord>();
    ReadRecordInto(g_db, g_species, *species, ReadSpecie);
    species->BRDREM1D = int16_t(lead);
    species->MODIFIED = 0x0FFFFFFF | kChangedTimestamp;  // every column
    WriteSpecie(g_db, *species, false);
    state.ResumeTiming();
    DbTransaction transaction(g_db);
    if (!RefreshBreedingReminders(nullptr, g_db, 0, g_species, 0)) state.SkipWithError("the refresh failed");
    transaction.Commit();
  }
}
BENCHMARK(RefreshAfterSpeciesChange)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/acre-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  ::setenv("HOME", folder, 1);
  const std::u16string path = QString::fromLocal8Bit(folder).toStdU16String() + u"/Bench.db";
  int status = 0;
  if (MakeFarm(path)) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  } else {
    std::fprintf(stderr, "the bench farm could not be made\n");
    status = 1;
  }
  fnODBCCloseDatabase(g_db, u"bench", __LINE__);
  fnODBCReleaseHandle(g_db);
  std::filesystem::remove_all(folder);
  return status;
}
