// The events query on a farm of 10,000 animals and 100,000 events (each linked to one
// animal, in 20 event types, at 10 locations, a tenth of them with a second party and
// its contact): Get Results from the press of the button to the filled, sorted result
// list, once with every event (the Event Types criterion off) and once with a date
// range and a comment word that keep about a tenth. Goal: results shown under 300 ms, so
// the time runs until the list has laid out and painted its first page.
#include "queries/ACFMQuery.h"

#include "core/TextBuffer.h"
#include "db/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/KeyCounters.h"
#include "db/Options.h"
#include "db/RowAccess.h"
#include "db/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/ListView.h"

#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kAnimals = 10000;
constexpr int kEvents = 100000;
constexpr int kEventTypes = 20;
constexpr int kLocations = 10;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

template <class Record>
bool Store(DbHandle db, int tableId, Record& record, int (*write)(DbHandle, Record&, bool)) {
  *reinterpret_cast<int32_t*>(&record) = NewRecordId(db, tableId, 0);
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(db, record, false) == 1;
}
template <class Record>
bool Store(DbHandle db, int tableId, Record& record, int (*write)(DbHandle, Record&)) {
  *reinterpret_cast<int32_t*>(&record) = NewRecordId(db, tableId, 0);
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(db, record) == 1;
}

DbHandle OpenBenchFarm() {
  static DbHandle db = 0;
  if (db) return db;
  const QString path = QDir::homePath() + QStringLiteral("/QueryBench.db");
  if (fnODBCGetHandle(&db, 0) != 1) return 0;
  bool ok = fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, U16(path)) == 1 &&
            fnODBCOpenDatabase(db, kDatabaseSqlite, U16(path), 0, u"bench", __LINE__) == 1;
  if (!ok) return 0;
  LoadKeyCounters(db);
  DbTransaction transaction(db);
  RecordId species[5] = {};
  for (int s = 0; s < 5 && ok; ++s) {
    SpecieRecord specie{};
    CopyToBuffer(QStringLiteral("Species %1").arg(s), specie.NAME, 51);
    ok = Store(db, kTableSpecies, specie, &WriteSpecie);
    species[s] = specie.AFID_SPE;
  }
  RecordId locations[kLocations] = {};
  for (int l = 0; l < kLocations && ok; ++l) {
    LocationRecord location{};
    CopyToBuffer(QStringLiteral("Paddock %1").arg(l), location.NAME, 256);
    ok = Store(db, kTableLocations, location, &WriteLocation);
    locations[l] = location.AFID_LOC;
  }
  RecordId types[kEventTypes] = {};
  for (int t = 0; t < kEventTypes && ok; ++t) {
    EventTypeRecord type{};
    CopyToBuffer(QStringLiteral("Event type %1").arg(t, 2, 10, QLatin1Char('0')), type.NAME, 51);
    if (t == 0) CopyToBuffer(QStringLiteral("Vet"), type.PARTY2, 16);
    type.TYPE = int16_t(1 + t % 10);
    ok = Store(db, kTableEventTypes, type, &WriteEventType);
    types[t] = type.AFID_ETY;
  }
  auto contact = std::make_unique<ContactRecord>();
  CopyToBuffer(QStringLiteral("Dr. Vet"), contact->NAME, 256);
  ok = ok && Store(db, kTableContacts, *contact, &WriteContact);
  std::vector<RecordId> animals;
  auto animal = std::make_unique<AnimalRecord>();
  for (int i = 0; i < kAnimals && ok; ++i) {
    *animal = AnimalRecord{};
    animal->AFID_SPE = species[i % 5];
    animal->FLAGS = 0x2;
    CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
    ok = Store(db, kTableAnimals, *animal, &WriteAnimal);
    animals.push_back(animal->AFID_ANI);
  }
  auto event = std::make_unique<EventRecord>();
  for (int i = 0; i < kEvents && ok; ++i) {
    *event = EventRecord{};
    event->AFID_ETY = types[i % kEventTypes];
    CopyToBuffer(QStringLiteral("a%1%2%3").arg(2000 + i % 25).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                 event->DATE, 256);
    event->AFID_LOC = i % 3 == 0 ? 0 : locations[i % kLocations];
    CopyToBuffer(i % 7 == 0 ? QStringLiteral("wormed, blue tag") : QStringLiteral("routine check"), event->COMMENT, 256);
    ok = Store(db, kTableEvents, *event, &WriteEvent);
    EventXrefRecord link{};
    link.AFID_EVT = event->AFID_EVT;
    link.AFID_ANI = animals[size_t(i % kAnimals)];
    ok = ok && Store(db, kTableEventXref, link, &WriteEventXref);
    if (i % kEventTypes == 0) {
      ContactXrefRecord party{};
      party.AFID_XXX = event->AFID_EVT;
      party.TARGET = 2;
      party.AFID_CON = contact->AFID_CON;
      ok = ok && Store(db, kTableContactXref, party, &WriteContactXref);
    }
  }
  for (int table : {kTableSpecies, kTableLocations, kTableEventTypes, kTableContacts, kTableAnimals, kTableEvents,
                    kTableEventXref, kTableContactXref})
    NewRecordId(db, table, 1);
  ok = ok && transaction.Commit() == 1;
  return ok ? db : 0;
}

QueryParams EventsQueryParams(DbHandle db) {
  QueryParams params;
  params.QueryType = kQueryEvents;
  params.JoinId = kJoinEventXrefEvent;
  params.Db = db;
  params.SkipEventTypes = 1;
  params.SkipDate = params.SkipEndDate = params.SkipModified = params.SkipLocations = params.SkipText = 1;
  params.DateNoTime = params.DateAllowNoDate = params.DateAllowFreeForm = 1;
  params.EndDateNoTime = params.EndDateAllowNoDate = params.EndDateAllowFreeForm = 1;
  return params;
}

template <class W = QWidget>
W* OnPage(QueryDlg& dialog, int page, int id) {
  return DialogLayout::Of(dialog.page(page))->control<W>(id);
}

void RunGetResults(benchmark::State& state, bool selective) {
  const DbHandle db = OpenBenchFarm();
  if (!db) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  auto params = std::make_unique<QueryParams>(EventsQueryParams(db));
  if (selective) params->SkipDate = params->SkipText = 0;
  QueryDlg dialog(*params);
  if (selective) {
    OnPage<QRadioButton>(dialog, 2, 1637)->click();  // From / To
    OnPage<QLineEdit>(dialog, 2, 1288)->setText(QStringLiteral("1 Jan 2010"));
    OnPage<QLineEdit>(dialog, 2, 1312)->setText(QStringLiteral("31 Dec 2014"));
    OnPage<QRadioButton>(dialog, 5, 1895)->click();  // Contains (Any)
    OnPage<QLineEdit>(dialog, 5, 1898)->setText(QStringLiteral("blue"));
  }
  dialog.show();
  QApplication::processEvents();
  int rows = 0;
  for (auto _ : state) {
    dialog.getResults();
    QApplication::processEvents();
    dialog.results()->viewport()->repaint();
    rows = dialog.results()->records()->count();
  }
  state.counters["rows"] = rows;
}

void BM_EventsQueryAllEvents(benchmark::State& state) { RunGetResults(state, false); }
void BM_EventsQueryDateAndComment(benchmark::State& state) { RunGetResults(state, true); }

BENCHMARK(BM_EventsQueryAllEvents)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_EventsQueryDateAndComment)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
