// The reminders program's view of the farms: the scan over a folder of farm databases,
// and opening one farm for a change of a listed reminder.
#include "core/dates/Clock.h"
#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "core/texts/TextBuffer.h"
#include "core/settings/RegionalState.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmSwap.h"
#include "db/options/Options.h"
#include "db/reminders/FarmReminders.h"
#include "db/reminders/ReminderList.h"
#include "db/SqliteFile.h"

#include "support/FarmHeldElsewhere.h"
#include "support/ChildProcess.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/ProcessLimits.h"
#include "support/SwappedFarmFile.h"
#include "support/ReminderFarms.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <chrono>
#include <thread>

namespace {

class FarmRemindersTest : public testing::Test {
 protected:
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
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
      rows << row->farmName + u'|' + row->task;
    return rows;
  }

  // Turns the farm's reminders table into a recursive view that reads its one stored
  // reminder over and over without end; without `rows` it gives no row at all, and
  // still never ends.
  QString MakeEndless(const QString& farm, bool rows) const {
    const QByteArray view =
        "ALTER TABLE dbReminder RENAME TO dbReminderSeed; "
        "CREATE VIEW dbReminder AS WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
        "SELECT r.* FROM n, dbReminderSeed r" +
        QByteArray(rows ? "" : " WHERE n.i < 0");
    return SqliteExec(folder_ + farm + ".db", view.constData());
  }

  QString folder_;
};

// Leaves the farm database `path` as a writer killed inside a transaction leaves it: part
// of its change written into the database, the rollback journal beside it.
void KillWriterInsideTransaction(const QString& path) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t parent = ::getpid();
  const pid_t writer = ::fork();
  if (writer == 0) {
    EndWithParent(parent);
    // More than its small cache holds: the change goes into the file before the commit.
    const char* sql =
        "PRAGMA cache_size = 10; BEGIN; UPDATE dbReminder SET TASK = 'half done'; CREATE TABLE filler(x); "
        "INSERT INTO filler WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
        "SELECT randomblob(1000) FROM n;";
    sqlite3* db = nullptr;
    const char inside = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                                sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK
                            ? 'y'
                            : 'n';
    [[maybe_unused]] const ssize_t told = ::write(ready[1], &inside, 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char inside = 0;
  const ssize_t got = ::read(ready[0], &inside, 1);
  ::close(ready[0]);
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ASSERT_EQ(got, 1);
  ASSERT_EQ(inside, 'y');
  ASSERT_GT(QFileInfo(path + "-journal").size(), 0);
}

TEST_F(FarmRemindersTest, EmptyFolderListsNothing) {
  EXPECT_TRUE(ScanFarmReminders(folder_, kReminderFilterDue).rows.empty());
  EXPECT_TRUE(ScanFarmReminders(folder_ + QStringLiteral("missing/"), kReminderFilterDue).rows.empty());
}

TEST_F(FarmRemindersTest, ListsCurrentFarmsInDateTimeAndFarmOrderAndSkipsTheOthers) {
  ASSERT_EQ(MakeReminderFarm(folder_, "North", u"0025",
                             {{u"north ten", u"a20240310", 1000001}, {u"north nine", u"a20240310", 900001},
                              {u"north earlier", u"a20240301"}, {u"north later", u"a20240601"}})
                .size(),
            4u);
  // Blanks around the version are accepted; its farm sorts after North at the same time.
  ASSERT_EQ(MakeReminderFarm(folder_, "Ridge", u" 0025 ", {{u"ridge nine", u"a20240310", 900001}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Old", u"0024", {{u"old", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Unversioned", nullptr, {{u"unversioned", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "NoTable", u"0025", {{u"gone", u"a20240301"}}).size(), 1u);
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
  EXPECT_EQ(Listed(scan), (QStringList{"North|north earlier", "North|north nine", "Ridge|ridge nine",
                                       "North|north ten"}));
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(scan.failedFarms.isEmpty());
  // The scan only reads: no file appeared beside the farms.
  EXPECT_FALSE(QFile::exists(folder_ + "North.db-journal"));

  EXPECT_EQ(ScanFarmReminders(folder_, kReminderFilterAll).rows.size(), 5u);
}

// One crafted farm must not stop every reminder: its reading is given up at the scan's
// limits, it is named, and the other farms are listed.
TEST_F(FarmRemindersTest, AFarmThatReadsWithoutEndIsGivenUpAndTheOthersListed) {
  ASSERT_EQ(MakeReminderFarm(folder_, "Good", u"0025", {{u"good", u"a20240301"}}).size(), 1u);
  const int32_t completed = kReminderUnitDays | kReminderCompleted;
  ASSERT_EQ(MakeReminderFarm(folder_, "Endless", u"0025", {{u"endless", u"a20240301", 0, completed}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Flood", u"0025", {{u"flood", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Silent", u"0025", {{u"silent", u"a20240301"}}).size(), 1u);
  ASSERT_TRUE(MakeEndless("Endless", true).isEmpty());
  ASSERT_TRUE(MakeEndless("Flood", true).isEmpty());
  ASSERT_TRUE(MakeEndless("Silent", false).isEmpty());

  // Rows stop at the rows' limit, whether the filter takes them or not, and a view that
  // gives no row at all stops at the time limit.
  const auto started = std::chrono::steady_clock::now();
  int failures = 0;
  const FarmReminderScan limited = ScanFarmReminders(
      folder_, kReminderFilterDue, [&failures](DbHandle) { ++failures; }, FarmScanLimits{1500, 5000});
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  EXPECT_EQ(Listed(limited), QStringList{"Good|good"});
  EXPECT_EQ(limited.overLimitFarms, (QStringList{"Endless", "Flood", "Silent"}));
  EXPECT_TRUE(limited.busyFarms.isEmpty());
  EXPECT_EQ(failures, 0);

  // A second look at named farms reads those only.
  EXPECT_EQ(Listed(ScanFarmReminders(folder_, kReminderFilterDue, {}, {}, {"Good"})), QStringList{"Good|good"});
  EXPECT_TRUE(ScanFarmReminders(folder_, kReminderFilterDue, {}, {}, {"Missing"}).rows.empty());
}

// A program that ends stops its scan at once, whatever the limits: the farm being read
// is neither listed nor named.
TEST_F(FarmRemindersTest, AStoppedScanEndsAtOnceInTheMiddleOfAFarm) {
  ASSERT_EQ(MakeReminderFarm(folder_, "Endless", u"0025", {{u"endless", u"a20240301"}}).size(), 1u);
  ASSERT_TRUE(MakeEndless("Endless", false).isEmpty());
  std::atomic<bool> stop = false;
  FarmReminderScan scan;
  std::thread scanner(
      [&] { scan = ScanFarmReminders(folder_, kReminderFilterDue, {}, FarmScanLimits{3600 * 1000, 0, &stop}); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const auto stopped = std::chrono::steady_clock::now();
  stop = true;
  scanner.join();
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
  EXPECT_TRUE(Listed(scan).isEmpty());
  EXPECT_TRUE(scan.overLimitFarms.isEmpty());
  EXPECT_TRUE(scan.failedFarms.isEmpty());
}

// Whoever can write the farms' folder can put a pipe under a farm's name at any moment,
// between the folder's listing and the open included; opened for reading, a pipe waits
// for a writer without end, and no stop flag reaches a scan held there. Here another
// process keeps putting a pipe, a link to it and the farm in turn under one farm's name
// while scans run: the pipe is named as not read, the other farm is listed every time,
// and the scans end when they are stopped.
TEST_F(FarmRemindersTest, APipeSwappedUnderAFarmsNameIsNamedAndNeverHoldsUpTheScan) {
  const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
  if (python.isEmpty()) GTEST_SKIP() << "/usr/bin/python3 is not installed";
  ASSERT_EQ(MakeReminderFarm(folder_, "Good", u"0025", {{u"good", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Swapped", u"0025", {{u"swapped", u"a20240301"}}).size(), 1u);
  const QByteArray pipe = QFile::encodeName(folder_ + ".pipe");
  ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
  QProcess swapper;
  EndWithTestProgram(swapper);  // it swaps without end
  swapper.start(python, {QStringLiteral("-c"),
                         QStringLiteral("import os, sys\n"
                                        "os.chdir(sys.argv[1])\n"
                                        "os.link('Swapped.db', '.farm')\n"
                                        "os.symlink('.pipe', '.link')\n"
                                        "print('swapping', flush=True)\n"
                                        "while True:\n"
                                        "    for taking in ('.pipe', '.farm', '.link', '.farm'):\n"
                                        "        os.link(taking, '.next', follow_symlinks=False)\n"
                                        "        os.rename('.next', 'Swapped.db')\n"),
                         folder_});
  ASSERT_TRUE(swapper.waitForReadyRead(20000)) << swapper.readAllStandardError().constData();

  std::atomic<bool> stop = false;
  std::atomic<bool> named = false;
  std::atomic<bool> goodMissed = false;
  std::atomic<bool> finished = false;
  std::thread scanner([&] {
    while (!stop) {
      const FarmReminderScan scan =
          ScanFarmReminders(folder_, kReminderFilterDue, {}, FarmScanLimits{15000, 200000, &stop});
      if (stop) break;
      if (!Listed(scan).contains("Good|good")) goodMissed = true;
      if (scan.notPlainFileFarms == QStringList{"Swapped"}) named = true;
    }
    finished = true;
  });
  // The watchdogs only turn a scan held for good into a failure instead of a hang.
  EXPECT_TRUE(QTest::qWaitFor([&] { return named.load(); }, 120000));
  stop = true;
  EXPECT_TRUE(QTest::qWaitFor([&] { return finished.load(); }, 60000)) << "the scan did not end when stopped";
  swapper.kill();
  swapper.waitForFinished();
  // A scan still held in the pipe's open is let go by a writer.
  while (!finished) {
    const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    std::this_thread::yield();
  }
  scanner.join();
  EXPECT_FALSE(goodMissed);
}

// A farm kept in write-ahead-log mode reads two files beside its own: the log, and the
// shared memory that the engine opens on its own while it reads. A farm with a pipe under
// either name is named as not read, with the pipe, never taken for a file that is not a
// farm.
TEST_F(FarmRemindersTest, AFarmWhoseLogOrSharedMemoryIsAPipeIsNamed) {
  ASSERT_EQ(MakeReminderFarm(folder_, "Good", u"0025", {{u"good", u"a20240301"}}).size(), 1u);
  for (const char* farm : {"Log", "Memory"}) {
    ASSERT_EQ(MakeReminderFarm(folder_, farm, u"0025", {{u"task", u"a20240301"}}).size(), 1u);
    ASSERT_EQ(SqliteExec(folder_ + farm + ".db", "PRAGMA journal_mode=WAL"), QString());
  }
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder_ + "Log.db-wal").constData(), 0600), 0);
  QFile log(folder_ + "Memory.db-wal");
  ASSERT_TRUE(log.open(QIODevice::WriteOnly));
  log.close();
  ASSERT_EQ(::mkfifo(QFile::encodeName(folder_ + "Memory.db-shm").constData(), 0600), 0);

  const FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
  EXPECT_EQ(Listed(scan), QStringList{"Good|good"});
  QStringList named;
  for (const auto& unread : scan.unreadableFarms) {
    const QString pipe = folder_ + unread.farm + (unread.farm == "Log" ? ".db-wal" : ".db-shm");
    named << unread.farm + (unread.why.contains(pipe) ? " with its pipe" : " without it");
  }
  named.sort();
  EXPECT_EQ(named, (QStringList{"Log with its pipe", "Memory with its pipe"}));
  EXPECT_TRUE(scan.notPlainFileFarms.isEmpty());
  EXPECT_TRUE(scan.failedFarms.isEmpty());
}

// One reminder text of 64 MB (stored, or made as it is read) would take the scan's memory
// and time while it is read: the farm is given up before the value is read, as past the
// scan's limits, and the other farms are listed.
TEST_F(FarmRemindersTest, AValueLongerThanAnyAFarmHoldsEndsThatFarmsRead) {
  ASSERT_EQ(MakeReminderFarm(folder_, "Good", u"0025", {{u"good", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Stored", u"0025", {{u"stored", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Made", u"0025", {{u"made", u"a20240301"}}).size(), 1u);
  ASSERT_TRUE(SqliteExec(folder_ + "Stored.db", "UPDATE dbReminder SET TASK = printf('%.*c', 67108864, 'x')").isEmpty());
  ASSERT_TRUE(SqliteExec(folder_ + "Made.db",
                         "ALTER TABLE dbReminder RENAME TO dbReminderSeed; "
                         "CREATE VIEW dbReminder AS SELECT AFID_REM, MODIFIED, AFID_XXX, TARGET, FLAGS, "
                         "zeroblob(67108864) AS TASK, DATE, TIME, REMINDER, RESULT, TIMESTAMP "
                         "FROM dbReminderSeed")
                  .isEmpty());
  int failures = 0;
  const FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue, [&failures](DbHandle) { ++failures; });
  EXPECT_EQ(Listed(scan), QStringList{"Good|good"});
  QStringList overLimit = scan.overLimitFarms;
  overLimit.sort();
  EXPECT_EQ(overLimit, (QStringList{"Made", "Stored"}));
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(scan.failedFarms.isEmpty());
}

TEST_F(FarmRemindersTest, FarmHeldByAWriterIsSkippedWithoutWaiting) {
  ASSERT_EQ(MakeReminderFarm(folder_, "Busy", u"0025", {{u"busy", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Free", u"0025", {{u"free", u"a20240301"}}).size(), 1u);
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open((folder_ + "Busy.db").toUtf8().constData(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; UPDATE dbReminder SET TASK='changing'", nullptr, nullptr, nullptr),
            SQLITE_OK);
  const auto started = std::chrono::steady_clock::now();
  const FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
  EXPECT_EQ(Listed(scan), QStringList{"Free|free"});
  // Named, so that the user learns of it and it is looked at again.
  EXPECT_EQ(scan.busyFarms, QStringList{"Busy"});
  EXPECT_TRUE(scan.failedFarms.isEmpty());
  sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(writer);
  const FarmReminderScan again = ScanFarmReminders(folder_, kReminderFilterDue);
  EXPECT_EQ(Listed(again), (QStringList{"Busy|busy", "Free|free"}));
  EXPECT_TRUE(again.busyFarms.isEmpty());
}

TEST_F(FarmRemindersTest, ChangeSessionNeedsTheLockAndTheListedRow) {
  const std::vector<RecordId> keys =
      MakeReminderFarm(folder_, "Hill", u"0025", {{u"first", u"a20240301"}, {u"second", u"a20240302"}});
  ASSERT_EQ(keys.size(), 2u);
  FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
  ASSERT_EQ(scan.rows.size(), 2u);
  const ListedReminder& first = *scan.rows[0];
  const ListedReminder& second = *scan.rows[1];

  {
    FarmChangeSession session;
    ASSERT_EQ(session.open(folder_, first), ListedReminderCheck::Ready);
    EXPECT_NE(session.database(), 0);
    // While the session holds the farm, nobody else gets it.
    FarmLock other;
    EXPECT_EQ(TryLockFarm(folder_, "hill", &other), FarmLockResult::InUse);
  }
  FarmLock held;
  ASSERT_EQ(TryLockFarm(folder_, "Hill", &held), FarmLockResult::Taken);
  {
    FarmChangeSession session;
    EXPECT_EQ(session.open(folder_, first), ListedReminderCheck::InUse);
  }
  held.Release();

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
  for (const ListedReminder* listed : {&first, &second}) {
    FarmChangeSession session;
    EXPECT_EQ(session.open(folder_, *listed), ListedReminderCheck::Changed);
  }
  ASSERT_EQ(TryLockFarm(folder_, "Hill", &held), FarmLockResult::Taken);
  held.Release();

  // A farm whose database went away (renamed or removed since the scan).
  auto gone = std::make_unique<ListedReminder>(first);
  gone->farmName = QStringLiteral("Gone");
  FarmChangeSession session;
  EXPECT_EQ(session.open(folder_, *gone), ListedReminderCheck::Gone);
  EXPECT_FALSE(QFile::exists(folder_ + "Gone.db"));

  // A farm that cannot be opened: why is kept for the user.
  {
    const FarmDatabaseReadLocked reader(folder_ + "Hill.db");
    ASSERT_TRUE(reader.held());
    EXPECT_EQ(session.open(folder_, *scan.rows[0]), ListedReminderCheck::NotOpened);
    EXPECT_EQ(session.failure(), KeptBackFarmText("Hill", reader, UserAccountName(::geteuid()), folder_ + "Hill.db"));
  }
  ASSERT_TRUE(QFile::rename(folder_ + "Hill.db", folder_ + "Hill.db-x"));
  ASSERT_TRUE(QDir().mkpath(folder_ + "Hill.db"));
  EXPECT_EQ(session.open(folder_, *scan.rows[0]), ListedReminderCheck::NotOpened);
  EXPECT_TRUE(session.failure().startsWith("The Acrefield 'Hill' cannot be opened: ")) << session.failure().toStdString();
  EXPECT_GT(session.failure().size(), QString("The Acrefield 'Hill' cannot be opened: ").size());
}

// While a restore of the farm is pending, a change would stop it from being finished:
// the farm is not opened, and the user told who can finish the restore.
TEST_F(FarmRemindersTest, AFarmWhoseRestoreIsPendingIsNotOpenedForChanges) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user's marker needs a test run as root";
  MakeReminderFarm(folder_, "Hill", u"0025", {{u"first", u"a20240301"}});
  FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
  ASSERT_EQ(scan.rows.size(), 1u);
  // A marker as the program writes it, of a restore staged in the Temp folder beside the
  // farms; the farm is one every user may change.
  const QString marker = folder_ + QStringLiteral(".hill.restoring");
  const QString scratch = QDir::cleanPath(folder_ + QStringLiteral("../Temp/.restore-Ab12Cd"));
  QFile file(marker);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QStringLiteral(R"({"farm": "Hill", "scratchFolder": "%1", "stagedDatabase": "%1/farm.db",
                               "stagedMedia": "%1/media"})")
                 .arg(scratch)
                 .toUtf8());
  file.close();
  ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0644), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder_ + "Hill.db").constData(), 0666), 0);
  for (const uid_t writer : {kOtherUser, ::geteuid()}) {
    SCOPED_TRACE(writer);
    ASSERT_EQ(::lchown(QFile::encodeName(marker).constData(), writer, writer), 0);
    FarmChangeSession session;
    EXPECT_EQ(session.open(folder_, *scan.rows[0]), ListedReminderCheck::NotOpened);
    EXPECT_TRUE(session.failure().startsWith("The Acrefield 'Hill' cannot be opened: ")) << session.failure().toStdString();
    EXPECT_TRUE(session.failure().contains(QStringLiteral("the user ") + UserAccountName(writer)))
        << session.failure().toStdString();
    EXPECT_EQ(session.database(), 0);
    // Refused, the farm is free again.
    FarmLock held;
    EXPECT_EQ(TryLockFarm(folder_, "Hill", &held), FarmLockResult::Taken);
    held.Release();
  }
  ASSERT_TRUE(QFile::remove(marker));
  FarmChangeSession session;
  EXPECT_EQ(session.open(folder_, *scan.rows[0]), ListedReminderCheck::Ready);
}

TEST_F(FarmRemindersTest, AFarmOneUserOpenedAndClosedIsChangedByAnother) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root (the lock file's mode is checked anyway)";
  // A folder every user of the computer may write, as the shared application folder is,
  // and a farm every one of them may write.
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/shared-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0777), 0);
  const QString folder = shared.path() + u'/';
  ASSERT_EQ(MakeReminderFarm(folder, "Hill", u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(::chmod(QFile::encodeName(folder + "Hill.db").constData(), 0666), 0);
  const FarmReminderScan scan = ScanFarmReminders(folder, kReminderFilterDue);
  ASSERT_EQ(scan.rows.size(), 1u);
  for (const mode_t mask : {mode_t(022), mode_t(077)}) {
    SCOPED_TRACE(mask);
    const mode_t before = ::umask(mask);
    {
      FarmChangeSession session;
      EXPECT_EQ(session.open(folder, *scan.rows[0]), ListedReminderCheck::Ready);
    }
    ::umask(before);
    EXPECT_EQ(AsOtherUser([&] {
                FarmChangeSession session;
                return session.open(folder, *scan.rows[0]) == ListedReminderCheck::Ready ? 0 : 1;
              }),
              0);
  }
}

// After the scan, another member of the office's group folder moves a listed farm aside
// and puts at its name a link to this user's own farm elsewhere (a copy of it, whose
// reminder is the listed one to the letter), or a farm of its own: a change of the listed
// reminder opens neither, says why, and nothing is written into any of the files; with
// the farm back under its name the change goes on.
TEST_F(FarmRemindersTest, AChangeOpensOnlyTheFileTheListWasReadFrom) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another member of the farm's group needs a test run as root";
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/shared-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(shared.path()).constData(), SharedFolderKind::Group));
  const QString folder = shared.path() + u'/';
  ASSERT_EQ(MakeReminderFarm(folder, "Hill", u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
  const QString farm = folder + QStringLiteral("Hill.db");
  const QString personal = TestHome() + QStringLiteral("/Documents/Dale.db");
  ASSERT_TRUE(QDir().mkpath(TestHome() + QStringLiteral("/Documents")));
  ASSERT_TRUE(QFile::copy(farm, personal));
  ASSERT_EQ(::chmod(QFile::encodeName(personal).constData(), 0600), 0);
  QTemporaryDir theirs(QDir::tempPath() + QStringLiteral("/theirs-XXXXXX"));
  ASSERT_TRUE(theirs.isValid());
  const QString others = theirs.path() + QStringLiteral("/Hill.db");
  ASSERT_TRUE(QFile::copy(farm, others));
  ASSERT_EQ(::chown(QFile::encodeName(theirs.path()).constData(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(::chown(QFile::encodeName(others).constData(), kOtherUser, kOtherUser), 0);
  const QString aside = folder + QStringLiteral(".aside");
  const FarmReminderScan scan = ScanFarmReminders(folder, kReminderFilterDue);
  ASSERT_EQ(scan.rows.size(), 1u);
  const ListedReminder& listed = *scan.rows[0];

  for (const FarmFileSwap& swap : kFarmFileSwaps) {
    SCOPED_TRACE(swap.what);
    ASSERT_TRUE(SwapFarmFile(swap, farm, aside, personal, others));
    const EntryState atName = StateOf(farm);
    const EntryState ownFarm = StateOf(personal);
    const EntryState setAside = StateOf(aside);
    {
      FarmChangeSession session;
      EXPECT_EQ(session.open(folder, listed), ListedReminderCheck::NotOpened);
      EXPECT_TRUE(session.failure().startsWith(QStringLiteral("The Acrefield 'Hill' cannot be opened: ")))
          << session.failure().toStdString();
      EXPECT_TRUE(session.failure().contains(farm + QString::fromLatin1(swap.said))) << session.failure().toStdString();
      EXPECT_EQ(session.database(), 0);
    }
    EXPECT_EQ(StateOf(farm), atName);
    EXPECT_EQ(StateOf(personal), ownFarm);
    EXPECT_EQ(StateOf(aside), setAside);
    ASSERT_TRUE(PutFarmFileBack(farm, aside, others));
  }
  FarmChangeSession session;
  EXPECT_EQ(session.open(folder, listed), ListedReminderCheck::Ready);
}

// Listed farms are deleted, and a farm made after them (a copy of one, whose reminder is
// the listed one to the letter) is put at its name: however soon the file system gives a
// freed inode number to a new file, a change of the listed reminder opens only the file
// the list was read from, says why, and nothing is written into the new one. Several
// farms are deleted so that one of their numbers is still free when the new files are
// made, whatever other programs make meanwhile.
TEST_F(FarmRemindersTest, AChangeNeverOpensAFarmMadeAfterTheListedOneWasDeleted) {
  constexpr int kTries = 5000;
  // New files in the folder until one has a number of `wanted`: that number, or 0.
  const auto makeUntil = [this](const QSet<ino_t>& wanted, QStringList* made) -> ino_t {
    for (int i = 0; i < kTries; ++i) {
      const QString name = folder_ + QStringLiteral(".new-%1").arg(made->size());
      QFile file(name);
      if (!file.open(QIODevice::WriteOnly)) return 0;
      *made << name;
      if (const ino_t number = StateOf(name).inode; wanted.contains(number)) return number;
    }
    return 0;
  };
  const auto removeAll = [](const QStringList& files) {
    for (const QString& file : files) QFile::remove(file);
  };
  {
    const QString probe = folder_ + QStringLiteral(".probe");
    QFile file(probe);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const ino_t freed = StateOf(probe).inode;
    ASSERT_TRUE(QFile::remove(probe));
    QStringList made;
    const bool reused = makeUntil({freed}, &made) != 0;
    removeAll(made);
    if (!reused) GTEST_SKIP() << "this file system gives a freed inode number to none of " << kTries << " new files";
  }
  struct Farm {
    QString path;
    QByteArray content;
  };
  QHash<ino_t, Farm> farms;
  for (int i = 0; i < 8; ++i) {
    const QByteArray name = "Hill" + QByteArray::number(i);
    ASSERT_EQ(MakeReminderFarm(folder_, name.constData(), u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
    const QString path = folder_ + QString::fromLatin1(name) + QStringLiteral(".db");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    farms.insert(StateOf(path).inode, {path, file.readAll()});
  }
  const FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
  ASSERT_EQ(scan.rows.size(), 8u);

  for (const Farm& farm : farms) ASSERT_TRUE(QFile::remove(farm.path));
  QStringList made;
  const ino_t taken = makeUntil(QSet<ino_t>(farms.keyBegin(), farms.keyEnd()), &made);
  ASSERT_FALSE(made.isEmpty());
  const Farm& farm = taken ? farms[taken] : farms.begin().value();
  {
    QFile file(made.takeLast());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(farm.content), farm.content.size());
    file.close();
    ASSERT_TRUE(file.rename(farm.path));
  }
  removeAll(made);
  const QString name = QFileInfo(farm.path).completeBaseName();
  const auto listed = std::find_if(scan.rows.begin(), scan.rows.end(),
                                   [&name](const ListedReminder* row) { return row->farmName == name; });
  ASSERT_NE(listed, scan.rows.end());
  const EntryState atName = StateOf(farm.path);
  FarmChangeSession session;
  EXPECT_EQ(session.open(folder_, **listed), ListedReminderCheck::NotOpened)
      << (taken ? "the new farm has the listed file's number" : "the new farm has a number of its own");
  EXPECT_TRUE(session.failure().contains(farm.path + QStringLiteral(" is not the file")))
      << session.failure().toStdString();
  EXPECT_EQ(session.database(), 0);
  EXPECT_EQ(StateOf(farm.path), atName);
}

// A desktop session lets a program have about a thousand files open at once: the scan
// lists every reminder of more farms than that lets it keep open, names none of them as
// not read, and a change of a listed reminder still opens its farm.
TEST_F(FarmRemindersTest, EveryFarmIsListedBeyondTheLimitOfOpenFiles) {
  ASSERT_EQ(MakeReminderFarm(folder_, QStringLiteral("Farm0"), u"0025", {{u"due", u"a20240301"}}).size(), 1u);
  const rlim_t limit = rlim_t(OpenDescriptors() + 16);
  const int farms = int(limit) + 16;
  for (int i = 1; i < farms; ++i)
    ASSERT_TRUE(QFile::copy(folder_ + QStringLiteral("Farm0.db"), folder_ + QStringLiteral("Farm%1.db").arg(i)));
  const std::string answer = UnderDescriptorLimit(limit, [this] {
    const FarmReminderScan scan = ScanFarmReminders(folder_, kReminderFilterDue);
    std::string said = std::to_string(scan.rows.size()) + " listed";
    for (const auto& farm : scan.unreadableFarms) said += "; not read: " + (farm.farm + u' ' + farm.why).toStdString();
    const QStringList others = scan.failedFarms + scan.busyFarms + scan.notPlainFileFarms + scan.overLimitFarms;
    if (!others.isEmpty()) said += "; not read: " + others.join(u' ').toStdString();
    FarmChangeSession session;
    if (!scan.rows.empty() && session.open(folder_, *scan.rows.back()) != ListedReminderCheck::Ready)
      said += "; a change did not open: " + session.failure().toStdString();
    return said;
  });
  EXPECT_EQ(answer, std::to_string(farms) + " listed");
}

// In a folder the family shares, a farm another user keeps to themselves (0600) is named
// as not read, with the reason, while the farms this user may read are listed.
TEST_F(FarmRemindersTest, AFarmThisUserMayNotReadIsNamedWithTheReason) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/shared-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(shared.path()).constData(), SharedFolderKind::Sticky));
  const QString folder = shared.path() + u'/';
  ASSERT_EQ(MakeReminderFarm(folder, "Hill", u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder, "Dale", u"0025", {{u"dale", u"a20240302"}}).size(), 1u);
  ASSERT_EQ(::chmod(QFile::encodeName(folder + "Hill.db").constData(), 0600), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder + "Dale.db").constData(), 0644), 0);
  EXPECT_EQ(AsOtherUser([&] {
              const FarmReminderScan scan = ScanFarmReminders(folder, kReminderFilterDue);
              const bool named = scan.unreadableFarms.size() == 1 && scan.unreadableFarms[0].farm == "Hill" &&
                                 scan.unreadableFarms[0].why == SystemErrorText(EACCES);
              return Listed(scan) == QStringList{"Dale|dale"} && named && scan.failedFarms.isEmpty() ? 0 : 1;
            }),
            0);
  // Its owner reads it.
  const FarmReminderScan scan = ScanFarmReminders(folder, kReminderFilterDue);
  EXPECT_EQ(Listed(scan), (QStringList{"Hill|hill", "Dale|dale"}));
  EXPECT_TRUE(scan.unreadableFarms.empty());
}

TEST_F(FarmRemindersTest, AFarmWhoseWriterWasKilledInsideATransactionIsPutRightAndListed) {
  // A folder only this user may write.
  QTemporaryDir own(QDir::tempPath() + QStringLiteral("/own-XXXXXX"));
  ASSERT_TRUE(own.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(own.path()).constData(), 0755), 0);
  const QString folder = own.path() + u'/';
  ASSERT_EQ(MakeReminderFarm(folder, "Hill", u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder, "Dale", u"0025", {{u"dale", u"a20240302"}}).size(), 1u);
  const QString farm = folder + "Hill.db";
  KillWriterInsideTransaction(farm);

  if (CanBeOtherUser()) {
    // Another user, who may read the farms but not write them nor their folder, cannot
    // put it right: it is named, with why and who can, its lock never taken.
    for (const QString& file : {farm, folder + "Dale.db"}) ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    const QString why =
        QStringLiteral("Neither its file %2 nor its folder %3, where every change writes beside the Acrefield, may be "
                       "written by you. The file belongs to %1, who has not given you the right to change it: ask %1 "
                       "to let you write it. The folder belongs to %1: have it made writable for you. Then open the "
                       "Acrefield again.")
            .arg(UserAccountName(::geteuid()), farm, own.path());
    EXPECT_EQ(AsOtherUser([&] {
                const FarmReminderScan scan = ScanFarmReminders(folder, kReminderFilterDue);
                const bool named = scan.interruptedFarms.size() == 1 && scan.interruptedFarms[0].farm == "Hill" &&
                                   scan.interruptedFarms[0].why == why;
                return Listed(scan) == QStringList{"Dale|dale"} && named && scan.busyFarms.isEmpty() ? 0 : 1;
              }),
              0);
  }

  // Its own user puts it right as it reads it: the half-done change is undone.
  const FarmReminderScan scan = ScanFarmReminders(folder, kReminderFilterDue);
  EXPECT_EQ(Listed(scan), (QStringList{"Hill|hill", "Dale|dale"}));
  EXPECT_TRUE(scan.busyFarms.isEmpty());
  EXPECT_TRUE(scan.failedFarms.isEmpty());
  EXPECT_TRUE(scan.interruptedFarms.empty());
  EXPECT_FALSE(QFile::exists(farm + "-journal"));
  EXPECT_EQ(SqliteRows(farm, "PRAGMA integrity_check").rows, QStringList{"ok"});
  EXPECT_EQ(SqliteRows(farm, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'filler'").rows, QStringList{"0"});
}

// In a sticky folder the family shares, only its owner may remove the journal a killed
// program of another user left beside a farm: this user's scans, opens and saves go on
// all the same, with a killed writer's change undone first. A journal this user may not
// even write is said, with who must open the farm first.
TEST_F(FarmRemindersTest, AJournalAnotherUserLeftInAStickyFolderStopsNeitherReadsNorWrites) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/sticky-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(shared.path()).constData(), SharedFolderKind::Sticky));
  const QString folder = shared.path() + u'/';
  const QString ownersOnly =
      "a change to it that root's program left unfinished can only be ended by root, who must open it first";
  struct Case {
    const char* farm;
    bool halfDone;        // killed inside a transaction, else before its journal held anything
    mode_t journalMode;   // as the program that made it left it
  };
  for (const Case& c : {Case{"Hot", true, 0666}, Case{"Empty", false, 0666}, Case{"Held", true, 0644}}) {
    SCOPED_TRACE(c.farm);
    const QString farm = folder + c.farm + ".db";
    ASSERT_EQ(MakeReminderFarm(folder, c.farm, u"0025", {{u"task", u"a20240301"}}).size(), 1u);
    ASSERT_EQ(::chmod(QFile::encodeName(farm).constData(), 0666), 0);
    const FarmReminderScan listed = ScanFarmReminders(folder, kReminderFilterDue);
    ASSERT_EQ(listed.rows.size(), 1u);
    if (c.halfDone) {
      KillWriterInsideTransaction(farm);
    } else {
      QFile journal(farm + "-journal");
      ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
    }
    ASSERT_EQ(::chmod(QFile::encodeName(farm + "-journal").constData(), c.journalMode), 0);
    const bool ends = (c.journalMode & S_IWOTH) != 0;
    EXPECT_EQ(AsOtherUser([&] {
                const FarmReminderScan scan = ScanFarmReminders(folder, kReminderFilterDue);
                if (!scan.failedFarms.isEmpty()) return 1;
                if (!ends) {
                  FarmChangeSession session;
                  const bool said = session.open(folder, *listed.rows[0]) == ListedReminderCheck::NotOpened &&
                                    session.failure() == "The Acrefield 'Held' cannot be opened: " + ownersOnly;
                  const bool named = scan.rows.empty() && scan.interruptedFarms.size() == 1 &&
                                     scan.interruptedFarms[0].why == ownersOnly;
                  return said && named ? 0 : 2;
                }
                if (Listed(scan) != QStringList{QString::fromLatin1(c.farm) + "|task"} ||
                    !scan.interruptedFarms.empty())
                  return 3;
                // Saved twice: the journal another user owns serves every transaction.
                for (int save = 0; save < 2; ++save) {
                  FarmChangeSession session;
                  if (session.open(folder, *scan.rows[0]) != ListedReminderCheck::Ready) return 4;
                  OptionRecord option{};
                  option.OPTKEY = kOptionFormatVersion;
                  CopyToField(option.TEXTVALUE, kCurrentFormatVersion);
                  if (WriteOption(session.database(), option) != 1) return 5;
                }
                return ScanFarmReminders(folder, kReminderFilterDue).rows.size() == 1 ? 0 : 6;
              }),
              0);
    if (ends) {
      EXPECT_EQ(SqliteRows(farm, "PRAGMA integrity_check").rows, QStringList{"ok"});
      EXPECT_EQ(SqliteRows(farm, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'filler'").rows,
                QStringList{"0"});
      EXPECT_EQ(QFileInfo(farm + "-journal").size(), 0);
    }
    ASSERT_TRUE(QFile::remove(farm));
    QFile::remove(farm + "-journal");
  }
}

TEST_F(FarmRemindersTest, AFarmCaughtBetweenTheRenamesOfARestoreIsNamedAsBusy) {
  ASSERT_EQ(MakeReminderFarm(folder_, "Hill", u"0025", {{u"hill", u"a20240301"}}).size(), 1u);
  ASSERT_EQ(MakeReminderFarm(folder_, "Dale", u"0025", {{u"dale", u"a20240302"}}).size(), 1u);
  // The farm's file set aside, the restored one not yet in its place.
  const QString farm = folder_ + "Hill.db";
  ASSERT_TRUE(QFile::rename(farm, ReplacedFilePath(farm)));
  const FarmReminderScan between = ScanFarmReminders(folder_, kReminderFilterDue);
  EXPECT_EQ(Listed(between), QStringList{"Dale|dale"});
  EXPECT_EQ(between.busyFarms, QStringList{"Hill"});
  // The look again once the restore is through.
  ASSERT_TRUE(QFile::copy(ReplacedFilePath(farm), farm));
  const FarmReminderScan after = ScanFarmReminders(folder_, kReminderFilterDue, {}, {}, between.busyFarms);
  EXPECT_EQ(Listed(after), QStringList{"Hill|hill"});
  EXPECT_TRUE(after.busyFarms.isEmpty());
}

}  // namespace
