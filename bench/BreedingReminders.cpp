// Bringing the breeding reminders of a farm up to date. The farm: 10,000 confirmed
// pregnancies of 1,000 dams of one species with a gestation and five reminder lead times
// (every other dam of a breed of it with a lead time of its own), beside 1,000 of 100 dams
// of another species; every pregnancy keeps six reminders. Measured against floors that
// do the same work with SQLite called directly on a copy of the farm, each round running
// both (the first alternating), the ratio reported as median, min and max:
// - every result's reminders written anew (UpdateBreedingReminders over every result, in
//   one transaction as the upgrade does). Floor: per result one read of it with its
//   breeding, dam and species, then per reminder a look for the one it replaces and its
//   insert;
// - the species editor's save of a new gestation (every reminder of the species'
//   pregnancies moves) and of a reminder's new lead time (one reminder of each moves),
//   and the breed editor's save of a reminder's new lead time (one reminder of each
//   pregnancy of the breed's dams moves): SaveSpecie and SaveBreed, which bring the
//   reminders in line in the save's own transaction. Floor: in one transaction the row's
//   update, one read of the pregnancies with their dams' values, and per pregnancy a read
//   of its reminders and an update of each one that moved.
// Then the species save of a new gestation as the farm grows: 1,000, 10,000 and 100,000
// pregnancies, each in a process of its own, with its growth per tenfold farm (about
// tenfold when the work of a pregnancy does not grow with the farm) and its peak size.
#include "core/breeding/BreedingDates.h"
#include "core/dates/StoredDate.h"
#include "db/breeding/BreedingResults.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbTransaction.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/reference/SpeciesRules.h"
#include "db/reference/SpeciesWrites.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include <QDate>
#include <QDateTime>

#include "BenchFarm.h"
#include "FarmSizeRuns.h"
#include "PairedRounds.h"
#include "RunFarm.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kChildFlag[] = "--save-child";
constexpr int kPairedPregnancies = 10000;
constexpr int kRounds = 15;
constexpr int kDueDateKind = 0x40;

// The set-up reads must succeed: a bench over half-read records measures nothing.
void MustRead(int read) {
  if (!read) {
    std::fputs("a record of the bench farm could not be read\n", stderr);
    std::abort();
  }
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

QString FarmPath(int pregnancies) {
  return QString::fromStdString(BenchFolder()) + QStringLiteral("/Pregnancies%1.db").arg(pregnancies);
}

// Every result's reminders written through the program's writers, in one transaction.
bool WriteEveryReminder(DbHandle db, const std::vector<RecordId>& results) {
  auto result = std::make_unique<BreedingXrefRecord>();
  auto breeding = std::make_unique<BreedingRecord>();
  auto dam = std::make_unique<BreedingResultDam>();
  DbTransaction transaction(db);
  for (RecordId key : results) {
    MustRead(ReadRecordInto(db, key, *result, ReadBreedingXref));
    MustRead(ReadRecordInto(db, result->AFID_BRD, *breeding, ReadBreeding));
    MustRead(ReadBreedingAnimal(db, result->AFID_ANI, dam->dam));
    MustRead(ReadRecordInto(db, dam->dam.AFID_SPE, dam->species, ReadSpecie));
    MustRead(ReadRecordInto(db, dam->dam.AFID_BRE, dam->breed, ReadBreed));
    if (!UpdateBreedingReminders(db, *result, *dam, *breeding, 1)) return false;
  }
  return transaction.Commit() == 1;
}

// The farm of `pregnancies` pregnancies of cattle and a tenth as many of goats, with
// their reminders; the keys of every result into *results.
bool MakeFarm(DbHandle db, int pregnancies, std::vector<RecordId>* results) {
  bool ok = true;
  {
    DbTransaction transaction(db);
    auto cattle = std::make_unique<SpecieRecord>();
    SetText(cattle->NAME, u"Cattle");
    cattle->GESTATION = 280283290;
    cattle->BRDREM1D = 60;
    cattle->BRDREM2D = 30;
    cattle->BRDREM3D = 14;
    cattle->BRDREM4D = 7;
    cattle->BRDREM5D = 1;
    SetText(cattle->BRDREM1L, u"Dry off");
    SetText(cattle->BRDREM2L, u"Vaccinate");
    SetText(cattle->BRDREM3L, u"Move to calving pen");
    SetText(cattle->BRDREM4L, u"Check udder");
    SetText(cattle->BRDREM5L, u"Watch");
    auto goat = std::make_unique<SpecieRecord>();
    SetText(goat->NAME, u"Goat");
    goat->GESTATION = 145150155;
    goat->BRDREM1D = 30;
    SetText(goat->BRDREM1L, u"Vaccinate");
    ok = StoreNewBenchRow(db, kTableSpecies, *cattle, &WriteSpecie) &&
         StoreNewBenchRow(db, kTableSpecies, *goat, &WriteSpecie);
    auto angus = std::make_unique<BreedRecord>();
    angus->AFID_SPE = cattle->AFID_SPE;
    SetText(angus->NAME, u"Angus");
    angus->BRDREM1D = 50;
    ok = ok && StoreNewBenchRow(db, kTableBreeds, *angus, &WriteBreed);

    auto animal = std::make_unique<AnimalRecord>();
    const auto addAnimal = [&](RecordId species, RecordId breed, int16_t gender, int number) {
      *animal = AnimalRecord{};
      animal->AFID_SPE = species;
      animal->AFID_BRE = breed;
      animal->GENDER = gender;
      animal->FLAGS = 2;
      SetText(animal->NAME, u"Animal " + QString::number(number).toStdU16String());
      ok = ok && StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
      return animal->AFID_ANI;
    };
    const RecordId sire = addAnimal(cattle->AFID_SPE, 0, 0, 0);
    std::vector<RecordId> cows, does;
    for (int i = 0; ok && i < std::max(1, pregnancies / 10); ++i)
      cows.push_back(addAnimal(cattle->AFID_SPE, i % 2 ? angus->AFID_BRE : 0, 1, i + 1));
    for (int i = 0; ok && i < std::max(1, pregnancies / 100); ++i) does.push_back(addAnimal(goat->AFID_SPE, 0, 1, -i));

    auto breeding = std::make_unique<BreedingRecord>();
    auto result = std::make_unique<BreedingXrefRecord>();
    const QDate first(2024, 1, 1);
    const auto addPregnancy = [&](RecordId dam, int i) {
      *breeding = BreedingRecord{};
      breeding->AFID_SIRE = sire;
      breeding->TYPE = 3;
      SetText(breeding->DATE, StoredDay(first.addDays(i % 700)));
      SetText(breeding->RMVDATE, StoredDay(first.addDays(i % 700 + 3)));
      ok = ok && StoreNewBenchRow(db, kTableBreeding, *breeding, &WriteBreeding);
      *result = BreedingXrefRecord{};
      result->AFID_BRD = breeding->AFID_BRD;
      result->AFID_ANI = dam;
      result->TYPE = 1;
      ok = ok && StoreNewBenchRow(db, kTableBreedingXref, *result, &WriteBreedingXref);
      results->push_back(result->AFID_BRX);
    };
    for (int i = 0; ok && i < pregnancies; ++i) {
      addPregnancy(cows[size_t(i) % cows.size()], i);
      if (i % 10 == 0) addPregnancy(does[size_t(i / 10) % does.size()], i);
    }
    ok = ok && transaction.Commit() == 1;
  }
  return ok && WriteEveryReminder(db, *results);
}

// Makes the farm file of `pregnancies` once; the keys of its results into *results.
bool MakeFarmFile(int pregnancies, std::vector<RecordId>* results) {
  const QString path = FarmPath(pregnancies);
  if (std::filesystem::exists(path.toStdString())) std::filesystem::remove(path.toStdString());
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  const bool ok = MakeFarm(db, pregnancies, results);
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  if (!ok) std::filesystem::remove(path.toStdString());
  return ok;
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
    existing_ = Prepare("SELECT AFID_REM, DATE FROM dbReminder WHERE AFID_XXX = ? AND TARGET = 4 AND FLAGS = ?");
    insert_ = Prepare(
        "INSERT INTO dbReminder (AFID_REM, MODIFIED, AFID_XXX, TARGET, FLAGS, TASK, DATE, TIME, REMINDER, RESULT,"
        " TIMESTAMP) VALUES (?, 0, ?, 4, ?, ?, ?, 0, 1, '', ?)");
    const char* pregnancies =
        "SELECT x.AFID_BRX, b.DATE, b.RMVDATE, x.CONCPTNDATE, a.GESTATION, IFNULL(r.GESTATION, 0), s.GESTATION,"
        " s.BRDREM1D, s.BRDREM2D, s.BRDREM3D, s.BRDREM4D, s.BRDREM5D, IFNULL(r.BRDREM1D, 0), IFNULL(r.BRDREM2D, 0),"
        " IFNULL(r.BRDREM3D, 0), IFNULL(r.BRDREM4D, 0), IFNULL(r.BRDREM5D, 0), s.BRDREM1L, s.BRDREM2L, s.BRDREM3L,"
        " s.BRDREM4L, s.BRDREM5L FROM dbAnimals a JOIN dbBreedingXref x ON x.AFID_ANI = a.AFID_ANI JOIN dbBreeding b"
        " ON b.AFID_BRD = x.AFID_BRD JOIN dbSpecies s ON s.AFID_SPE = a.AFID_SPE LEFT JOIN dbBreeds r ON"
        " r.AFID_BRE = a.AFID_BRE WHERE x.TYPE = 1 AND a.";
    ofSpecies_ = Prepare((std::string(pregnancies) + "AFID_SPE = ?").c_str());
    ofBreed_ = Prepare((std::string(pregnancies) + "AFID_BRE = ?").c_str());
    reminders_ = Prepare("SELECT AFID_REM, MODIFIED, FLAGS, DATE, TIME, TASK FROM dbReminder WHERE AFID_XXX = ? AND"
                         " TARGET = 4");
    update_ = Prepare("UPDATE dbReminder SET MODIFIED = ?, DATE = ?, TIME = 0, TIMESTAMP = ? WHERE AFID_REM = ?");
  }
  ~RawFarm() {
    for (sqlite3_stmt* s : {result_, existing_, insert_, ofSpecies_, ofBreed_, reminders_, update_})
      sqlite3_finalize(s);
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
        const int flag = kind < 5 ? 1 << kind : kDueDateKind;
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

  // The save of `column` of the species or breed `key` (`rowTable` names its table) with
  // the reminders of its dams' pregnancies brought in line, in one transaction.
  void SaveAndRefresh(const char* rowTable, const char* keyColumn, RecordId key, const char* column, int value,
                      int32_t changeBit) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const std::u16string stamp = Stamp();
    sqlite3_stmt* row = Prepare((std::string("UPDATE ") + rowTable + " SET " + column +
                                 " = ?, MODIFIED = MODIFIED | ?, TIMESTAMP = ? WHERE " + keyColumn + " = ?")
                                    .c_str());
    sqlite3_bind_int(row, 1, value);
    sqlite3_bind_int(row, 2, changeBit | kChangedTimestamp);
    sqlite3_bind_text16(row, 3, stamp.c_str(), int(stamp.size() * 2), SQLITE_TRANSIENT);
    sqlite3_bind_int64(row, 4, key);
    if (sqlite3_step(row) != SQLITE_DONE) std::abort();
    sqlite3_finalize(row);

    sqlite3_stmt* every = std::string(rowTable) == "dbSpecies" ? ofSpecies_ : ofBreed_;
    sqlite3_bind_int64(every, 1, key);
    while (sqlite3_step(every) == SQLITE_ROW) {
      const std::u16string bred = Text16(every, 1), removed = Text16(every, 2), conceived = Text16(every, 3);
      const int32_t own = sqlite3_column_int(every, 4), ofBreed = sqlite3_column_int(every, 5),
                    ofSpecies = sqlite3_column_int(every, 6);
      const int32_t gestation = ofSpecies == 0 ? 0 : own != 0 ? own : ofBreed != 0 ? ofBreed : ofSpecies;
      const auto due = [&](int16_t daysBack) {
        char16_t date[kStoredDateCapacity] = {};
        DueDateLessDays(bred.c_str(), removed.c_str(), conceived.c_str(), gestation, daysBack, 1, date,
                        kStoredDateCapacity);
        return std::u16string(date);
      };
      std::u16string expected[7];
      expected[6] = due(0);
      for (int n = 0; n < 5; ++n) {
        const int speciesDays = sqlite3_column_int(every, 7 + n), breedDays = sqlite3_column_int(every, 12 + n);
        const int lead = breedDays != 0 ? breedDays : speciesDays;
        if (speciesDays != 0 && lead != -1) expected[n] = due(int16_t(lead));
      }
      sqlite3_bind_int64(reminders_, 1, sqlite3_column_int64(every, 0));
      while (sqlite3_step(reminders_) == SQLITE_ROW) {
        const int flags = sqlite3_column_int(reminders_, 2);
        int kind = -1;
        for (int n = 0; n < 7; ++n)
          if (flags & (1 << n)) kind = n;
        if (kind < 0 || kind == 5 || expected[kind].empty() || Text16(reminders_, 3) == expected[kind]) continue;
        sqlite3_bind_int(update_, 1, sqlite3_column_int(reminders_, 1) | 0x10 | kChangedTimestamp);
        sqlite3_bind_text16(update_, 2, expected[kind].c_str(), int(expected[kind].size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(update_, 3, stamp.c_str(), int(stamp.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update_, 4, sqlite3_column_int64(reminders_, 0));
        if (sqlite3_step(update_) != SQLITE_DONE) std::abort();
        sqlite3_reset(update_);
        ++written_;
      }
      sqlite3_reset(reminders_);
    }
    sqlite3_reset(every);
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }

  // Reminders the saves rewrote so far.
  int64_t written() const { return written_; }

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
  sqlite3_stmt* existing_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* ofSpecies_ = nullptr;
  sqlite3_stmt* ofBreed_ = nullptr;
  sqlite3_stmt* reminders_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  int64_t nextKey_ = 1000000;
  int64_t written_ = 0;
};

// ---- The farm of the paired rounds ----

struct PairedFarm {
  DbHandle db = 0;
  std::vector<RecordId> results;
  RecordId cattle = 0;
  RecordId angus = 0;
  std::string updateFloor;  // the floor's copy for the rewrite of every reminder
  std::string saveFloor;    // and for the saves
};

PairedFarm& Paired() {
  static PairedFarm farm;
  return farm;
}

// Opens a copy of the farm of 10,000 pregnancies (made on first use), as the program
// opens a farm, and the floors' copies of it; false when that failed.
bool OpenPairedFarm() {
  PairedFarm& farm = Paired();
  if (farm.db) return true;
  std::vector<RecordId> results;
  if (!MakeFarmFile(kPairedPregnancies, &results)) return false;
  const std::string folder = BenchFolder();
  const DbHandle db = OpenRunCopy(FarmPath(kPairedPregnancies), QString::fromStdString(folder + "/Paired.db"));
  if (!db) return false;
  auto species = std::make_unique<SpecieRecord>();
  auto breed = std::make_unique<BreedRecord>();
  if (!FindSpecieByName(db, u"Cattle", species.get()) || !FindBreedByName(db, species->AFID_SPE, u"Angus", breed.get()))
    return false;
  farm.db = db;
  farm.results = std::move(results);
  farm.cattle = species->AFID_SPE;
  farm.angus = breed->AFID_BRE;
  farm.updateFloor = folder + "/UpdateFloor.db";
  farm.saveFloor = folder + "/SaveFloor.db";
  for (const std::string& copy : {farm.updateFloor, farm.saveFloor})
    std::filesystem::copy_file(folder + "/Paired.db", copy, std::filesystem::copy_options::overwrite_existing);
  return true;
}

void ClosePairedFarm() {
  PairedFarm& farm = Paired();
  if (!farm.db) return;
  fnODBCCloseDatabase(farm.db, u"bench", __LINE__);
  fnODBCReleaseHandle(farm.db);
  farm.db = 0;
}

void ReportRounds(benchmark::State& state, const char* name, const PairedRounds& rounds) {
  state.counters["results"] = double(Paired().results.size());
  state.counters["ratio"] = Median(rounds.ratio);
  if (rounds.ratio.size() != size_t(kRounds)) state.SkipWithError("a round failed");
  PrintPairedRounds(name, rounds);
}

// Every result's reminders written anew after the old ones were removed.
void UpdateAllResults(benchmark::State& state) {
  if (!OpenPairedFarm()) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  const PairedFarm& farm = Paired();
  RawFarm raw(farm.updateFloor);
  PairedRounds rounds;
  bool failed = false;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          DeleteRows(farm.db, kTableReminders, Conditions{});
          return TimeOf([&] { failed = !WriteEveryReminder(farm.db, farm.results) || failed; });
        },
        [&] {
          raw.DeleteReminders();
          return TimeOf([&] { raw.UpdateAll(farm.results); });
        });
    state.SetIterationTime(Median(rounds.subject));
  }
  if (failed) state.SkipWithError("a reminder write failed");
  ReportRounds(state, "update every result's reminders", rounds);
}
BENCHMARK(UpdateAllResults)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// One editor save per round, set against its floor: `subject` saves with the value of the
// round and answers the seconds it took (negative: it failed), `floor` does the same work
// in SQL.
void RunSaveRounds(benchmark::State& state, const char* name, const std::function<double(int round)>& subject,
                   const std::function<void(RawFarm& raw, int round)>& floor) {
  if (!OpenPairedFarm()) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  RawFarm raw(Paired().saveFloor);
  int subjectRound = 0, floorRound = 0;
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds, [&] { return subject(++subjectRound); },
        [&] { return TimeOf([&] { floor(raw, ++floorRound); }); });
    state.SetIterationTime(Median(rounds.subject));
  }
  state.counters["rewritten"] = double(raw.written()) / double(std::max<size_t>(rounds.floor.size(), 1));
  ReportRounds(state, name, rounds);
}

// The species editor's save of the cattle with `change` made for the round, timed; -1
// when it failed or changed nothing the reminders follow.
double TimedSpecieSave(DbHandle db, RecordId species, int round, void (*change)(SpecieRecord&, int round)) {
  auto stored = std::make_unique<SpecieRecord>();
  if (!ReadRecordInto(db, species, *stored, ReadSpecie)) return -1;
  auto edited = std::make_unique<SpecieRecord>(*stored);
  change(*edited, round);
  int32_t changes = 0;
  DbResult saved;
  const double seconds = TimeOf([&] { saved = SaveSpecie(db, *stored, *edited, &changes); });
  return saved && (changes & kSpecieReminderBits) ? seconds : -1;
}

void NewGestation(SpecieRecord& species, int round) { species.GESTATION = round % 2 ? 281283290 : 280283290; }
void NewFirstLeadTime(SpecieRecord& species, int round) { species.BRDREM1D = int16_t(round % 2 ? 61 : 60); }

void SaveSpecieGestation(benchmark::State& state) {
  RunSaveRounds(
      state, "species save of a new gestation",
      [](int round) { return TimedSpecieSave(Paired().db, Paired().cattle, round, &NewGestation); },
      [](RawFarm& raw, int round) {
        raw.SaveAndRefresh("dbSpecies", "AFID_SPE", Paired().cattle, "GESTATION", round % 2 ? 281283290 : 280283290,
                           kSpecieGestationBit);
      });
}
BENCHMARK(SaveSpecieGestation)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void SaveSpecieLeadTime(benchmark::State& state) {
  RunSaveRounds(
      state, "species save of a reminder's new lead time",
      [](int round) { return TimedSpecieSave(Paired().db, Paired().cattle, round, &NewFirstLeadTime); },
      [](RawFarm& raw, int round) {
        raw.SaveAndRefresh("dbSpecies", "AFID_SPE", Paired().cattle, "BRDREM1D", round % 2 ? 61 : 60,
                           kSpecieReminderDayBits[0]);
      });
}
BENCHMARK(SaveSpecieLeadTime)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void SaveBreedLeadTime(benchmark::State& state) {
  RunSaveRounds(
      state, "breed save of a reminder's new lead time",
      [](int round) {
        const PairedFarm& farm = Paired();
        auto stored = std::make_unique<BreedRecord>();
        if (!ReadRecordInto(farm.db, farm.angus, *stored, ReadBreed)) return -1.0;
        auto edited = std::make_unique<BreedRecord>(*stored);
        edited->BRDREM1D = int16_t(round % 2 ? 51 : 50);
        int32_t changes = 0;
        DbResult saved;
        const double seconds = TimeOf([&] { saved = SaveBreed(farm.db, *stored, *edited, &changes); });
        return saved && (changes & kBreedReminderBits) ? seconds : -1.0;
      },
      [](RawFarm& raw, int round) {
        raw.SaveAndRefresh("dbBreeds", "AFID_BRE", Paired().angus, "BRDREM1D", round % 2 ? 51 : 50,
                           kBreedReminderDayBits[0]);
      });
}
BENCHMARK(SaveBreedLeadTime)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- The species save as the farm grows ----

// The child's run over a copy of the farm of `pregnancies`: prints the seconds of the
// species save of a new gestation.
int SaveChild(int pregnancies) {
  const DbHandle db = OpenRunCopy(FarmPath(pregnancies), QString::fromStdString(BenchFolder()) + QStringLiteral("/Run.db"));
  if (!db) return 2;
  auto species = std::make_unique<SpecieRecord>();
  if (!FindSpecieByName(db, u"Cattle", species.get()) || species->AFID_SPE == 0) return 2;
  const double seconds = TimedSpecieSave(db, species->AFID_SPE, 1, &NewGestation);
  if (seconds < 0) return 3;
  std::printf("pregnancies %d\nsave %.6f\n", pregnancies, seconds);
  ReportOwnPeak("peak");
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
  return 0;
}

void SpecieSaveAsFarmGrows(benchmark::State& state) {
  const int pregnancies = int(state.range(0));
  std::vector<RecordId> results;
  if (!std::filesystem::exists(FarmPath(pregnancies).toStdString()) && !MakeFarmFile(pregnancies, &results)) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  RunFarmSizeChild(state, kChildFlag, pregnancies, {"pregnancies"}, {"save"});
}
BENCHMARK(SpecieSaveAsFarmGrows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const int status = FarmSizeBenchMain(argc, argv, kChildFlag, &SaveChild);
  ClosePairedFarm();
  return status;
}
