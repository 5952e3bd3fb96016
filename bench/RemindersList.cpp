// The reminders list of all reminders of a farm with 10,000 reminders (general ones,
// animal reminders of 500 animals and event reminders of 500 events with two animals
// each; dates over three years, a fifth of them completed): a fill under each filter
// (read, filtered, put in date, time and farm order) until the list has painted its first
// page, and a sort by the Task column. Goal: under 150 ms each.
#include "core/Clock.h"
#include "core/ReminderVocabulary.h"
#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/ReminderList.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"
#include "ui/RemindersList.h"

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kReminders = 10000;
constexpr int kAnimals = 500;
constexpr int kEvents = 500;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

template <class Record>
bool Store(DbHandle db, int tableId, Record& record, int (*write)(DbHandle, Record&, bool)) {
  *reinterpret_cast<int32_t*>(&record) = NewRecordId(db, tableId, 0);
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(db, record, false) == 1;
}

DbHandle OpenBenchFarm() {
  static DbHandle db = 0;
  if (db) return db;
  const QString path = QDir::homePath() + QStringLiteral("/RemindersBench.db");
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
  for (int i = 0; i < kReminders && ok; ++i) {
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
  ok = ok && transaction.Commit() == 1;
  return ok ? db : 0;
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

BENCHMARK(BM_RemindersAll)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemindersActive)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemindersDue)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_RemindersSortByTask)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
