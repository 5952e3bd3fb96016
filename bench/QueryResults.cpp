// The events query on a farm of 10,000 animals and 10,000 or 100,000 events (each linked
// to one animal, in 20 event types, at 10 locations, a twentieth of them with a second
// party and its contact): Get Results from the press of the button to the filled, sorted result
// list, once with every event (the Event Types criterion off) and once with a date
// range and a comment word that keep about a tenth. Goal: results shown under 300 ms, so
// the time runs until the list has laid out and painted its first page.
//
// Floor: raw SQLite doing the same work: the second parties' contact names read once
// (as the program reads them), then one statement: the same join with the animal,
// species, location and second-party label, every row's texts decoded once into QStrings, sorted in the same default order with the same collation (animal, species,
// event type, then date), shown in a plain QTreeView of the same size and painted. Each
// round runs both, the first alternating; the ratio is reported as median, min and max.
//
// Peak memory of the milking query: a dairy farm of 3,000, 30,000 or 100,000 cows with
// 30,000, 300,000 or a million milkings (ten a cow, over 14 years, a twentieth with a
// comment), in a process of its own set up as the program sets itself up (its heap).
// Get Results lists every milking (the dialog's own button path, painted), then the list
// is exported as the Export button writes it, in each of the four file types one after
// the other; or Get Results is pressed three times in the same window. Reported: the
// rows, the resident size when the window is open (start_MB), the peak (peak_MB), the
// peak above the start per row (bytes_row: compare it across the sizes for the growth
// per 10x), and the seconds one query and the exports took. Goal: at most 400 bytes a
// row through the query and every export, and three runs peaking as one does.
#include "main/AppContext.h"
#include "queries/QueryDlg.h"
#include "queries/QueryResults.h"

#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/options/Options.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include "ui/lists/ListExport.h"
#include "db/reference/SpeciesRules.h"

#include "BenchFarm.h"
#include "ChildPeak.h"
#include "PairedRounds.h"
#include "QtBenchmarkMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QStringList>
#include <QAbstractTableModel>
#include <QCollator>
#include <QTabWidget>
#include <QTreeView>

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <numeric>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

constexpr int kAnimals = 10000;
constexpr int kEventTypes = 20;
constexpr int kLocations = 10;
constexpr int kRounds = 15;

const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

QString BenchFarmPath(int events) { return QDir::homePath() + QStringLiteral("/QueryBench%1.db").arg(events); }

DbHandle OpenBenchFarm(int events) {
  static std::unordered_map<int, DbHandle> farms;
  if (farms.count(events)) return farms[events];
  DbHandle& db = farms[events];
  db = NewBenchFarm(BenchFarmPath(events));
  if (!db) return 0;
  bool ok = true;
  DbTransaction transaction(db);
  RecordId species[5] = {};
  for (int s = 0; s < 5 && ok; ++s) {
    SpecieRecord specie{};
    CopyToBuffer(QStringLiteral("Species %1").arg(s), specie.NAME, 51);
    ok = StoreNewBenchRow(db, kTableSpecies, specie, &WriteSpecie);
    species[s] = specie.AFID_SPE;
  }
  RecordId locations[kLocations] = {};
  for (int l = 0; l < kLocations && ok; ++l) {
    LocationRecord location{};
    CopyToBuffer(QStringLiteral("Paddock %1").arg(l), location.NAME, 256);
    ok = StoreNewBenchRow(db, kTableLocations, location, &WriteLocation);
    locations[l] = location.AFID_LOC;
  }
  RecordId types[kEventTypes] = {};
  for (int t = 0; t < kEventTypes && ok; ++t) {
    EventTypeRecord type{};
    CopyToBuffer(QStringLiteral("Event type %1").arg(t, 2, 10, QLatin1Char('0')), type.NAME, 51);
    if (t == 0) CopyToBuffer(QStringLiteral("Vet"), type.PARTY2, 16);
    type.TYPE = int16_t(1 + t % 10);
    ok = StoreNewBenchRow(db, kTableEventTypes, type, &WriteEventType);
    types[t] = type.AFID_ETY;
  }
  auto contact = std::make_unique<ContactRecord>();
  CopyToBuffer(QStringLiteral("Dr. Vet"), contact->NAME, 256);
  ok = ok && StoreNewBenchRow(db, kTableContacts, *contact, &WriteContact);
  std::vector<RecordId> animals;
  auto animal = std::make_unique<AnimalRecord>();
  for (int i = 0; i < kAnimals && ok; ++i) {
    *animal = AnimalRecord{};
    animal->AFID_SPE = species[i % 5];
    animal->FLAGS = 0x2;
    CopyToBuffer(QStringLiteral("Animal %1").arg(i), animal->NAME, 256);
    ok = StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
    animals.push_back(animal->AFID_ANI);
  }
  auto event = std::make_unique<EventRecord>();
  for (int i = 0; i < events && ok; ++i) {
    *event = EventRecord{};
    event->AFID_ETY = types[i % kEventTypes];
    CopyToBuffer(QStringLiteral("a%1%2%3").arg(2000 + i % 25).arg(1 + i % 12, 2, 10, QLatin1Char('0')).arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                 event->DATE, 256);
    event->AFID_LOC = i % 3 == 0 ? 0 : locations[i % kLocations];
    CopyToBuffer(i % 7 == 0 ? QStringLiteral("wormed, blue tag") : QStringLiteral("routine check"), event->COMMENT, 256);
    ok = StoreNewBenchRow(db, kTableEvents, *event, &WriteEvent);
    EventXrefRecord link{};
    link.AFID_EVT = event->AFID_EVT;
    link.AFID_ANI = animals[size_t(i % kAnimals)];
    ok = ok && StoreNewBenchRow(db, kTableEventXref, link, &WriteEventXref);
    if (i % kEventTypes == 0) {
      ContactXrefRecord party{};
      party.AFID_XXX = event->AFID_EVT;
      party.TARGET = 2;
      party.AFID_CON = contact->AFID_CON;
      ok = ok && StoreNewBenchRow(db, kTableContactXref, party, &WriteContactXref);
    }
  }
  for (int table : {kTableSpecies, kTableLocations, kTableEventTypes, kTableContacts, kTableAnimals, kTableEvents,
                    kTableEventXref, kTableContactXref})
    NewRecordId(db, table, 1);
  ok = ok && transaction.Commit() == 1;
  if (!ok) db = 0;
  return db;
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

// ---- The floor ----

struct FloorRow {
  QString texts[9];  // animal, species, event type, date, end date, location, comment, modified, contacts
  RecordId link = 0;  // the event link, where a floor compares its rows with the program's
};

class FloorModel : public QAbstractTableModel {
 public:
  void reset(std::vector<FloorRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
  }
  const std::vector<FloorRow>& rows() const { return rows_; }
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(rows_.size()); }
  int columnCount(const QModelIndex& = {}) const override { return 9; }
  QVariant data(const QModelIndex& index, int role) const override {
    if (role != Qt::DisplayRole) return {};
    return rows_[size_t(index.row())].texts[index.column()];
  }

 private:
  std::vector<FloorRow> rows_;
};

// The floor's list: a plain view of the floor's model, as large as the program's list.
void ShowFloorView(QTreeView& view, FloorModel& model, const QSize& size) {
  view.setRootIsDecorated(false);
  view.setUniformRowHeights(true);
  view.setModel(&model);
  view.resize(size);
  view.show();
  QApplication::processEvents();
}

QString ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(statement, column));
  return text ? QString::fromUtf16(text, sqlite3_column_bytes16(statement, column) / 2) : QString();
}

// The ranks of the rows' texts of one column by the collation, as the list orders them:
// each distinct text ranked once, texts the collation holds equal alike.
std::vector<int> Ranks(const std::vector<FloorRow>& rows, int column, const QCollator& collator) {
  std::unordered_map<QString, int> distinct;
  std::vector<int> place(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    place[i] = distinct.try_emplace(rows[i].texts[column], int(distinct.size())).first->second;
  std::vector<const QString*> texts(distinct.size());
  for (const auto& [text, n] : distinct) texts[size_t(n)] = &text;
  std::vector<int> order(texts.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](int a, int b) { return collator.compare(*texts[size_t(a)], *texts[size_t(b)]) < 0; });
  std::vector<int> rank(texts.size());
  for (size_t i = 0; i < order.size(); ++i)
    rank[size_t(order[i])] =
        i > 0 && collator.compare(*texts[size_t(order[i - 1])], *texts[size_t(order[i])]) == 0 ? rank[size_t(order[i - 1])]
                                                                                                 : int(i);
  for (int& at : place) at = rank[size_t(at)];
  return place;
}

double FloorQuery(const std::string& path, bool selective, FloorModel& model, QTreeView& view, int* rowCount) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return -1;
  std::string sql =
      "SELECT a.NAME, s.NAME, t.NAME, e.DATE, e.DATE2, l.NAME, e.COMMENT, e.TIMESTAMP, t.PARTY2, e.AFID_EVT"
      " FROM dbEventXref x JOIN dbEvent e ON e.AFID_EVT = x.AFID_EVT JOIN dbEventType t ON t.AFID_ETY = e.AFID_ETY"
      " LEFT JOIN dbAnimals a ON a.AFID_ANI = x.AFID_ANI LEFT JOIN dbSpecies s ON s.AFID_SPE = a.AFID_SPE"
      " LEFT JOIN dbLocations l ON l.AFID_LOC = e.AFID_LOC";
  if (selective) sql += " WHERE e.DATE BETWEEN 'a20100101' AND 'a20141231' AND e.COMMENT LIKE '%blue%'";
  const double seconds = TimeOf([&] {
    sqlite3_stmt* statement = nullptr;
    std::unordered_map<int, QStringList> contacts;
    if (sqlite3_prepare_v2(db,
                           "SELECT cx.AFID_XXX, c.NAME FROM dbContactXref cx JOIN dbContacts c"
                           " ON c.AFID_CON = cx.AFID_CON WHERE cx.TARGET = 2",
                           -1, &statement, nullptr) != SQLITE_OK)
      std::abort();
    while (sqlite3_step(statement) == SQLITE_ROW)
      contacts[sqlite3_column_int(statement, 0)].push_back(ColumnText(statement, 1).trimmed());
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) std::abort();
    std::vector<FloorRow> rows;
    while (sqlite3_step(statement) == SQLITE_ROW) {
      FloorRow& row = rows.emplace_back();
      for (int c = 0; c < 8; ++c) row.texts[c] = ColumnText(statement, c);
      const QString party = ColumnText(statement, 8).trimmed();
      if (party.isEmpty()) continue;
      const auto names = contacts.find(sqlite3_column_int(statement, 9));
      if (names != contacts.end())
        row.texts[8] = (QStringLiteral("[") + party + QStringLiteral("] ") + names->second.join(QStringLiteral("; "))).left(256);
    }
    sqlite3_finalize(statement);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const std::vector<int> ranks[3] = {Ranks(rows, 0, collator), Ranks(rows, 1, collator), Ranks(rows, 2, collator)};
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return std::tie(ranks[0][a], ranks[1][a], ranks[2][a], rows[a].texts[3], a) <
             std::tie(ranks[0][b], ranks[1][b], ranks[2][b], rows[b].texts[3], b);
    });
    std::vector<FloorRow> sorted;
    sorted.reserve(rows.size());
    for (size_t i : order) sorted.push_back(std::move(rows[i]));
    *rowCount = int(sorted.size());
    model.reset(std::move(sorted));
    QApplication::processEvents();
    view.viewport()->repaint();
  });
  sqlite3_close(db);
  return seconds;
}

// ---- The program's query against the floor ----

void RunGetResults(benchmark::State& state, bool selective) {
  const int events = int(state.range(0));
  const DbHandle db = OpenBenchFarm(events);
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
  FloorModel model;
  QTreeView view;
  ShowFloorView(view, model, dialog.results()->size());
  const std::string path = BenchFarmPath(events).toStdString();
  int rows = 0, floorRows = 0;
  PairedRounds rounds;
  for (auto _ : state) {
    rounds = RunPairedRounds(
        kRounds,
        [&] {
          return TimeOf([&] {
            dialog.getResults();
            QApplication::processEvents();
            dialog.results()->viewport()->repaint();
            rows = dialog.results()->records()->count();
          });
        },
        [&] { return FloorQuery(path, selective, model, view, &floorRows); });
    state.SetIterationTime(Median(rounds.subject));
  }
  state.counters["rows"] = rows;
  state.counters["floor_rows"] = floorRows;
  state.counters["ratio"] = Median(rounds.ratio);
  if (rows != floorRows) state.SkipWithError("the floor read other rows than the query");
  PrintPairedRounds(std::string(selective ? "events query, date and comment, " : "events query, all events, ") +
                        std::to_string(events) + " events",
                    rounds);
}

void BM_EventsQueryAllEvents(benchmark::State& state) { RunGetResults(state, false); }
void BM_EventsQueryDateAndComment(benchmark::State& state) { RunGetResults(state, true); }

BENCHMARK(BM_EventsQueryAllEvents)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();
BENCHMARK(BM_EventsQueryDateAndComment)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- Get Results alone against a floor that does only its work ----
//
// Get Results with every event of the farm of 100,000 events, in processor time of the
// process: the read, the names, the default order and the rows in the result list, not
// painted (what the list paints is the same whatever made its rows). Floor: raw SQLite
// reading the names once (animals, species, locations, event types, the events'
// contacts) and the link/event join, rows with the same texts (a date decoded once per
// distinct text), each round's rows replacing the last round's in a plain model, in the
// same default order: the three texts ranked once by the collation, then the date, then
// the read. After the rounds both sides' rows are compared, key, texts and order.

// A statement's rows, each handed to `take` with the statement.
template <class Take>
void EachRow(sqlite3* db, const char* sql, Take take) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) std::abort();
  while (sqlite3_step(statement) == SQLITE_ROW) take(statement);
  sqlite3_finalize(statement);
}

QString Utf8Column(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text ? QString::fromUtf8(text, sqlite3_column_bytes(statement, column)) : QString();
}

struct BytesKeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
};

void WorkFloorQuery(sqlite3* db, FloorModel& model) {
  struct Animal {
    QString name;
    int species = 0;
  };
  struct Type {
    QString name;
    QString party;
  };
  std::unordered_map<int, Animal> animals;
  std::unordered_map<int, QString> species, locations;
  std::unordered_map<int, Type> types;
  std::unordered_map<int, QStringList> contacts;
  EachRow(db, "SELECT AFID_ANI, AFID_SPE, NAME FROM dbAnimals", [&](sqlite3_stmt* s) {
    animals[sqlite3_column_int(s, 0)] = Animal{Utf8Column(s, 2).trimmed(), sqlite3_column_int(s, 1)};
  });
  EachRow(db, "SELECT AFID_SPE, NAME FROM dbSpecies",
          [&](sqlite3_stmt* s) { species[sqlite3_column_int(s, 0)] = Utf8Column(s, 1).trimmed(); });
  EachRow(db, "SELECT AFID_LOC, NAME FROM dbLocations",
          [&](sqlite3_stmt* s) { locations[sqlite3_column_int(s, 0)] = Utf8Column(s, 1).trimmed(); });
  EachRow(db, "SELECT AFID_ETY, NAME, PARTY2 FROM dbEventType", [&](sqlite3_stmt* s) {
    types[sqlite3_column_int(s, 0)] = Type{Utf8Column(s, 1), Utf8Column(s, 2).trimmed()};
  });
  EachRow(db,
          "SELECT cx.AFID_XXX, c.NAME FROM dbContactXref cx JOIN dbContacts c ON c.AFID_CON = cx.AFID_CON"
          " WHERE cx.TARGET = 2",
          [&](sqlite3_stmt* s) { contacts[sqlite3_column_int(s, 0)].push_back(Utf8Column(s, 1).trimmed()); });
  struct Date {
    QString text;
    uint32_t key = 0;
  };
  std::unordered_map<std::string, Date, BytesKeyHash, std::equal_to<>> dates;
  const auto dateOf = [&](sqlite3_stmt* s, int column) -> const Date& {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    const std::string_view bytes = text ? std::string_view(text, size_t(sqlite3_column_bytes(s, column))) : std::string_view();
    const auto found = dates.find(bytes);
    if (found != dates.end()) return found->second;
    const QString decoded = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return dates.emplace(std::string(bytes), Date{decoded, uint32_t(StoredDateSortKey(decoded, 0))}).first->second;
  };
  std::vector<FloorRow> rows;
  std::vector<uint32_t> dateKeys;
  EachRow(db,
          "SELECT x.AFID_EVX, x.AFID_EVT, x.AFID_ANI, e.AFID_ETY, e.DATE, e.DATE2, e.AFID_LOC, e.COMMENT, e.TIMESTAMP"
          " FROM dbEventXref x JOIN dbEvent e ON e.AFID_EVT = x.AFID_EVT",
          [&](sqlite3_stmt* s) {
            const auto type = types.find(sqlite3_column_int(s, 3));
            if (type == types.end()) return;
            FloorRow& row = rows.emplace_back();
            row.link = sqlite3_column_int(s, 0);
            const auto animal = animals.find(sqlite3_column_int(s, 2));
            if (animal != animals.end()) {
              row.texts[0] = animal->second.name;
              const auto specie = species.find(animal->second.species);
              if (specie != species.end()) row.texts[1] = specie->second;
            }
            row.texts[2] = type->second.name;
            const Date& date = dateOf(s, 4);
            row.texts[3] = date.text;
            dateKeys.push_back(date.key);
            row.texts[4] = dateOf(s, 5).text;
            const auto location = locations.find(sqlite3_column_int(s, 6));
            if (location != locations.end()) row.texts[5] = location->second;
            row.texts[6] = Utf8Column(s, 7);
            row.texts[7] = Utf8Column(s, 8);
            if (type->second.party.isEmpty()) return;
            const auto names = contacts.find(sqlite3_column_int(s, 1));
            if (names != contacts.end())
              row.texts[8] = (QStringLiteral("[") + type->second.party + QStringLiteral("] ") +
                              names->second.join(QStringLiteral("; ")))
                                 .left(256);
          });
  const QCollator collator = ListCollator();
  const std::vector<int> ranks[3] = {Ranks(rows, 0, collator), Ranks(rows, 1, collator), Ranks(rows, 2, collator)};
  std::vector<uint32_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return std::tie(ranks[0][a], ranks[1][a], ranks[2][a], dateKeys[a], a) <
           std::tie(ranks[0][b], ranks[1][b], ranks[2][b], dateKeys[b], b);
  });
  std::vector<FloorRow> sorted;
  sorted.reserve(rows.size());
  for (uint32_t i : order) sorted.push_back(std::move(rows[i]));
  model.reset(std::move(sorted));
}

// Where the program's listed rows differ from the floor's (empty when they do not).
std::string WorkFloorDifference(QueryDlg& dialog, const FloorModel& model) {
  const RecordListModel& listed = *dialog.results()->records();
  const std::vector<FloorRow>& rows = model.rows();
  if (size_t(listed.count()) != rows.size())
    return "rows " + std::to_string(listed.count()) + " against " + std::to_string(rows.size());
  const QueryText fields[9] = {QueryText::AnimalName,   QueryText::SpeciesName, QueryText::EventTypeName,
                               QueryText::Date,         QueryText::EndDate,     QueryText::LocationName,
                               QueryText::Comment,      QueryText::Timestamp,   QueryText::Contacts};
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto* row = listed.recordAt<QueryResultRow>(int(i));
    if (!row || row->key != rows[i].link) return "row " + std::to_string(i) + ": another link";
    for (int n = 0; n < 9; ++n)
      if (row->text(fields[n]) != rows[i].texts[n])
        return "row " + std::to_string(i) + ", text " + std::to_string(n) + ": " + row->text(fields[n]).toStdString() +
               " against " + rows[i].texts[n].toStdString();
  }
  return {};
}

void BM_EventsQueryWork(benchmark::State& state) {
  constexpr int kEvents = 100000;
  const DbHandle db = OpenBenchFarm(kEvents);
  if (!db) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  auto params = std::make_unique<QueryParams>(EventsQueryParams(db));
  QueryDlg dialog(*params);
  dialog.show();
  FloorModel model;
  QTreeView view;
  ShowFloorView(view, model, dialog.results()->size());
  sqlite3* floorDb = nullptr;
  if (sqlite3_open_v2(BenchFarmPath(kEvents).toStdString().c_str(), &floorDb, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    state.SkipWithError("the floor could not open the farm");
    return;
  }
  const int rounds = int(state.range(0));
  PairedRounds paired;
  for (auto _ : state) {
    paired = RunPairedRounds(
        rounds,
        [&] {
          const double seconds = ProcessTimeOf([&] { dialog.getResults(); });
          QApplication::processEvents();  // what the list posted, outside the time
          return seconds;
        },
        [&] {
          const double seconds = ProcessTimeOf([&] { WorkFloorQuery(floorDb, model); });
          QApplication::processEvents();
          return seconds;
        });
    state.SetIterationTime(Median(paired.subject));
  }
  sqlite3_close(floorDb);
  state.counters["rows"] = dialog.results()->records()->count();
  state.counters["ratio"] = Median(paired.ratio);
  const std::string difference = WorkFloorDifference(dialog, model);
  if (!difference.empty()) state.SkipWithError(("the floor's rows differ: " + difference).c_str());
  PrintPairedRounds("events query, all events, read to listed, 100000 events, process time", paired);
}

BENCHMARK(BM_EventsQueryWork)->Arg(21)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

// ---- Peak memory of the milking query ----

QString MilkingFarmPath(int milkings) {
  return QDir::homePath() + QStringLiteral("/MilkingBench%1.db").arg(milkings);
}

// Makes the dairy farm of `milkings` milkings (a tenth as many cows) once; false when it
// could not be made.
bool MakeMilkingFarm(int milkings) {
  const QString path = MilkingFarmPath(milkings);
  if (QFileInfo::exists(path)) return true;
  const DbHandle db = NewBenchFarm(path);
  if (!db) return false;
  bool ok = true;
  {
    DbTransaction transaction(db);
    SpecieRecord specie{};
    CopyToBuffer(QStringLiteral("Cattle"), specie.NAME, 51);
    specie.OPTIONS = kSpeciesMilking;
    ok = StoreNewBenchRow(db, kTableSpecies, specie, &WriteSpecie);
    RecordId locations[kLocations] = {};
    for (int l = 0; l < kLocations && ok; ++l) {
      LocationRecord location{};
      CopyToBuffer(QStringLiteral("Parlour %1").arg(l), location.NAME, 256);
      ok = StoreNewBenchRow(db, kTableLocations, location, &WriteLocation);
      locations[l] = location.AFID_LOC;
    }
    const int cows = milkings / 10;
    std::vector<RecordId> animals;
    auto animal = std::make_unique<AnimalRecord>();
    for (int i = 0; i < cows && ok; ++i) {
      *animal = AnimalRecord{};
      animal->AFID_SPE = specie.AFID_SPE;
      animal->GENDER = 2;
      animal->FLAGS = 0x2;
      CopyToBuffer(QStringLiteral("Cow %1").arg(i), animal->NAME, 256);
      ok = StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
      animals.push_back(animal->AFID_ANI);
    }
    auto milking = std::make_unique<MilkingRecord>();
    for (int i = 0; i < milkings && ok; ++i) {
      *milking = MilkingRecord{};
      milking->AFID_ANI = animals[size_t(i % cows)];
      const QDate day = QDate(2010, 1, 1).addDays(i / cows * 511 % 5110 + i % 7);
      CopyToBuffer(QStringLiteral("a") + day.toString(QStringLiteral("yyyyMMdd")), milking->DATE, 256);
      milking->TIME = i % 2 ? 600001 : 1700001;
      milking->AFID_LOC = locations[size_t(i % kLocations)];
      milking->HOW = int16_t(1 + i % 2);
      milking->QUANTITY = (10000 + i % 2000 * 10) * 10 + 4;  // litres
      if (i % 20 == 0) CopyToBuffer(QStringLiteral("low yield, checked udder"), milking->COMMENT, 256);
      ok = StoreNewBenchRow(db, kTableMilking, *milking, &WriteMilking);
    }
    for (int table : {kTableSpecies, kTableLocations, kTableAnimals, kTableMilking}) NewRecordId(db, table, 1);
    ok = ok && transaction.Commit() == 1;
    fnODBCCloseDatabase(db, u"bench", __LINE__);
  }
  fnODBCReleaseHandle(db);
  if (!ok) QFile::remove(path);
  return ok;
}

// Seconds since `from`.
double SecondsSince(const std::chrono::steady_clock::time_point& from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// Get Results as the button runs it, then the list painted.
int PressGetResults(QueryDlg& dialog) {
  const int ran = dialog.getResults();
  QApplication::processEvents();
  dialog.results()->viewport()->repaint();
  return ran;
}

// The child's run: `runs` presses of Get Results in one window, then (with `exports`)
// the list exported in each of the four file types. Prints its rows, its start, its
// peak after each step and the seconds they took.
int MilkingQueryChild(int milkings, int runs, bool exports) {
  DbHandle db = 0;
  const QString path = MilkingFarmPath(milkings);
  if (fnODBCGetHandle(&db, 0) != 1 ||
      fnODBCOpenDatabase(db, kDatabaseSqlite, U16(path), 0, u"bench", __LINE__) != 1)
    return 2;
  auto params = std::make_unique<QueryParams>();
  params->QueryType = kQueryMilking;
  params->JoinId = kJoinMilkingAnimal;
  params->Db = db;
  params->SkipAnimals = params->SkipDate = params->SkipLocations = params->SkipQuantity = params->SkipHow = 1;
  QueryDlg dialog(*params);
  dialog.show();
  QApplication::processEvents();
  ReportOwnPeak("start");
  auto began = std::chrono::steady_clock::now();
  for (int run = 0; run < runs; ++run)
    if (PressGetResults(dialog) != 1) return 3;
  std::printf("query_s %.3f\n", SecondsSince(began) / runs);
  std::printf("rows %d\n", dialog.results()->records()->count());
  ReportOwnPeak("listed");
  if (exports) {
    began = std::chrono::steady_clock::now();
    const QString file = QDir::homePath() + QStringLiteral("/milkings-export");
    for (const ExportFileTypeInfo& type : ExportFileTypes())
      if (!WriteExportFile(file, type.type, ExportTableFromList(*dialog.results(), ExportRows::Streamed),
                           QStringLiteral("Milking"), FileAccess::Ordinary))
        return 4;
    QFile::remove(file);
    std::printf("exports_s %.3f\n", SecondsSince(began));
    ReportOwnPeak("exported");
  }
  return 0;
}

void RunMilkingQueryPeak(benchmark::State& state, int runs, bool exports) {
  const int milkings = int(state.range(0));
  if (!MakeMilkingFarm(milkings)) {
    state.SkipWithError("the bench farm could not be made");
    return;
  }
  ChildRun run;
  for (auto _ : state)
    run = RunSelfAsChild({"--milking-query-child", std::to_string(milkings), std::to_string(runs), exports ? "1" : "0"});
  if (!run.ok) {
    state.SkipWithError(("the child run failed: " + run.output).c_str());
    return;
  }
  const double rows = ReportedValue(run.output, "rows");
  const double start = ReportedValue(run.output, "start");
  state.counters["rows"] = rows;
  state.counters["start_MB"] = start;
  state.counters["listed_MB"] = ReportedValue(run.output, "listed");
  state.counters["peak_MB"] = run.peakMb;
  state.counters["bytes_row"] = rows > 0 ? (run.peakMb - start) * 1024 * 1024 / rows : 0;
  state.counters["query_s"] = ReportedValue(run.output, "query_s");
  if (exports) state.counters["exports_s"] = ReportedValue(run.output, "exports_s");
}

// One Get Results and the four exports.
void BM_MilkingQueryPeakExports(benchmark::State& state) { RunMilkingQueryPeak(state, 1, true); }
// Get Results three times in one window.
void BM_MilkingQueryPeakThreeRuns(benchmark::State& state) { RunMilkingQueryPeak(state, 3, false); }

BENCHMARK(BM_MilkingQueryPeakExports)->Arg(30000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_MilkingQueryPeakThreeRuns)->Arg(30000)->Arg(300000)->Arg(1000000)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--milking-query-child") == 0) {
    QApplication app(argc, argv);
    SetUpProgramApplication();  // the program's heap, as its users run it
    return MilkingQueryChild(std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]) != 0);
  }
  return RunQtBenchmarks(argc, argv);
}
