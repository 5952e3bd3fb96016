// The All Data report of a farm of 100, 1,000 and 10,000 animals (each with 20 events, 2
// milkings and, every other one, a financial record; 5 categories, 10 locations, 20
// event types): the whole report from the first query to the closed file. Beside it a
// floor that does the same reading and writing and nothing else: the same queries per
// animal through the database library, and the same lines written to a UTF-16 file one
// by one. Each iteration runs both, in turn first; the counters give each side's median
// time and the median of their ratios. Goal: under 2 s for 1,000 animals (Release),
// growing linearly from 100; within 1.5 times its floor on the larger farms.
//
// With ACRE_REPORT_COPY set to a file path, the last report of 1,000 animals is copied
// there (to look at it in a browser).
#include "db/DbTransaction.h"
#include "db/records/JoinRecords.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/QueryIo.h"
#include "db/reports/ReportGenerator.h"
#include "db/rows/RowAccess.h"
#include "db/rows/ChangeTracking.h"
#include "db/schema/Schema.h"

#include "core/texts/TextBuffer.h"

#include "BenchFarm.h"
#include "Median.h"
#include "QtBenchmarkMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>

namespace {

// Times the HTML report against a bare read and write of the same data. Farm() fills one database
// per size and keeps its handle in a static map, so a size is built once and then stays open.
// AllDataReport first writes an untimed report and splits it into lines. Each iteration then runs
// the report and the floor, which is ReadLikeTheReport followed by WriteLikeTheReport on those
// lines. The floor therefore needs that first report to have succeeded. The constants below set
// how many rows Farm() makes, and so the work of both sides.
constexpr int kEventsPerAnimal = 20;
constexpr int kMilkingsPerAnimal = 2;
constexpr int kLocations = 10;
constexpr int kEventTypes = 20;
constexpr int kCategories = 5;

// Year, month and day all move with `i`, each wrapping on its own: 30 gives 2005, 07 and 03, so
// "a20050703". Days stop at 28, which keeps the date valid in every month. Because the year wraps
// after 25, rows made in sequence are not always in date order: 24 falls in 2024 and 25 in 2000
// again.
QString StoredDay(int i) {
  return QStringLiteral("a%1%2%3")
      .arg(2000 + i % 25)
      .arg(1 + i % 12, 2, 10, QLatin1Char('0'))
      .arg(1 + i % 28, 2, 10, QLatin1Char('0'));
}

// In the benchmark's own temporary home.
QString BenchFolder() { return QDir::homePath() + QStringLiteral("/ReportBench/"); }

// A farm of `animals` animals, made once per size.
DbHandle Farm(int animals) {
  // Only a committed farm enters this map. After a failure the next call for that size starts
  // again from an empty file.
  static std::map<int, DbHandle> farms;
  if (auto found = farms.find(animals); found != farms.end()) return found->second;
  QDir().mkpath(BenchFolder());
  const QString path = BenchFolder() + QStringLiteral("Farm%1.db").arg(animals);
  // A file left by an earlier run would otherwise still be there when the new farm is made.
  QFile::remove(path);
  DbHandle db = NewBenchFarm(path);
  if (!db) return 0;
  bool ok = true;
  // One transaction spans every insert below. At 10,000 animals that is 44.5 rows per animal on
  // average plus 38 shared ones, 445,038 in all.
  DbTransaction transaction(db);
  SpecieRecord species{};
  CopyToBuffer(QStringLiteral("Goat"), species.NAME, 51);
  ok = StoreNewBenchRow(db, kTableSpecies, species, &WriteSpecie);
  RecordId categories[kCategories] = {};
  for (int c = 0; c < kCategories && ok; ++c) {
    CategoryRecord category{};
    CopyToBuffer(QStringLiteral("Herd %1").arg(c), category.NAME, 51);
    ok = StoreNewBenchRow(db, kTableCategories, category, &WriteCategory);
    // The key is read after the store because the record starts zeroed; the category links made
    // per animal need it.
    categories[c] = category.AFID_CAT;
  }
  RecordId locations[kLocations] = {};
  for (int l = 0; l < kLocations && ok; ++l) {
    LocationRecord location{};
    CopyToBuffer(QStringLiteral("Paddock %1").arg(l), location.NAME, 51);
    ok = StoreNewBenchRow(db, kTableLocations, location, &WriteLocation);
    locations[l] = location.AFID_LOC;
  }
  RecordId types[kEventTypes] = {};
  for (int t = 0; t < kEventTypes && ok; ++t) {
    EventTypeRecord type{};
    // Two digits make text order equal number order: "02" sorts before "10", where a bare "2"
    // would sort after it.
    CopyToBuffer(QStringLiteral("Event type %1").arg(t, 2, 10, QLatin1Char('0')), type.NAME, 51);
    // Runs through 1 to 10 twice over the 20 types; type 13 gets 4.
    type.TYPE = int16_t(1 + t % 10);
    ok = StoreNewBenchRow(db, kTableEventTypes, type, &WriteEventType);
    types[t] = type.AFID_ETY;
  }
  auto currency = std::make_unique<CurrencyRecord>();
  CopyToBuffer(QStringLiteral("USD"), currency->CODE, 4);
  ok = ok && StoreNewBenchRow(db, kTableCurrency, *currency, &WriteCurrency);
  auto account = std::make_unique<FinAccountRecord>();
  CopyToBuffer(QStringLiteral("Feed"), account->NAME, 256);
  ok = ok && StoreNewBenchRow(db, kTableFinAccounts, *account, &WriteFinAccount);
  // One heap record per table serves the whole loop. Each is reset to its defaults before it is
  // filled, so no field or key of the previous row carries over into the next.
  auto animal = std::make_unique<AnimalRecord>();
  auto link = std::make_unique<CategoryXrefRecord>();
  auto event = std::make_unique<EventRecord>();
  auto eventLink = std::make_unique<EventXrefRecord>();
  auto milking = std::make_unique<MilkingRecord>();
  auto money = std::make_unique<FinTransactionRecord>();
  for (int i = 0; i < animals && ok; ++i) {
    *animal = AnimalRecord{};
    animal->AFID_SPE = species.AFID_SPE;
    animal->GENDER = int16_t(1 + i % 2);
    animal->FLAGS = 0x2;
    // Four digits are enough for 10,000 animals (0000 to 9999), so ordering by name gives the
    // order of creation.
    CopyToBuffer(QStringLiteral("Animal %1").arg(i, 4, 10, QLatin1Char('0')), animal->NAME, 256);
    ok = StoreNewBenchRow(db, kTableAnimals, *animal, &WriteAnimal);
    *link = CategoryXrefRecord{};
    // Puts each animal in exactly one category, evenly spread: 1,000 animals make 200 per
    // category.
    link->AFID_CAT = categories[i % kCategories];
    link->AFID_ANI = animal->AFID_ANI;
    ok = ok && StoreNewBenchRow(db, kTableCategoryXref, *link, &WriteCategoryXref);
    for (int e = 0; e < kEventsPerAnimal && ok; ++e) {
      *event = EventRecord{};
      // With as many events per animal as event types, each animal gets every type once, starting
      // at a different one: animal 3 begins with type 3 and reaches type 0 at its event 17.
      // Changing either constant alone ends that.
      event->AFID_ETY = types[(i + e) % kEventTypes];
      CopyToBuffer(StoredDay(i + e), event->DATE, 256);
      event->AFID_LOC = locations[e % kLocations];
      // Events 0, 7 and 14 get the first text, so 3 of an animal's 20 comments differ from the
      // rest.
      CopyToBuffer(e % 7 == 0 ? QStringLiteral("wormed, blue tag") : QStringLiteral("routine check"), event->COMMENT,
                   256);
      ok = StoreNewBenchRow(db, kTableEvents, *event, &WriteEvent);
      *eventLink = EventXrefRecord{};
      // The link carries the event's key, so the event has to be stored first.
      eventLink->AFID_EVT = event->AFID_EVT;
      eventLink->AFID_ANI = animal->AFID_ANI;
      ok = ok && StoreNewBenchRow(db, kTableEventXref, *eventLink, &WriteEventXref);
    }
    for (int m = 0; m < kMilkingsPerAnimal && ok; ++m) {
      *milking = MilkingRecord{};
      milking->AFID_ANI = animal->AFID_ANI;
      CopyToBuffer(StoredDay(i + m), milking->DATE, 256);
      milking->TIME = 600 + m * 1200;
      // Spreads quantities over 2500 to 3499 and then repeats; animal 1234 gets 2734.
      milking->QUANTITY = 2500 + i % 1000;
      ok = StoreNewBenchRow(db, kTableMilking, *milking, &WriteMilking);
    }
    if (i % 2 == 0 && ok) {
      *money = FinTransactionRecord{};
      // ReadLikeTheReport finds these rows by this key and by TARGET being 1 together; a row
      // lacking either would drop out of the floor's count.
      money->AFID_XXX = animal->AFID_ANI;
      money->TARGET = 1;
      money->AFID_FNA = account->AFID_FNA;
      money->AFID_CUR = currency->AFID_CUR;
      CopyToBuffer(StoredDay(i), money->DATE, 256);
      CopyToBuffer(QStringLiteral("Feed store"), money->PAYEE, 256);
      money->AMOUNT = -1250 - i;
      ok = StoreNewBenchRow(db, kTableFinancial, *money, &WriteFinTransaction);
    }
  }
  // Every loop above stops once `ok` is false, so a single failed insert leads here without a
  // commit and the caller gets 0.
  ok = ok && transaction.Commit() == 1;
  if (!ok) return 0;
  farms[animals] = db;
  return db;
}

// What a report reads, without the report: the animals by name, then per animal its
// events (through the link), characteristics, milkings, eggs and financial records; then
// every reference table once.
int64_t ReadLikeTheReport(DbHandle db) {
  int64_t rows = 0;
  // Each query binds its own columns, as the report's do.
  std::unique_ptr<ColumnBinding[]> fresh;
  // Replaces the array on each call and frees the one before, so a returned pointer lasts only
  // until the next call. Queries must therefore run one after another, never one inside another's
  // row callback.
  const auto bound = [&] {
    fresh = std::make_unique<ColumnBinding[]>(kDescriptorColumnSlots + 1);
    return fresh.get();
  };
  auto animal = std::make_unique<AnimalRecord>();
  std::vector<RecordId> animals;
  // Collects just the keys, so this query has finished before the per-animal queries begin and its
  // bindings are released.
  ForEachRow(db, TableList, kTableAnimals, Conditions{}, bound(), animal.get(),
             [&](const AnimalRecord& a) { animals.push_back(a.AFID_ANI); }, kOpSelectCursor,
             TableOrdinal(kTableAnimals, u"NAME"));
  const int j = kJoinEventXrefEvent;
  auto joined = std::make_unique<EventXrefEventJoinRecord>();
  auto characteristic = std::make_unique<CharacteristicRecord>();
  auto milking = std::make_unique<MilkingRecord>();
  auto egg = std::make_unique<EggRecord>();
  auto money = std::make_unique<FinTransactionRecord>();
  // Generic, so one callback serves every record type. It looks at no field: the floor pays for
  // fetching rows and not for using them.
  const auto count = [&](const auto&) { ++rows; };
  for (RecordId key : animals) {
    // The first condition ties each link to its event, the second keeps one animal's links.
    // AFID_EVT exists in both tables, which is why the column lookups also name the table.
    ForEachRow(db, JoinList, j,
               Conditions{JoinCondition(ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEventXref"),
                                        ColumnOrdinal(JoinList, j, u"AFID_EVT", u"dbEvent")),
                          Int32Condition(ColumnOrdinal(JoinList, j, u"AFID_ANI", u"dbEventXref"), key)},
               bound(), joined.get(), count, kOpSelectCursor, ColumnOrdinal(JoinList, j, u"DATE", u"dbEvent"));
    // Farm() stores no characteristics, nor eggs further down, yet both queries still run once per
    // animal and their cost belongs in the floor.
    ForEachRow(db, TableList, kTableCharacteristics,
               Conditions{Int32Condition(TableOrdinal(kTableCharacteristics, u"AFID_ANI"), key)}, bound(),
               characteristic.get(), count);
    ForEachRow(db, TableList, kTableMilking, Conditions{Int32Condition(TableOrdinal(kTableMilking, u"AFID_ANI"), key)},
               bound(), milking.get(), count, kOpSelectCursor, TableOrdinal(kTableMilking, u"DATE"));
    ForEachRow(db, TableList, kTableEggs, Conditions{Int32Condition(TableOrdinal(kTableEggs, u"AFID_ANI"), key)},
               bound(), egg.get(), count, kOpSelectCursor, TableOrdinal(kTableEggs, u"DATE"));
    ForEachRow(db, TableList, kTableFinancial,
               Conditions{Int32Condition(TableOrdinal(kTableFinancial, u"AFID_XXX"), key),
                          IntCondition(TableOrdinal(kTableFinancial, u"TARGET"), kValueInt16, 1)},
               bound(), money.get(), count, kOpSelectCursor, TableOrdinal(kTableFinancial, u"DATE"));
  }
  auto location = std::make_unique<LocationRecord>();
  ForEachRow(db, TableList, kTableLocations, Conditions{}, bound(), location.get(), count);
  auto type = std::make_unique<EventTypeRecord>();
  ForEachRow(db, TableList, kTableEventTypes, Conditions{}, bound(), type.get(), count);
  auto category = std::make_unique<CategoryRecord>();
  ForEachRow(db, TableList, kTableCategories, Conditions{}, bound(), category.get(), count);
  // The animals went into the vector and not through `count`, so they are added here. The rows
  // Farm() stores for 100 animals give 2,385: 2,000 events, 200 milkings, 50 financial records, 35
  // reference rows and the 100 animals.
  return rows + int64_t(animals.size());
}

// The report's lines, written one by one as the report writes them.
void WriteLikeTheReport(const QStringList& lines, const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
  // The byte order mark of little-endian UTF-16, which ReportLines skips when it reads a report.
  file.write("\xFF\xFE", 2);
  for (const QString& line : lines) {
    const QString text = line + QStringLiteral("\r\n");
    // The size counts 16-bit units, hence the doubling: a line of 10 units becomes 12 with its
    // line end, or 24 bytes.
    file.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  }
}

// Skips the two bytes of the mark before decoding. A file that ends with a line break yields an
// empty last entry, which the "lines" counter includes. An unreadable file yields an empty list.
QStringList ReportLines(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringDecoder decode(QStringDecoder::Utf16LE);
  const QString text = decode(file.readAll().mid(2));
  return text.split(QStringLiteral("\r\n"));
}

void AllDataReport(benchmark::State& state) {
  const int animals = int(state.range(0));
  // Built before the timed loop, so making the farm is in none of the figures.
  const DbHandle db = Farm(animals);
  if (!db) {
    state.SkipWithError("the farm could not be made");
    return;
  }
  ReportRequest request;
  request.farmName = QStringLiteral("Bench");
  request.reportsFolder = BenchFolder();
  request.title = QStringLiteral("All Data %1").arg(animals);
  request.options = DefaultReportOptions(kReportAllData);
  request.started = QDateTime(QDate(2024, 5, 1), QTime(9, 0));
  // The floor's lines: the report's own, taken once.
  const ReportResult first = WriteHtmlReport(db, request);
  if (!first.written) {
    state.SkipWithError(first.message.toUtf8().constData());
    return;
  }
  const QStringList lines = ReportLines(first.path);
  const QString floorPath = BenchFolder() + QStringLiteral("floor.htm");
  std::vector<double> report, floor, ratios;
  int64_t rows = 0;
  bool reportFirst = true;
  for (auto _ : state) {
    double reportSeconds = 0, floorSeconds = 0;
    for (int side = 0; side < 2; ++side) {
      QElapsedTimer timer;
      timer.start();
      // True for side 0 when the report goes first and for side 1 when it goes second, so each
      // side runs exactly once per iteration. Swapping the order keeps one side from always
      // profiting from caches the other has just warmed.
      if ((side == 0) == reportFirst) {
        const ReportResult result = WriteHtmlReport(db, request);
        if (!result.written) state.SkipWithError("the report failed");
        reportSeconds = double(timer.nsecsElapsed()) * 1e-9;
      } else {
        rows = ReadLikeTheReport(db);
        WriteLikeTheReport(lines, floorPath);
        floorSeconds = double(timer.nsecsElapsed()) * 1e-9;
      }
    }
    reportFirst = !reportFirst;
    report.push_back(reportSeconds);
    floor.push_back(floorSeconds);
    // Dividing within an iteration compares two runs made close together, so slow drift of the
    // machine largely cancels out. The result need not equal report_ms divided by floor_ms.
    ratios.push_back(floorSeconds > 0 ? reportSeconds / floorSeconds : 0);
  }
  state.counters["report_ms"] = Median(report) * 1e3;
  state.counters["floor_ms"] = Median(floor) * 1e3;
  state.counters["ratio"] = Median(ratios);
  state.counters["rows"] = double(rows);
  state.counters["lines"] = double(lines.size());
  if (const char* copy = std::getenv("ACRE_REPORT_COPY"); copy && animals == 1000) {
    // QFile::copy does not overwrite, so an older copy has to go first.
    QFile::remove(QString::fromLocal8Bit(copy));
    QFile::copy(first.path, QString::fromLocal8Bit(copy));
  }
}
// The benchmark's own time per iteration covers both sides together; the report alone is in
// report_ms. Over five iterations the report goes first in three and the floor in two.
BENCHMARK(AllDataReport)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return RunQtBenchmarks(argc, argv); }
