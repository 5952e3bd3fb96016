// The reminders list of all reminders of a farm with 10,000 reminders (general ones,
// animal reminders of 500 animals and event reminders of 500 events with two animals
// each; dates over three years, a fifth of them completed): a fill under each filter
// (read, filtered, put in date, time and farm order) until the list has painted its first
// page, and a sort by the Task column. Goal: under 150 ms each.
//
// The reminders program's window with a farm of 100,000 such reminders: a refill under
// the filter All (all 100,000 listed) and under Due, from the request until the list has
// painted its first page (the farms are read on a thread of their own meanwhile). Goal:
// under 1 s. Its floor reads the same rows of the same file with SQLite called directly,
// keeps those the filter takes and sorts them by date, time and farm; the rounds
// alternate which goes first.
//
// Peak memory of the reminders program with those 100,000 reminders, in a process of its
// own: its window opened under All (every reminder listed), then refilled ten times. Goal:
// a peak below 150 MB, the peak after the tenth refill within 5 % of the one after the
// opening. The same with 1,000, 10,000 and 100,000 reminders in farms of 1,000 each (1, 10
// and 100 farms): memory follows the reminders, not the farms, so 100 farms of 1,000 take
// what one farm of 100,000 does (reported per reminder above the farm of 1,000).
#include "core/files/ApplicationFolder.h"
#include "core/dates/Clock.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/options/Options.h"
#include "db/reminders/ReminderList.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/reminders/RemindersList.h"
#include "reminders/ReminderAttention.h"
#include "reminders/RemindersDlg.h"
#include "reminders/RemindersProgram.h"
#include "core/AppMessage.h"

#include "ChildPeak.h"
#include "PairedRounds.h"
#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr int kReminders = 10000;
constexpr int kAnimals = 500;
constexpr int kEvents = 500;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

template <class Record>
bool Store(DbHandle db, int tableId, Record& record, int (*write)(DbHandle, Record&, bool)) {
  SetRecordKey(FarmTable(tableId), record, NewRecordId(db, tableId, 0));
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(db, record, false) == 1;
}

// Makes the farm at `path` with `reminders` reminders and leaves it open on the answered
// handle (0 when it could not be made).
DbHandle MakeBenchFarm(const QString& path, int reminders) {
  DbHandle db = 0;
  if (fnODBCGetHandle(&db, 0) != 1) return 0;
  bool ok = fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, U16(path)) == 1 &&
            fnODBCOpenDatabase(db, kDatabaseSqlite, U16(path), 0, u"bench", __LINE__) == 1;
  if (!ok) return 0;
  LoadKeyCounters(db);
  DbTransaction transaction(db);
  std::vector<RecordId> animals;
  auto animal = std::make_unique<AnimalRecord>();
  for (int i = 0; i < kAnimals && ok; ++i) {
    *animal = AnimalRecord{};
    animal->FLAGS = 0x2;
    CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
    ok = Store(db, kTableAnimals, *animal, &WriteAnimal);
    animals.push_back(animal->AFID_ANI);
  }
  std::vector<RecordId> events;
  auto event = std::make_unique<EventRecord>();
  for (int i = 0; i < kEvents && ok; ++i) {
    *event = EventRecord{};
    ok = Store(db, kTableEvents, *event, &WriteEvent);
    events.push_back(event->AFID_EVT);
    for (int a = 0; a < 2 && ok; ++a) {
      EventXrefRecord link{};
      link.AFID_EVT = event->AFID_EVT;
      link.AFID_ANI = animals[size_t((i * 2 + a) % kAnimals)];
      ok = Store(db, kTableEventXref, link, &WriteEventXref);
    }
  }
  auto reminder = std::make_unique<ReminderRecord>();
  for (int i = 0; i < reminders && ok; ++i) {
    *reminder = ReminderRecord{};
    switch (i % 4) {
      case 0:
      case 1: reminder->TARGET = kReminderTypeAllListGeneral; break;
      case 2:
        reminder->TARGET = kReminderTypeAnimal;
        reminder->AFID_XXX = animals[size_t(i % kAnimals)];
        break;
      default:
        reminder->TARGET = kReminderTypeEvent;
        reminder->FLAGS = kReminderNextPlanned;
        reminder->AFID_XXX = events[size_t(i % kEvents)];
        break;
    }
    reminder->FLAGS |= (i % 2 ? kReminderUnitWeeks : kReminderUnitDays) | (i % 5 == 0 ? kReminderCompleted : 0);
    reminder->REMINDER = int16_t(i % 4);
    reminder->TIME = i % 3 == 0 ? 0 : (i % 24) * 100000 + 1;
    const QDate date = QDate(2023, 1, 1).addDays(i % 1095);
    CopyToBuffer(QStringLiteral("a") + date.toString(QStringLiteral("yyyyMMdd")), reminder->DATE, 256);
    CopyToBuffer(QStringLiteral("Task %1 for the herd").arg(i % 977), reminder->TASK, 256);
    ok = Store(db, kTableReminders, *reminder, &WriteReminder);
  }
  for (int table : {kTableAnimals, kTableEvents, kTableEventXref, kTableReminders}) NewRecordId(db, table, 1);
  // The format the reminders program lists.
  OptionRecord version{};
  version.OPTKEY = kOptionFormatVersion;
  CopyToField(version.TEXTVALUE, kCurrentFormatVersion);
  ok = ok && WriteOption(db, version) == 1;
  ok = ok && transaction.Commit() == 1;
  return ok ? db : 0;
}

DbHandle OpenBenchFarm() {
  static DbHandle db = MakeBenchFarm(QDir::homePath() + QStringLiteral("/RemindersBench.db"), kReminders);
  return db;
}

struct Listed {
  std::unique_ptr<ListDialogParams> params = std::make_unique<ListDialogParams>();
  std::unique_ptr<ListManagerDlg> dialog;
};

Listed OpenList(DbHandle db, int filter) {
  Listed listed;
  SetUpRemindersList(*listed.params, db, kRemindersAll, 0, kReminderTypeAllListGeneral, filter);
  listed.dialog = std::make_unique<ListManagerDlg>(*listed.params);
  listed.dialog->show();
  QApplication::processEvents();
  return listed;
}

void RunFill(benchmark::State& state, int filter) {
  SetClockForTests(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
  const DbHandle db = OpenBenchFarm();
  if (!db) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  Listed listed = OpenList(db, filter);
  RecordListView* list = listed.dialog->list();
  for (auto _ : state) {
    RemindersListFill(listed.dialog.get(), db, list, 0, kReminderTypeAllListGeneral, filter, u"",
                      RemindersListCompare, 1);
    list->viewport()->repaint();
  }
  state.counters["rows"] = list->records()->count();
}

void BM_RemindersAll(benchmark::State& state) { RunFill(state, kReminderFilterAll); }
void BM_RemindersActive(benchmark::State& state) { RunFill(state, kReminderFilterActive); }
void BM_RemindersDue(benchmark::State& state) { RunFill(state, kReminderFilterDue); }

void BM_RemindersSortByTask(benchmark::State& state) {
  const DbHandle db = OpenBenchFarm();
  if (!db) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  Listed listed = OpenList(db, kReminderFilterAll);
  RecordListView* list = listed.dialog->list();
  DialogLayout* layout = listed.dialog->dialogLayout();
  for (auto _ : state) {
    SortListByColumn(layout, list, kReminderColumnTask, 1,
                     [&](const void* a, const void* b) { return RemindersListCompare(a, b, listed.dialog.get()); });
    list->viewport()->repaint();
  }
  state.counters["rows"] = list->records()->count();
}

constexpr int kProgramReminders = 100000;
constexpr int kProgramRounds = 9;

class SilentAttention : public ReminderAttention {
 public:
  void askAttention(QWidget*) override {}
  void notify(const QString&, const QString&) override {}
  void playSound() override {}
};

// Makes the application folder "<home>/<name>/" the reminders program reads.
void UseApplicationFolder(const QString& app) {
  WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
}

// An application folder whose Databases folder holds `farms` farms of `reminders`
// reminders each, made once; empty when they could not be made.
QString ProgramFolder(int farms, int reminders) {
  static std::map<std::pair<int, int>, QString> made;
  if (auto found = made.find({farms, reminders}); found != made.end()) return found->second;
  const QString app = QDir::homePath() + QStringLiteral("/Reminders%1x%2/").arg(farms).arg(reminders);
  QDir().mkpath(app + QStringLiteral("Databases"));
  for (int i = 0; i < farms; ++i) {
    const DbHandle db = MakeBenchFarm(app + QStringLiteral("Databases/Farm%1.db").arg(i), reminders);
    if (!db) return made[{farms, reminders}] = QString();
    fnODBCCloseDatabase(db, u"bench", __LINE__);
    fnODBCReleaseHandle(db);
  }
  return made[{farms, reminders}] = app;
}

// The reminders program's farm: one farm of kProgramReminders, made once.
QString ProgramFarmPath() {
  const QString app = ProgramFolder(1, kProgramReminders);
  if (app.isEmpty()) return QString();
  UseApplicationFolder(app);
  return app + QStringLiteral("Databases/Farm0.db");
}

// Seconds from asking the window for a refill until the list has painted its first page;
// negative when it did not list `expected` rows (0: any number).
double RefillProgramWindow(RemindersDlg& window, int expected) {
  const auto start = std::chrono::steady_clock::now();
  PostAppMessage(&window, kMsgRefill, 0, 0);
  QApplication::processEvents();
  while (window.scanning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  window.list()->viewport()->repaint();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int listed = window.list()->records()->count();
  return listed > 0 && (expected == 0 || listed == expected) ? seconds : -1;
}

// The floor: the reminders of the file read with SQLite called directly, the rows
// `filter` takes kept (with the same test) and put in date, time and farm order.
double FloorReadAndSort(const QString& path, int filter, int* kept) {
  const auto start = std::chrono::steady_clock::now();
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT AFID_REM, TARGET, AFID_XXX, DATE, TIME, FLAGS, REMINDER, TASK, RESULT, "
                         "TIMESTAMP FROM dbReminder", -1, &stmt, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return -1;
  }
  struct Row {
    int32_t date;
    uint32_t time;
    int32_t key;
    int32_t target;
    int32_t owner;
    int32_t flags;
    std::u16string task;
    std::u16string result;
    std::u16string timestamp;
  };
  std::vector<Row> rows;
  ReminderRecord test{};
  const auto text = [stmt](int column) {
    return std::u16string(static_cast<const char16_t*>(sqlite3_column_text16(stmt, column)),
                          size_t(sqlite3_column_bytes16(stmt, column)) / 2);
  };
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    CopyToField(test.DATE, text(3).c_str());
    TrimText(u'B', test.DATE);
    test.TIME = sqlite3_column_int(stmt, 4);
    test.FLAGS = sqlite3_column_int(stmt, 5);
    test.REMINDER = int16_t(sqlite3_column_int(stmt, 6));
    if (!ReminderPassesFilter(test, filter)) continue;
    rows.push_back({StoredDateSortKey(test.DATE, 0), StoredTime24(test.TIME), sqlite3_column_int(stmt, 0),
                    sqlite3_column_int(stmt, 1), sqlite3_column_int(stmt, 2), test.FLAGS, text(7), text(8), text(9)});
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  // One farm: date and time decide, then the order of the file.
  std::stable_sort(rows.begin(), rows.end(),
                   [](const Row& a, const Row& b) { return std::tie(a.date, a.time) < std::tie(b.date, b.time); });
  *kept = int(rows.size());
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RemindersProgramRefill(benchmark::State& state) {
  SetClockForTests(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
  const QString farm = ProgramFarmPath();
  if (farm.isEmpty()) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  const int filter = int(state.range(0));
  SilentAttention attention;
  RemindersDlg window(attention);
  window.filter()->setCurrentIndex(window.filter()->findData(filter));
  window.show();
  // The first fill, at the window's opening.
  QApplication::processEvents();
  while (window.scanning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  int floorRows = 0;
  const int listed = window.list()->records()->count();
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kProgramRounds, [&] { return RefillProgramWindow(window, listed); },
        [&] { return FloorReadAndSort(farm, filter, &floorRows); });
    if (rounds.subject.empty()) {
      state.SkipWithError("the window did not list the reminders");
      return;
    }
    state.SetIterationTime(Median(rounds.subject));
  }
  state.counters["rows"] = listed;
  state.counters["floor_rows"] = floorRows;
  state.counters["ratio"] = Median(rounds.ratio);
  PrintPairedRounds("reminders program refill of " + std::to_string(listed) + " of " +
                        std::to_string(kProgramReminders) + " reminders",
                    rounds);
}

constexpr int kPeakRefills = 10;

// The child's run over the application folder `app`: the window opened under All, then
// refilled; prints the rows and its peak after the opening and after each refill.
int RemindersProgramChild(const QString& app) {
  ReturnLargeBlocksWhenFreed();  // as the program does when it starts
  UseApplicationFolder(app);
  SetClockForTests(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
  SilentAttention attention;
  RemindersDlg window(attention);
  window.filter()->setCurrentIndex(window.filter()->findData(int(kReminderFilterAll)));
  window.show();
  QApplication::processEvents();
  while (window.scanning()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
  const int listed = window.list()->records()->count();
  std::printf("rows %d\n", listed);
  ReportOwnPeak("opened");
  for (int i = 1; i <= kPeakRefills; ++i) {
    if (RefillProgramWindow(window, listed) < 0) return 3;
    ReportOwnPeak(("refill" + std::to_string(i)).c_str());
  }
  return 0;
}

// Peaks after the opening by farms and reminders a farm, for the figures per reminder.
std::map<std::pair<int, int>, double>& OpenedPeaks() {
  static std::map<std::pair<int, int>, double> peaks;
  return peaks;
}

void BM_RemindersProgramPeak(benchmark::State& state) {
  const int farms = int(state.range(0));
  const int reminders = int(state.range(1));
  const QString app = ProgramFolder(farms, reminders);
  if (app.isEmpty()) {
    state.SkipWithError("the bench farms could not be made");
    return;
  }
  ChildRun run;
  for (auto _ : state) run = RunSelfAsChild({"--reminders-program-child", app.toStdString()});
  if (!run.ok) {
    state.SkipWithError(("the child run failed: " + run.output).c_str());
    return;
  }
  const double opened = ReportedValue(run.output, "opened");
  OpenedPeaks()[{farms, reminders}] = opened;
  // Above the farm of 1,000 reminders, per reminder.
  if (const auto one = OpenedPeaks().find({1, 1000}); one != OpenedPeaks().end() && farms * reminders > 1000)
    state.counters["opened_B_per_reminder"] = (opened - one->second) * 1048576.0 / (farms * reminders - 1000);
  const double first = ReportedValue(run.output, "refill1");
  const double last = ReportedValue(run.output, "refill" + std::to_string(kPeakRefills));
  state.counters["rows"] = ReportedValue(run.output, "rows");
  state.counters["opened_MB"] = opened;
  state.counters["refill1_MB"] = first;
  state.counters["peak_MB"] = run.peakMb;
  // The peak after the last refill against those after the opening and the first refill.
  state.counters["growth_from_open"] = opened > 0 ? last / opened : -1;
  state.counters["growth_from_refill1"] = first > 0 ? last / first : -1;
}

BENCHMARK(BM_RemindersAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemindersActive)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemindersDue)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemindersSortByTask)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemindersProgramRefill)
    ->Arg(kReminderFilterAll)
    ->Arg(kReminderFilterDue)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_RemindersProgramPeak)
    ->Args({1, 1000})
    ->Args({10, 1000})
    ->Args({100, 1000})
    ->Args({1, kProgramReminders})
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--reminders-program-child") == 0) {
    QApplication app(argc, argv);
    return RemindersProgramChild(QString::fromLocal8Bit(argv[2]));
  }
  return RunQtBenchmarks(argc, argv);
}
