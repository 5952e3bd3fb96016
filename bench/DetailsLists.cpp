// Selecting an animal with 200, 2,000 and 20,000 events, 200 breedings and 500 milking
// records: the first details list filled with its rows and their texts and put in order,
// then the second with the records of the selected milking group and their texts, both
// laid out and painted. Goals: the time grows linearly with the events; 2,000 events
// under 50 ms, 20,000 under 150 ms.
#include "details/RecordDetailsList.h"
#include "details/RecordDetailsTexts.h"
#include "details/FieldDetailsList.h"
#include "details/FieldDetailsTexts.h"
#include "details/DetailsSort.h"

#include "core/settings/GeneralOptions.h"
#include "core/quantities/Quantity.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/rows/RowIo.h"
#include "db/schema/Schema.h"
#include "ui/lists/ListView.h"

#include "QtBenchmarkMain.h"

#include <QDate>
#include <QDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The farm is made with these counts, and SelectAnimal checks the filled lists against them.
constexpr int kMilkings = 500;
constexpr int kBreedings = 200;

// The pointer leads into the string's own buffer, so it is good only while that string lives
// unchanged.
const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

// Stored dates, one a day from 2015 on.
QString StoredDay(int day) { return QStringLiteral("a") + QDate(2015, 1, 1).addDays(day).toString(u"yyyyMMdd"); }

// A farm with one cow: `events` events of 20 types at 10 locations, 200 breedings with
// a bull of which she is the dam, 500 milkings.
// Answers the cow's key (0 on failure) and its first milking's.
RecordId CreateBenchFarm(DbHandle db, const QString& path, int events, RecordId* firstMilking) {
  if (fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, U16(path)) != 1 ||
      fnODBCOpenDatabase(db, kDatabaseSqlite, U16(path), 0, u"bench", __LINE__) != 1)
    return 0;
  // The counters are loaded before the first NewRecordId call, which draws the keys for all rows
  // below.
  LoadKeyCounters(db);
  // All rows go into one transaction, committed only at the end and only if each write succeeded.
  DbTransaction transaction(db);
  bool ok = true;
  RecordId locations[10] = {};
  for (RecordId& location : locations) {
    LocationRecord record{};
    // The key is kept in the array as well as in the record, since the events below refer to it.
    record.AFID_LOC = location = NewRecordId(db, kTableLocations, 0);
    record.MODIFIED = kNewRow;
    CopyToBuffer(QStringLiteral("Field %1").arg(location), record.NAME, 51);
    GetNowTimestamp(record.TIMESTAMP);
    ok = ok && WriteLocation(db, record) == 1;
  }
  RecordId types[20] = {};
  for (int i = 0; i < 20; ++i) {
    EventTypeRecord record{};
    record.AFID_ETY = types[i] = NewRecordId(db, kTableEventTypes, 0);
    record.MODIFIED = kNewRow;
    // Gives the values 1 to 10, each to two of the 20 event types.
    record.TYPE = static_cast<int16_t>(i % 10 + 1);
    CopyToBuffer(QStringLiteral("Event type %1").arg(i), record.NAME, 51);
    GetNowTimestamp(record.TIMESTAMP);
    ok = ok && WriteEventType(db, record, false) == 1;
  }
  auto cow = std::make_unique<AnimalRecord>();
  cow->AFID_ANI = NewRecordId(db, kTableAnimals, 0);
  cow->MODIFIED = kNewRow;
  cow->GENDER = 2;
  CopyToBuffer(QStringLiteral("Daisy"), cow->NAME, 256);
  GetNowTimestamp(cow->TIMESTAMP);
  ok = ok && WriteAnimal(db, *cow, false) == 1;
  auto event = std::make_unique<EventRecord>();
  for (int i = 0; i < events && ok; ++i) {
    // One record on the heap serves all events, so what the event before left in it is cleared
    // first.
    ClearRecord(*event);
    event->AFID_EVT = NewRecordId(db, kTableEvents, 0);
    event->MODIFIED = kNewRow;
    // Event 27 gets types[7] and locations[7]. As 20 is a multiple of 10, an event type always
    // comes with the same location.
    event->AFID_ETY = types[i % 20];
    event->AFID_LOC = locations[i % 10];
    // Day 0 is stored as "a20150101", and each further event is one day later.
    CopyToBuffer(StoredDay(i), event->DATE, 256);
    CopyToBuffer(QStringLiteral("Checked and well"), event->COMMENT, 256);
    GetNowTimestamp(event->TIMESTAMP);
    // An event row does not name the animal; this second row links the two by their keys. An event
    // therefore costs two writes, and both must succeed.
    EventXrefRecord link{};
    link.AFID_EVX = NewRecordId(db, kTableEventXref, 0);
    link.MODIFIED = kNewRow;
    link.AFID_EVT = event->AFID_EVT;
    link.AFID_ANI = cow->AFID_ANI;
    GetNowTimestamp(link.TIMESTAMP);
    ok = WriteEvent(db, *event, false) == 1 && WriteEventXref(db, link, false) == 1;
  }
  auto bull = std::make_unique<AnimalRecord>();
  bull->AFID_ANI = NewRecordId(db, kTableAnimals, 0);
  bull->MODIFIED = kNewRow;
  bull->GENDER = 1;
  CopyToBuffer(QStringLiteral("Duke"), bull->NAME, 256);
  GetNowTimestamp(bull->TIMESTAMP);
  ok = ok && WriteAnimal(db, *bull, false) == 1;
  auto breeding = std::make_unique<BreedingRecord>();
  auto result = std::make_unique<BreedingXrefRecord>();
  for (int i = 0; i < kBreedings && ok; ++i) {
    ClearRecord(*breeding);
    breeding->AFID_BRD = NewRecordId(db, kTableBreeding, 0);
    breeding->MODIFIED = kNewRow;
    breeding->AFID_SIRE = bull->AFID_ANI;
    CopyToBuffer(StoredDay(i * 3), breeding->DATE, 256);
    GetNowTimestamp(breeding->TIMESTAMP);
    ClearRecord(*result);
    result->AFID_BRX = NewRecordId(db, kTableBreedingXref, 0);
    result->MODIFIED = kNewRow;
    result->AFID_BRD = breeding->AFID_BRD;
    result->AFID_ANI = cow->AFID_ANI;
    // The three values of TYPE take turns: 2, 1, 0, then 2 again. Only a row of type 2 gets a
    // DLVDATE, 280 days after its breeding: for i = 3 that is day 9 and day 289.
    result->TYPE = static_cast<int16_t>(i % 3 == 0 ? 2 : i % 3 == 1 ? 1 : 0);
    if (result->TYPE == 2) CopyToBuffer(StoredDay(i * 3 + 280), result->DLVDATE, 256);
    GetNowTimestamp(result->TIMESTAMP);
    ok = WriteRowRecord(db, TableList, kTableBreeding, breeding.get()) == 1 &&
         WriteRowRecord(db, TableList, kTableBreedingXref, result.get()) == 1;
  }
  for (int i = 0; i < kMilkings && ok; ++i) {
    MilkingRecord milking{};
    milking.AFID_MLK = NewRecordId(db, kTableMilking, 0);
    milking.MODIFIED = kNewRow;
    milking.AFID_ANI = cow->AFID_ANI;
    CopyToBuffer(StoredDay(i), milking.DATE, 256);
    // Amounts run from 300 to 349 and start over; each third record is in gallons, the others in
    // quarts. Record 0 is 300 gallons, record 1 is 301 quarts.
    milking.QUANTITY = static_cast<int32_t>(MakeQuantity(300 + i % 50, i % 3 ? kUnitQuarts : kUnitGallons));
    GetNowTimestamp(milking.TIMESTAMP);
    ok = WriteMilking(db, milking, false) == 1;
    if (i == 0) *firstMilking = milking.AFID_MLK;
  }
  // Commit is tried only when all writes succeeded, and the key is answered only when the commit
  // succeeded too, so the caller needs to test nothing but 0.
  return ok && transaction.Commit() == 1 ? cow->AFID_ANI : 0;
}

void SelectAnimal(benchmark::State& state) {
  const int events = static_cast<int>(state.range(0));
  // The number of events is part of the file name, so the three runs make three separate farms.
  const QString path = QDir::homePath() + QStringLiteral("/Bench%1.db").arg(events);
  DbHandle db = 0;
  fnODBCGetHandle(&db, 0);
  RecordId firstMilking = 0;
  const RecordId cow = CreateBenchFarm(db, path, events, &firstMilking);
  if (cow == 0) {
    state.SkipWithError("the farm could not be made");
    return;
  }
  // Milking in one group: its 500 records go into the second list.
  GeneralOptions options = LoadGeneralOptions();
  // The options are loaded, changed in this one member and saved whole, so the other settings keep
  // their values.
  options.groupingMilk = 0;
  SaveGeneralOptions(options);

  // One reader is shared by the texts of both lists, the sort order and the context. The context
  // holds only a plain pointer, so this shared pointer has to live as long as the context is used.
  auto reader = std::make_shared<DetailRecordReader>(db);
  DetailsContext context;
  context.database = db;
  context.reader = reader.get();
  RecordListView details1;
  RecordListView details2;
  SetDetails1ListTexts(&details1, reader);
  SetDetails2ListTexts(&details2, reader, [] { return DetailsEditState{}; });
  const RecordListModel::Comparator order = Details1Comparator(&details1, reader);
  PrepareListView(&details1, 1020, 0);
  PrepareListView(&details2, 1025, 1);
  details1.resize(600, 400);
  details2.resize(600, 400);
  details1.show();
  details2.show();

  int rows1 = 0;
  int rows2 = 0;
  for (auto _ : state) {
    // The milking group is selected again, as after a click on it.
    FillDetails1List(context, &details1, order, 3, cow, firstMilking, kRowMilking);
    // The second list is emptied each round, so that the count taken below is of this round's
    // rows.
    details2.records()->clear();
    // The second list depends on what is selected in the first, so the first must be filled before
    // the node is looked up.
    const ListNode* selected = DetailNodeAt(&details1, GetSelectedListItem(&details1));
    FillDetails2List(context, &details2, selected);
    // Laid out and painted, as the window shows them.
    benchmark::DoNotOptimize(details1.grab());
    // grab() draws the widget into a pixmap at once, so layout and painting fall inside the timed
    // round instead of waiting for the event loop.
    benchmark::DoNotOptimize(details2.grab());
    rows1 = details1.records()->count();
    rows2 = details2.records()->count();
  }
  state.counters["details1_rows"] = rows1;
  state.counters["details2_rows"] = rows2;
  // Guards against a good time that comes from lists left short: with 2,000 events the first must
  // hold 2,000 + 3 + 200 = 2,203 rows and the second 500.
  if (rows1 != events + 3 + kBreedings || rows2 != kMilkings) state.SkipWithError("the lists did not fill as expected");
  fnODBCCloseDatabase(db, u"bench", __LINE__);
  fnODBCReleaseHandle(db);
}

}  // namespace

// The argument is the number of events. The farm is made once per argument, before the timed loop,
// and then selected ten times.
BENCHMARK(SelectAnimal)->Arg(200)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv) {
  const int status = RunQtBenchmarks(argc, argv);
  std::printf("Goals: linear growth; 2,000 events under 50 ms, 20,000 under 150 ms (both lists).\n");
  return status;
}
