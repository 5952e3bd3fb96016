// The reminders program's view of the farms: the scan over a folder of farm databases,
// and opening one farm for a change of a listed reminder.
#include "core/Clock.h"
#include "core/RegionalState.h"
#include "db/FarmLock.h"
#include "db/FarmReminders.h"
#include "db/ReminderList.h"
#include "db/SqliteFile.h"

#include "support/ReminderFarms.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <chrono>

namespace {

// Each case runs on a fixed day, with a fixed region and its farms in one folder, so what counts
// as due does not depend on the computer. Clock and regional state are shared by the whole test
// program, which is why TearDown resets both.
class FarmRemindersTest : public testing::Test {
 protected:
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
    // At noon on 10 March 2024 the rows dated a20240301 and a20240310 are due and a20240601 is
    // not.
    SetClockForTests(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    folder_ = TestHome() + QStringLiteral("/Databases/");
    QDir().mkpath(folder_);
  }
  void TearDown() override {
    SetClockForTests(std::nullopt);
    SetRegionalState(RegionalState{});
  }

  // "farm|task" of each listed row, in list order.
  static QStringList Listed(const FarmReminderScan& scan) {
    QStringList rows;
    for (const auto& row : scan.rows)
      rows << QString::fromUtf16(row->farmName) + u'|' + QString::fromUtf16(row->TASK);
    return rows;
  }

  QString folder_;
};

TEST_F(FarmRemindersTest, EmptyFolderListsNothing) {
  EXPECT_TRUE(ScanFarmReminders(folder_, kReminderFilterDue).rows.empty());
  EXPECT_TRUE(ScanFarmReminders(folder_ + QStringLiteral("missing/"), kReminderFilterDue).rows.empty());
}

TEST_F(FarmRemindersTest, ListsCurrentFarmsInDateTimeAndFarmOrderAndSkipsTheOthers) {
  // The rows go in out of order, ten before nine and both before the earlier day, so the expected
  // order can only come from the scan.
  ASSERT_EQ(MakeReminderFarm(folder_, "North", u"0025",
                             {{u"north ten", u"a20240310", 1000001}, {u"north nine", u"a20240310", 900001},
                              {u"north earlier", u"a20240301"}, {u"north later", u"a20240601"}})
                .size(),
            4u);
  // Blanks around the version are accepted; its farm sorts after North at the same time.
  ASSERT_EQ(MakeReminderFarm(folder_, "Ridge", u" 0025 ", {{u"ridge nine", u"a20240310", 900001}}).size(), 1u);
  // Each farm made from here on holds a row dated a20240301, which would be due and would show up
  // in the list if the farm were read.
  ASSERT_EQ(MakeReminderFarm(folder_, "Old", u"0024", {{u"old", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Unversioned", nullptr, {{u"unversioned", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "NoTable", u"0025", {{u"gone", u"a20240301"}}).size(), 1u);
  // The version is current here, so the farm gets past that check and the missing table is what
  // keeps it out.
  ASSERT_TRUE(SqliteExec(folder_ + "NoTable.db", "DROP TABLE dbReminder").isEmpty());
  // Longer than the list's farm column holds: skipped with a log line.
  const QString longName(36, u'L');
  ASSERT_EQ(MakeReminderFarm(folder_, longName, u"0025", {{u"long", u"a20240301"}}).size(), 1u);
  // Not farm databases at all.
  QFile garbage(folder_ + "Garbage.db");
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write(QByteArray(4096, 'x'));
  garbage.close();
  QDir().mkpath(folder_ + "Folder.db");

  int failures = 0;
  const FarmReminderScan scan =
      ScanFarmReminders(folder_, kReminderFilterDue, [&failures](DbHandle) { ++failures; });
  // Date comes first, then time, then farm: the two rows at 900001 on 10 March put North before
  // Ridge, and North's 1000001 row follows Ridge's although its farm sorts first.
  EXPECT_EQ(Listed(scan), (QStringList{"North|north earlier", "North|north nine", "Ridge|ridge nine",
                                       "North|north ten"}));
  // Skipped farms do not count as failures, neither through the callback nor in failedFarms.
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(scan.failedFarms.isEmpty());
  // The scan only reads: no file appeared beside the farms.
  EXPECT_FALSE(QFile::exists(folder_ + "North.db-journal"));

  EXPECT_EQ(ScanFarmReminders(folder_, kReminderFilterAll).rows.size(), 5u);
}

TEST_F(FarmRemindersTest, FarmHeldByAWriterIsSkippedWithoutWaiting) {
  ASSERT_EQ(MakeReminderFarm(folder_, "Busy", u"0025", {{u"busy", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Free", u"0025", {{u"free", u"a20240301"}}).size(), 1u);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open((folder_ + "Busy.db").toUtf8().constData(), &writer), SQLITE_OK);
  // The exclusive transaction keeps the scan's connection from reading the file, and the changed
  // text is never committed.
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; UPDATE dbReminder SET TASK='changing'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto started = std::chrono::steady_clock::now();
  const FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
  // The bound shows that the scan gives up on a locked farm instead of waiting for the writer,
  // which holds its lock until the ROLLBACK below.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_EQ(Listed(scan), QStringList{"Free|free"});
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  EXPECT_EQ(Listed(ScanFarmReminders(folder_, kReminderFilterDue)), (QStringList{"Busy|busy", "Free|free"}));
}

TEST_F(FarmRemindersTest, ChangeSessionNeedsTheLockAndTheListedRow) {
  const std::vector<RecordId> keys =
      MakeReminderFarm(folder_, "Hill", u"0025", {{u"first", u"a20240301"}, {u"second", u"a20240302"}});
  ASSERT_EQ(keys.size(), 2u);
  FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
  ASSERT_EQ(scan.rows.size(), 2u);
  // The references point into the scan's rows and keep the values as scanned, so scan must stay
  // alive while later changes to the database are compared with them.
  const ReminderRecord& first = *scan.rows[0];
  const ReminderRecord& second = *scan.rows[1];

  {
    // The block ends the session's life, and with it its hold on the farm; the TryLockFarm after
    // it depends on that.
    FarmChangeSession session;
    ASSERT_EQ(session.open(folder_, first), ListedReminderCheck::Ready);
    EXPECT_NE(session.database(), 0);
    // While the session holds the farm, nobody else gets it.
    int other = -1;
    EXPECT_EQ(TryLockFarm(folder_, "hill", &other), FarmLockResult::InUse);
  }
  int held = -1;
  ASSERT_EQ(TryLockFarm(folder_, "Hill", &held), FarmLockResult::Taken);
  {
    FarmChangeSession session;
    EXPECT_EQ(session.open(folder_, first), ListedReminderCheck::InUse);
  }
  // Still held, this lock would turn the Changed answers below into InUse.
  ReleaseFarmLock(&held);

  // Changed after the scan, or deleted: refused, and the farm is free again.
  ASSERT_TRUE(SqliteExec(folder_ + "Hill.db",
                         ("UPDATE dbReminder SET TIMESTAMP='20990101000000' WHERE AFID_REM=" +
                          QByteArray::number(first.AFID_REM))
                             .constData())
                  .isEmpty());
  ASSERT_TRUE(
      SqliteExec(folder_ + "Hill.db", ("DELETE FROM dbReminder WHERE AFID_REM=" + QByteArray::number(second.AFID_REM))
                                          .constData())
          .isEmpty());
  for (const ReminderRecord* listed : {&first, &second}) {
    FarmChangeSession session;
    EXPECT_EQ(session.open(folder_, *listed), ListedReminderCheck::Changed);
  }
  ASSERT_EQ(TryLockFarm(folder_, "Hill", &held), FarmLockResult::Taken);
  ReleaseFarmLock(&held);

  // A farm whose database went away.
  auto gone = std::make_unique<ReminderRecord>(first);
  CopyToField(gone->farmName, u"Gone");
  FarmChangeSession session;
  EXPECT_EQ(session.open(folder_, *gone), ListedReminderCheck::NotOpened);
  // SQLite creates a missing file on a plain open, so the session has to refuse without leaving an
  // empty database behind.
  EXPECT_FALSE(QFile::exists(folder_ + "Gone.db"));
}

}  // namespace
