// The reminders as the lists load and show them: the status filter and the count-only
// load, the cell texts, the order, the find test, and deleting and completing a listed
// reminder.
#include "db/FarmFixture.h"
#include "db/FarmRows.h"

#include "core/dates/Clock.h"
#include "core/settings/RegionalState.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "db/reminders/ReminderList.h"
#include "db/reminders/ReminderSave.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Runs the reminder list code against a fresh farm database, with the clock fixed at 10 March
// 2024, 09:00, so that "due" and "overdue" have one answer. Tests store rows through AddReminder
// and read them back through Load, which checks on the way that the row callback and the count
// agree. The cell text, sort and find tests build records in memory instead. The deletion and
// completion tests take a row from Load, hand it to the command and query the tables afterwards.
// Some of them install a trigger that refuses the write, to see what a failed command leaves
// behind.
class ReminderListTest : public FarmDbTest {
 protected:
  void SetUp() override {
    // The regional state and the clock are set before the base SetUp, so the farm is already
    // created under them. TearDown closes the farm first and then resets both, because they live
    // outside the fixture and would otherwise carry over into later tests.
    SetRegionalState(RegionalStateForLocale(1033));
    SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    FarmDbTest::SetUp();
  }
  void TearDown() override {
    FarmDbTest::TearDown();
    SetClockForTests(std::nullopt);
    SetRegionalState(RegionalState{});
  }

  // Stores one reminder and returns its record id. The defaults give a general reminder with no
  // owner, no time and no lead time, so a test names just what it is about. A lead time is
  // preNotify counted in the unit held in flags: 2 with kReminderUnitWeeks is two weeks.
  RecordId AddReminder(const char16_t* task, const char16_t* date, int32_t flags = kReminderUnitDays,
                       int16_t preNotify = 0, int16_t target = kReminderTypeGeneral, RecordId owner = 0,
                       int32_t time = 0) {
    return Insert<ReminderRecord>(db_, kTableReminders,
                                  [](DbHandle d, ReminderRecord& r) { return WriteReminder(d, r, false); },
                                  [&](ReminderRecord& r) {
                                    CopyToField(r.TASK, task);
                                    CopyToField(r.DATE, date);
                                    r.FLAGS = flags;
                                    r.REMINDER = preNotify;
                                    r.TARGET = target;
                                    r.AFID_XXX = owner;
                                    r.TIME = time;
                                  });
  }

  // Loads the same list twice, once with a row callback and once with an empty one, which counts
  // without delivering rows. Both counts must equal the number of rows delivered. They start at
  // -1, so a load that leaves its count unwritten fails even for an empty list.
  std::vector<ReminderRecord> Load(int filter, int16_t target = kReminderTypeAllListGeneral, RecordId key = 0,
                                   const char16_t* farm = u"") {
    std::vector<ReminderRecord> rows;
    int count = -1, counted = -1;
    EXPECT_EQ(LoadReminderList(db_, key, target, filter, farm, [&](const ReminderRecord& r) { rows.push_back(r); },
                               &count),
              1);
    EXPECT_EQ(LoadReminderList(db_, key, target, filter, farm, {}, &counted), 1);
    EXPECT_EQ(count, int(rows.size()));
    EXPECT_EQ(counted, count);
    return rows;
  }
  // A set drops the load order and any repeated task, so tests using this need distinct task
  // texts.
  static std::set<QString> Tasks(const std::vector<ReminderRecord>& rows) {
    std::set<QString> tasks;
    for (const ReminderRecord& r : rows) tasks.insert(QString::fromUtf16(r.TASK));
    return tasks;
  }
};

TEST_F(ReminderListTest, TheFilterPassesItsRowsAndTheCountAgrees) {
  AddReminder(u"overdue", u"a20240305");
  // The lead time of two weeks before 15 March starts on 1 March, so this is due on the 10th
  // without being overdue. The blanks around the date must not stop it from being read.
  AddReminder(u"due in the lead time", u" a20240315 ", kReminderUnitWeeks, 2);
  // One day before 1 May is 30 April, well after the fixed clock, so this is active but not due.
  AddReminder(u"later", u"a20240501", kReminderUnitDays, 1);
  AddReminder(u"done", u"a20240301", kReminderUnitDays | kReminderCompleted);
  AddReminder(u"no date", u"");
  // Noon is still three hours ahead of the fixed clock, yet the reminder is expected among the
  // overdue ones: its date alone decides here.
  AddReminder(u"today at noon", u"a20240310", kReminderUnitDays, 0, kReminderTypeGeneral, 0, 1200001);
  const std::set<QString> active = {"overdue", "due in the lead time", "later", "no date", "today at noon"};
  std::set<QString> all = active;
  all.insert("done");
  // The due rows include the overdue ones, and the undated reminder passes as active but is
  // neither due nor overdue. The value 7 lies outside the named filters and must behave like the
  // filter for all rows.
  const std::pair<int, std::set<QString>> cases[] = {
      {kReminderFilterAll, all},
      {kReminderFilterActive, active},
      {kReminderFilterDue, {"overdue", "due in the lead time", "today at noon"}},
      {kReminderFilterOverdue, {"overdue", "today at noon"}},
      {kReminderFilterCompleted, {"done"}},
      {7, all},
  };
  for (const auto& [filter, tasks] : cases) EXPECT_EQ(Tasks(Load(filter)), tasks) << filter;
}

TEST_F(ReminderListTest, OneRecordsRemindersWithTheirTargetTextAndFarm) {
  const RecordId bella = AddAnimal(db_, 0, u"Bella");
  const RecordId duke = AddAnimal(db_, 0, u"Duke");
  AddReminder(u"Bella's", u"a20240401", kReminderUnitDays, 0, kReminderTypeAnimal, bella);
  AddReminder(u"Bella's too", u"a20240402", kReminderUnitDays, 0, kReminderTypeAnimal, bella);
  AddReminder(u"Duke's", u"a20240401", kReminderUnitDays, 0, kReminderTypeAnimal, duke);
  // This one is stored with the list-wide type itself as its TARGET, not with
  // kReminderTypeGeneral. That is why the last load of this test, which asks for
  // kReminderTypeGeneral, finds nothing.
  AddReminder(u"general", u"a20240401", kReminderUnitDays, 0, kReminderTypeAllListGeneral);

  // Type and key together select the owner's rows, so Duke's reminder stays out although it has
  // the same type. The target text comes from the animal's name, while the farm name is the one
  // passed to the load.
  const auto rows = Load(kReminderFilterAll, kReminderTypeAnimal, bella, u"North Farm");
  EXPECT_EQ(Tasks(rows), (std::set<QString>{"Bella's", "Bella's too"}));
  for (const ReminderRecord& r : rows) {
    EXPECT_EQ(QString::fromUtf16(r.targetText), "Bella");
    EXPECT_EQ(QString::fromUtf16(r.farmName), "North Farm");
  }
  // With the list-wide type and key 0 the load returns reminders of every stored type, hence all
  // four.
  const auto everything = Load(kReminderFilterAll);
  EXPECT_EQ(everything.size(), 4u);
  const auto general = std::find_if(everything.begin(), everything.end(),
                                    [](const ReminderRecord& r) { return r.TARGET == kReminderTypeAllListGeneral; });
  ASSERT_NE(general, everything.end());
  EXPECT_EQ(QString::fromUtf16(general->targetText), "n/a");
  // The general reminders of the general list: TARGET 0 only.
  EXPECT_TRUE(Load(kReminderFilterAll, kReminderTypeGeneral, 0).empty());
}

TEST_F(ReminderListTest, AFarmWithoutTheTableSaysSo) {
  Exec("DROP TABLE dbReminder");
  int count = -1;
  // A missing table makes the load return 0 and still set the count, which goes from -1 to 0. The
  // reason is left as the last error on the handle, so it has to be read before another call on
  // that handle.
  EXPECT_EQ(LoadReminderList(db_, 0, -1, kReminderFilterDue, u"", {}, &count), 0);
  EXPECT_EQ(fnODBCGetLastError(db_, nullptr, 0, nullptr), kDbErrNoSuchTable);
  EXPECT_EQ(count, 0);
}

TEST_F(ReminderListTest, CellTexts) {
  auto r = std::make_unique<ReminderRecord>();
  CopyToField(r->farmName, u"North");
  CopyToField(r->targetText, u"Bella");
  CopyToField(r->TASK, u"Vaccinate");
  CopyToField(r->RESULT, u"given");
  CopyToField(r->DATE, u"a20240305");
  r->TARGET = kReminderTypeAnimal;
  // The lambda reads the record by reference, so each change to it below shows in the next cell
  // text. TIME is still 0 at first, and the date cell then shows the date without a time.
  const auto cell = [&](int column) { return ReminderCellText(*r, column, 0); };
  EXPECT_EQ(cell(kReminderColumnFarm), "North");
  EXPECT_EQ(cell(kReminderColumnType), "Animal");
  EXPECT_EQ(cell(kReminderColumnTarget), "Bella");
  EXPECT_EQ(cell(kReminderColumnDate), FormatStoredDate(QStringLiteral("a20240305"), 0));
  EXPECT_EQ(cell(kReminderColumnTask), "Vaccinate");
  EXPECT_EQ(cell(kReminderColumnResult), "given");
  r->TIME = 1305001;  // 13:05
  EXPECT_EQ(cell(kReminderColumnDate), FormatStoredDate(QStringLiteral("a20240305"), 0) + " at " + FormatTime(1305001));

  // Completed wins over a date that has passed. One week before 15 March is 8 March, so that row
  // is due on the 10th; one day before is 14 March, so that row has no status yet. Without a date
  // the status is empty too.
  const std::tuple<int32_t, int16_t, const char16_t*, const char*> statuses[] = {
      {kReminderCompleted, 0, u"a20240305", "Completed"},
      {0, 0, u"a20240305", "Overdue"},
      {kReminderUnitWeeks, 1, u"a20240315", "Due"},
      {kReminderUnitDays, 1, u"a20240315", ""},
      {0, 0, u"", ""},
  };
  for (const auto& [flags, count, date, text] : statuses) {
    r->FLAGS = flags;
    r->REMINDER = count;
    CopyToField(r->DATE, date);
    EXPECT_EQ(cell(kReminderColumnStatus), text) << text;
  }
  // A count of 0 reads "None" whatever the unit, and a count without a unit bit reads "Unknown".
  // The 16-bit count is shown as unsigned, so -1 becomes 65535.
  const std::tuple<int32_t, int16_t, const char*> preNotify[] = {
      {kReminderUnitWeeks, 2, "2 Weeks"}, {0, 3, "Unknown"}, {kReminderUnitYears, 0, "None"}, {kReminderUnitDays, -1, "65535 Days"}};
  for (const auto& [flags, count, text] : preNotify) {
    r->FLAGS = flags;
    r->REMINDER = count;
    EXPECT_EQ(cell(kReminderColumnPreNotify), text);
  }
}

TEST_F(ReminderListTest, RowsOrderByDateTimeAndFarmOrByTheSortColumn) {
  const auto row = [](const char16_t* farm, const char16_t* date, int32_t time, int32_t unit, int16_t count,
                      const char16_t* task) {
    ReminderRecord r{};
    CopyToField(r.farmName, farm);
    CopyToField(r.DATE, date);
    r.TIME = time;
    r.FLAGS = unit;
    r.REMINDER = count;
    CopyToField(r.TASK, task);
    return r;
  };
  // The task letters name the rows in the results below. Three rows share a date and two of these
  // also share the time, so the time and then the farm have to settle their order.
  std::vector<ReminderRecord> rows = {
      row(u"West", u"a20240305", 0, kReminderUnitDays, 40, u"b"),
      row(u"East", u"a20240305", 0, kReminderUnitWeeks, 1, u"C"),
      row(u"East", u"a20240305", 1405001, kReminderUnitYears, 1, u"a"),
      row(u"East", u"a20240301", 900001, 0, 9, u"d"),
  };
  // Sorts the shared rows in place and returns their task letters in order. Each call starts from
  // the order the previous one left, and the stable sort keeps that order for rows that compare
  // equal.
  const auto order = [&](int column, int direction) {
    std::stable_sort(rows.begin(), rows.end(), [&](const ReminderRecord& a, const ReminderRecord& b) {
      return CompareReminderRows(a, b, column, direction, {}) < 0;
    });
    QString tasks;
    for (const ReminderRecord& r : rows) tasks += QString::fromUtf16(r.TASK);
    return tasks;
  };
  // Column -1 means no sort column: 1 March comes first, then the 5 March rows without a time,
  // East before West, then the one with a time.
  EXPECT_EQ(order(-1, -1), "dCba");  // the direction plays no part
  // Descending puts the later time first within 5 March, but C stays ahead of b, so the rows that
  // tie on date and time are not reversed.
  EXPECT_EQ(order(kReminderColumnDate, -1), "aCbd");
  // Lead times are compared in days, not by their counts: d has the count 9 but no unit and so
  // ranks as 0, while one week ranks below 40 days.
  EXPECT_EQ(order(kReminderColumnPreNotify, 1), "dCba");  // 0, 7, 40, 365 days
  EXPECT_EQ(order(kReminderColumnTask, 1), "abCd");       // case ignored
}

TEST_F(ReminderListTest, FindLooksInTaskAndResultIgnoringCase) {
  ReminderRecord r{};
  CopyToField(r.TASK, u"Vaccination of the herd");
  EXPECT_TRUE(ReminderMatchesFind(u"vacc", r));
  CopyToField(r.TASK, u"Deworm");
  EXPECT_FALSE(ReminderMatchesFind(u"vacc", r));
  CopyToField(r.RESULT, u"VACCINE GIVEN");
  EXPECT_TRUE(ReminderMatchesFind(u"vacc", r));
  // An empty search text matches any record, so it hides no row.
  EXPECT_TRUE(ReminderMatchesFind(u"", r));
}

// A list row holds the reminder's texts as long as they are, not at the record's
// capacities; the commands on a row get the whole record back from it, texts at their
// full length included.
TEST_F(ReminderListTest, AListedRowGivesBackItsRecordAndSharesTheTextsItsLoadRepeats) {
  // The record starts zeroed and the comparison covers all its bytes, so unused space behind the
  // texts must come back as zeros as well. Any field that the row fails to carry, such as the
  // repeat count, breaks the match.
  auto record = std::make_unique<ReminderRecord>();
  record->AFID_REM = 41;
  record->MODIFIED = 0x20000;
  record->AFID_XXX = 7;
  record->TARGET = kReminderTypeEvent;
  record->FLAGS = kReminderNextPlanned | kReminderUnitWeeks | kReminderCompleted;
  record->TIME = 1430001;
  record->REMINDER = int16_t(-2);  // read as unsigned
  CopyToField(record->TASK, QString(255, u'T'));
  CopyToField(record->DATE, u"a20240501");
  CopyToField(record->RESULT, QString(255, u'Ω'));
  CopyToField(record->TIMESTAMP, u"20240301120000");
  CopyToField(record->farmName, QString(35, u'F'));
  CopyToField(record->targetText, QString(255, u'x'));
  record->replication.repeatCount = 12;
  const ListedReminder listed(*record);
  const auto back = std::make_unique<ReminderRecord>(listed.record());
  EXPECT_EQ(std::memcmp(back.get(), record.get(), sizeof(ReminderRecord)), 0);

  const RecordId animal = AddAnimal(db_, 0, u"Daisy");
  for (const char16_t* task : {u"Weigh", u"Weigh", u"Drench"})
    AddReminder(task, u"a20240305", kReminderUnitDays, 0, kReminderTypeAnimal, animal);
  std::vector<ListedReminder> rows;
  int count = 0;
  ASSERT_EQ(LoadListedReminders(db_, 0, kReminderTypeAllListGeneral, kReminderFilterAll, u"Hill",
                                [&](ListedReminder&& row) { rows.push_back(std::move(row)); }, &count),
            1);
  ASSERT_EQ(rows.size(), 3u);
  for (const ListedReminder& row : rows) {
    EXPECT_EQ(row.farmName, "Hill");
    EXPECT_EQ(row.targetText, "Daisy");
    // Equal constData pointers show that the rows use one text buffer between them; comparing the
    // texts alone would also pass for separate copies.
    EXPECT_EQ(row.farmName.constData(), rows[0].farmName.constData());
    EXPECT_EQ(row.targetText.constData(), rows[0].targetText.constData());
    EXPECT_EQ(row.date.constData(), rows[0].date.constData());
  }
  EXPECT_EQ(rows[1].task.constData(), rows[0].task.constData());
  EXPECT_EQ(rows[2].task, "Drench");
}

// Deleting this reminder changes two tables, so the test first makes the delete fail and then lets
// it through. Either both changes take effect or neither does.
TEST_F(ReminderListTest, DeletingANextPlannedReminderClearsTheEventsDateInTheSameTransaction) {
  const RecordId event = AddEvent(db_, [](EventRecord& e) { CopyToField(e.NEXTPLANNED, u"a20240501"); });
  const RecordId planned = AddReminder(u"Booster", u"a20240501", kReminderNextPlanned | kReminderUnitDays, 0,
                                       kReminderTypeEvent, event);
  // Fetches the row through the list load, so the command gets a record as the list would hand it
  // over. A missing key is reported as a failure and yields an empty record.
  const auto listed = [&](RecordId key) {
    for (const ReminderRecord& r : Load(kReminderFilterAll))
      if (r.AFID_REM == key) return r;
    ADD_FAILURE() << "not listed";
    return ReminderRecord{};
  };
  const ReminderRecord row = listed(planned);
  EXPECT_EQ(ReminderDeletionOf(row), ReminderDeletion::kClearsEventDate);

  // The reminder cannot be deleted: the event keeps its date.
  Exec("CREATE TRIGGER Refuse BEFORE DELETE ON dbReminder BEGIN SELECT RAISE(ABORT, 'kept'); END");
  QString error;
  // The refused delete returns 0 and passes the trigger's message on in the error text. The
  // event's date must survive, whichever of the two writes comes first.
  EXPECT_EQ(DeleteListedReminder(db_, row, &error), 0);
  EXPECT_TRUE(error.contains("kept")) << error.toStdString();
  EXPECT_EQ(QueryOne("SELECT NEXTPLANNED FROM dbEvent"), "a20240501");
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "1");

  Exec("DROP TRIGGER Refuse");
  ASSERT_EQ(DeleteListedReminder(db_, row, &error), 1);
  // The date is now blank, and the event's MODIFIED has the bit 0x20000, which is 131072 in
  // decimal. QueryOne joins the columns with a bar, so the empty date leaves nothing before it.
  EXPECT_EQ(QueryOne("SELECT trim(NEXTPLANNED), MODIFIED & 0x20000 FROM dbEvent"), "|131072");
  EXPECT_EQ(QueryOne("SELECT count(*) FROM dbReminder"), "0");
}

// Covers the deletions that leave the event alone. An event's reminder without the next-planned
// flag is refused here and stays stored. One that has the flag but no date, and a breeding due
// date, are deleted by themselves, so the event keeps its 1 May date.
TEST_F(ReminderListTest, WhatADeleteTouches) {
  const RecordId event = AddEvent(db_, [](EventRecord& e) { CopyToField(e.NEXTPLANNED, u"a20240501"); });
  const RecordId other = AddReminder(u"event's own", u"a20240501", kReminderUnitDays, 0, kReminderTypeEvent, event);
  const RecordId undated =
      AddReminder(u"undated", u"", kReminderNextPlanned | kReminderUnitDays, 0, kReminderTypeEvent, event);
  const RecordId breeding = AddReminder(u"due date", u"a20240601", kReminderDueDate, 0, kReminderTypeBreeding, 7);
  // Load has already returned its rows as copies, so deleting from the table inside the loop does
  // not disturb the iteration.
  for (const ReminderRecord& r : Load(kReminderFilterAll)) {
    if (r.AFID_REM == other) {
      EXPECT_EQ(ReminderDeletionOf(r), ReminderDeletion::kNotHere);
      EXPECT_EQ(DeleteListedReminder(db_, r), 0);
    } else {
      EXPECT_EQ(ReminderDeletionOf(r), ReminderDeletion::kReminderOnly) << r.AFID_REM;
      EXPECT_EQ(DeleteListedReminder(db_, r), 1);
    }
  }
  EXPECT_EQ(Stored("SELECT AFID_REM FROM dbReminder"), QStringList{QString::number(other)});
  EXPECT_EQ(QueryOne("SELECT NEXTPLANNED FROM dbEvent"), "a20240501");
  (void)undated;
  (void)breeding;
}

TEST_F(ReminderListTest, CompletingWritesTheFlagOrLeavesTheRecordAsItWas) {
  const RecordId key = AddReminder(u"Trim hooves", u"a20240305");
  ReminderRecord row = Load(kReminderFilterActive).front();
  Exec("CREATE TRIGGER Refuse BEFORE UPDATE ON dbReminder BEGIN SELECT RAISE(ABORT, 'locked'); END");
  QString error;
  // When the update is refused, the caller's row must not show the completed flag either, or the
  // list would differ from what is stored.
  EXPECT_EQ(CompleteReminder(db_, row, &error), 0);
  EXPECT_TRUE(error.contains("locked"));
  EXPECT_EQ(row.FLAGS & kReminderCompleted, 0);
  Exec("DROP TRIGGER Refuse");
  ASSERT_EQ(CompleteReminder(db_, row, &error), 1);
  EXPECT_NE(row.FLAGS & kReminderCompleted, 0);
  // The comparison yields 1 when the completed bit is stored, and the masked MODIFIED yields 4, so
  // a reminder with id 1 would read "1|1|4".
  EXPECT_EQ(QueryOne("SELECT AFID_REM, FLAGS & 0x40000000 <> 0, MODIFIED & 0x4 FROM dbReminder"),
            QString("%1|1|4").arg(key));
  EXPECT_TRUE(Load(kReminderFilterActive).empty());
}

}  // namespace
