// Bringing the breeding reminders of a farm of 2,000 breedings up to date: every
// breeding has one confirmed result (of 200 dams of one species with a gestation and
// five reminder lead times), so each result keeps six reminders. Measured: writing them
// all the first time (UpdateBreedingReminders over every result, in one transaction as
// the upgrade does), and the refresh after the species changed
// (RefreshBreedingReminders, which reads every result with its dam and rewrites the
// reminders that moved).
//
// Floor: raw SQLite doing the same work on a copy of the farm, in one transaction: per
// result one read of the result with its breeding, dam and species, then per reminder a
// look for the one it replaces and its insert (the update: one read of every result with
// its dam's species and an update of each moved reminder). Each round runs both, the
// first alternating; the ratio is reported as median, min and max.
#include "db/breeding/BreedingReminderRefresh.h"
#include "db/breeding/BreedingResults.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <QDate>
#include <QDateTime>

#include "PairedRounds.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The set-up reads must succeed: a bench over half-read records measures nothing.
void MustRead(int read) {
  if (!read) {
    std::fputs("a record of the bench farm could not be read\n", stderr);
    std::abort();
  }
}

constexpr int kBreedings = 2000;
constexpr int kDams = 200;
constexpr int kRounds = 15;

DbHandle g_db = 0;
RecordId g_species = 0;
std::vector<RecordId> g_results;

template <class Record>
RecordId Store(Record& record, int tableId, int (*write)(DbHandle, Record&, bool)) {
  const RecordId key = NewRecordId(g_db, tableId, 0);
  SetRecordKey(FarmTable(tableId), record, key);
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

// ---- The floor: the same reads and writes in SQL, on a copy of the farm ----

class RawFarm {
 public:
  explicit RawFarm(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) std::abort();
    sqlite3_busy_timeout(db_, 5000);
    result_ = Prepare(
        "SELECT x.AFID_BRX, x.TYPE, b.DATE, b.RMVDATE, x.CONCPTNDATE, s.GESTATION, s.BRDREM1D, s.BRDREM2D,"
        " s.BRDREM3D, s.BRDREM4D, s.BRDREM5D, s.BRDREM1L, s.BRDREM2L, s.BRDREM3L, s.BRDREM4L, s.BRDREM5L"
        " FROM dbBreedingXref x JOIN dbBreeding b ON b.AFID_BRD = x.AFID_BRD JOIN dbAnimals a ON"
        " a.AFID_ANI = x.AFID_ANI JOIN dbSpecies s ON s.AFID_SPE = a.AFID_SPE WHERE x.AFID_BRX = ?");
    every_ = Prepare(
        "SELECT x.AFID_BRX, b.DATE, s.GESTATION, s.BRDREM1D FROM dbBreedingXref x JOIN dbBreeding b ON"
        " b.AFID_BRD = x.AFID_BRD JOIN dbAnimals a ON a.AFID_ANI = x.AFID_ANI JOIN dbSpecies s ON"
        " s.AFID_SPE = a.AFID_SPE WHERE s.AFID_SPE = ?");
    existing_ = Prepare("SELECT AFID_REM, DATE FROM dbReminder WHERE AFID_XXX = ? AND TARGET = 4 AND FLAGS = ?");
    insert_ = Prepare(
        "INSERT INTO dbReminder (AFID_REM, MODIFIED, AFID_XXX, TARGET, FLAGS, TASK, DATE, TIME, REMINDER, RESULT,"
        " TIMESTAMP) VALUES (?, 0, ?, 4, ?, ?, ?, 0, 1, '', ?)");
    update_ = Prepare("UPDATE dbReminder SET DATE = ?, TIMESTAMP = ? WHERE AFID_REM = ?");
  }
  ~RawFarm() {
    for (sqlite3_stmt* s : {result_, every_, existing_, insert_, update_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }

  void DeleteReminders() { sqlite3_exec(db_, "DELETE FROM dbReminder", nullptr, nullptr, nullptr); }

  void UpdateAll(const std::vector<RecordId>& results) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::u16string stamp = Stamp();
    for (RecordId key : results) {
      sqlite3_bind_int64(result_, 1, key);
      if (sqlite3_step(result_) != SQLITE_ROW) std::abort();
      const QDate bred = DateOf(result_, 2);
      const int gestation = sqlite3_column_int(result_, 5) / 1000 % 1000;  // the middle of the three
      for (int kind = 0; kind < 6; ++kind) {
        const int flag = kind < 5 ? 1 << kind : 0x40;
        const int lead = kind < 5 ? sqlite3_column_int(result_, 6 + kind) : 0;
        const std::u16string task = kind < 5 ? Text16(result_, 11 + kind) : u"Due";
        sqlite3_bind_int64(existing_, 1, key);
        sqlite3_bind_int(existing_, 2, flag);
        while (sqlite3_step(existing_) == SQLITE_ROW) {
        }
        sqlite3_reset(existing_);
        const std::u16string due = StoredDay(bred.addDays(gestation - lead));
        sqlite3_bind_int64(insert_, 1, ++nextKey_);
        sqlite3_bind_int64(insert_, 2, key);
        sqlite3_bind_int(insert_, 3, flag);
        sqlite3_bind_text16(insert_, 4, task.c_str(), int(task.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(insert_, 5, due.c_str(), int(due.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(insert_, 6, stamp.c_str(), int(stamp.size() * 2), SQLITE_TRANSIENT);
        if (sqlite3_step(insert_) != SQLITE_DONE) std::abort();
        sqlite3_reset(insert_);
      }
      sqlite3_reset(result_);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

  void RefreshFirstReminders(RecordId species, int lead) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::u16string stamp = Stamp();
    sqlite3_bind_int64(every_, 1, species);
    while (sqlite3_step(every_) == SQLITE_ROW) {
      const QDate bred = DateOf(every_, 1);
      const int gestation = sqlite3_column_int(every_, 2) / 1000 % 1000;
      const std::u16string due = StoredDay(bred.addDays(gestation - lead));
      sqlite3_bind_int64(existing_, 1, sqlite3_column_int64(every_, 0));
      sqlite3_bind_int(existing_, 2, 1);
      if (sqlite3_step(existing_) == SQLITE_ROW && Text16(existing_, 1) != due) {
        sqlite3_bind_text16(update_, 1, due.c_str(), int(due.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(update_, 2, stamp.c_str(), int(stamp.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update_, 3, sqlite3_column_int64(existing_, 0));
        if (sqlite3_step(update_) != SQLITE_DONE) std::abort();
        sqlite3_reset(update_);
      }
      sqlite3_reset(existing_);
    }
    sqlite3_reset(every_);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3_stmt* Prepare(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db_));
      std::abort();
    }
    return statement;
  }
  static std::u16string Text16(sqlite3_stmt* statement, int column) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
    return text ? std::u16string(text, size_t(sqlite3_column_bytes16(statement, column) / 2)) : std::u16string();
  }
  static QDate DateOf(sqlite3_stmt* statement, int column) {
    const std::u16string text = Text16(statement, column);
    return QDate::fromString(QString::fromStdU16String(text.size() > 1 ? text.substr(1, 8) : text), u"yyyyMMdd");
  }
  static std::u16string Stamp() {
    return QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss").toStdU16String();
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* result_ = nullptr;
  sqlite3_stmt* every_ = nullptr;
  sqlite3_stmt* existing_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  int64_t nextKey_ = 1000000;
};

std::string g_floorFile;

void ReportRounds(benchmark::State& state, const char* name, const PairedRounds& rounds) {
  state.counters["results"] = double(g_results.size());
  state.counters["ratio"] = Median(rounds.ratio);
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed");
  PrintPairedRounds(name, rounds);
}

// Every result's reminders written anew after the old ones were removed.
void UpdateAllResults(benchmark::State& state) {
  auto result = std::make_unique<BreedingXrefRecord>();
  auto breeding = std::make_unique<BreedingRecord>();
  auto dam = std::make_unique<BreedingResultDam>();
  RawFarm raw(g_floorFile);
  PairedRounds rounds;
  bool failed = false;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          DeleteRows(g_db, kTableReminders, Conditions{});
          return TimeOf([&] {
            DbTransaction transaction(g_db);
            for (RecordId key : g_results) {
              MustRead(ReadRecordInto(g_db, key, *result, ReadBreedingXref));
              MustRead(ReadRecordInto(g_db, result->AFID_BRD, *breeding, ReadBreeding));
              MustRead(ReadBreedingAnimal(g_db, result->AFID_ANI, dam->dam));
              MustRead(ReadRecordInto(g_db, dam->dam.AFID_SPE, dam->species, ReadSpecie));
              if (!UpdateBreedingReminders(g_db, *result, *dam, *breeding, 1)) failed = true;
            }
            transaction.Commit();
          });
        },
        [&] {
          raw.DeleteReminders();
          return TimeOf([&] { raw.UpdateAll(g_results); });
        });
    state.SetIterationTime(Median(rounds.subject));
  }
  if (failed) state.SkipWithError("a reminder write failed");
  ReportRounds(state, "update every result's reminders", rounds);
}
BENCHMARK(UpdateAllResults)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// The refresh after the species' first lead time changed: every reminder 1 moves.
void RefreshAfterSpeciesChange(benchmark::State& state) {
  RawFarm raw(g_floorFile);
  bool failed = false;
  // Both sides start from every result's reminders.
  {
    auto result = std::make_unique<BreedingXrefRecord>();
    auto breeding = std::make_unique<BreedingRecord>();
    auto dam = std::make_unique<BreedingResultDam>();
    DeleteRows(g_db, kTableReminders, Conditions{});
    DbTransaction transaction(g_db);
    for (RecordId key : g_results) {
      MustRead(ReadRecordInto(g_db, key, *result, ReadBreedingXref));
      MustRead(ReadRecordInto(g_db, result->AFID_BRD, *breeding, ReadBreeding));
      MustRead(ReadBreedingAnimal(g_db, result->AFID_ANI, dam->dam));
      MustRead(ReadRecordInto(g_db, dam->dam.AFID_SPE, dam->species, ReadSpecie));
      if (!UpdateBreedingReminders(g_db, *result, *dam, *breeding, 1)) failed = true;
    }
    transaction.Commit();
    raw.DeleteReminders();
    raw.UpdateAll(g_results);
  }
  int lead = 60, rawLead = 60;
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          lead = lead == 60 ? 61 : 60;
          auto species = std::make_unique<SpecieRecord>();
          MustRead(ReadRecordInto(g_db, g_species, *species, ReadSpecie));
          species->BRDREM1D = int16_t(lead);
          species->MODIFIED = 0x0FFFFFFF | kChangedTimestamp;  // every column
          WriteSpecie(g_db, *species, false);
          return TimeOf([&] {
            DbTransaction transaction(g_db);
            if (!RefreshBreedingReminders(g_db, 0, g_species, 0)) failed = true;
            transaction.Commit();
          });
        },
        [&] {
          rawLead = rawLead == 60 ? 61 : 60;
          return TimeOf([&] { raw.RefreshFirstReminders(g_species, rawLead); });
        });
    state.SetIterationTime(Median(rounds.subject));
  }
  if (failed) state.SkipWithError("the refresh failed");
  ReportRounds(state, "refresh after a species change", rounds);
}
BENCHMARK(RefreshAfterSpeciesChange)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  char folder[] = "/tmp/acre-bench-XXXXXX";
  if (!::mkdtemp(folder)) return 1;
  ::setenv("XDG_CONFIG_HOME", folder, 1);
  ::setenv("HOME", folder, 1);
  const std::u16string path = QString::fromLocal8Bit(folder).toStdU16String() + u"/Bench.db";
  int status = 0;
  g_floorFile = std::string(folder) + "/Floor.db";
  if (MakeFarm(path)) {
    std::filesystem::copy_file(QString::fromStdU16String(path).toStdString(), g_floorFile);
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
