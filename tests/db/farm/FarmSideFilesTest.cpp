// The files beside a farm's database (journal, write-ahead log, shared memory) in a folder
// other users may write: whatever meets one that no connection may use (a link, a pipe,
// a second name of another file, the file of a user who may not write the farm) refuses
// at once with the file named and who may remove it, leaving the farm and everything
// outside the folder as they were; a killed writer's own journal is still rolled back.
#include "db/AppFolderFarm.h"

#include "core/ProgressJob.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmJournal.h"
#include "db/farm/FarmRename.h"
#include "db/reminders/FarmReminders.h"
#include "db/reminders/ReminderList.h"

#include "support/AccessCases.h"
#include "support/HotJournal.h"
#include "support/OtherUser.h"

#include <QTest>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

// Runs `work` on a thread of its own. A work held for good (in the open of a pipe, the
// fault under test) fails the test instead of hanging it, and is let go by writers
// opening the pipe `held` until it ends.
void WithoutHanging(const std::function<void()>& work, const QString& held) {
  std::atomic<bool> done = false;
  std::thread worker([&] {
    work();
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000)) << "it waited for " << held.toStdString();
  while (!done) {
    const int writer = ::open(QFile::encodeName(held).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0) ::close(writer);
    std::this_thread::yield();
  }
  worker.join();
}

class FarmSideFilesTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    AppFolderFarmTest::SetUp();
    database_ = FarmDatabasePath(QStringLiteral("Hill"));
    ASSERT_EQ(::chmod(QFile::encodeName(database_).constData(), 0644), 0);
    outside_ = TestHome() + QStringLiteral("/outside/");
    ASSERT_TRUE(QDir().mkpath(outside_));
  }

  QString database_;
  QString outside_;

  // Leaves the files a writer of the database at `path` leaves when it is killed inside a
  // transaction that runs `change`: the database with part of the change in it, and the
  // hot journal that undoes it.
  static void KilledInsideTransaction(const QString& path, const QByteArray& change) {
    const KilledWrite killed = KillWriterInsideTransaction(path, change);
    ASSERT_GT(killed.journal.size(), 0);
    PlantFile(path, killed.database);
    PlantFile(path + "-journal", killed.journal);
  }

  // Each way into the farm Hill but its open (the backup, restore and rename commands,
  // the reminders scan), with what it said: empty when it did not refuse. `archive` is
  // a backup of the farm to restore.
  struct Way {
    const char* what;
    bool newName;  // it judges the files beside the name the farm is to take
    std::function<QString()> run;
  };
  static std::vector<Way> Ways(const QString& archive) {
    return {
        {"the reminders scan", false,
         [] {
           const FarmReminderScan scan = ScanFarmReminders(DatabasesFolder(), kReminderFilterDue);
           return scan.unreadableFarms.size() == 1 && scan.unreadableFarms[0].farm == QStringLiteral("Hill")
                      ? scan.unreadableFarms[0].why
                      : QString();
         }},
        {"a backup", false,
         [] {
           JobProgress progress;
           QString why;
           return BackupFarm(QStringLiteral("Hill"), QStringLiteral("now"), progress, nullptr, &why) ==
                          ArchiveResult::Failed
                      ? why
                      : QString();
         }},
        {"a restore", false,
         [archive] {
           JobProgress progress;
           QString why;
           return RestoreFarm(QStringLiteral("Hill"), archive, progress, &why) == ArchiveResult::Failed ? why
                                                                                                        : QString();
         }},
        {"a rename", false,
         [] {
           QString why;
           return RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), false, &why) ? QString() : why;
         }},
        {"a rename onto the name", true,
         [] {
           QString why;
           return RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), false, &why) ? QString() : why;
         }},
        {"a delete", false,
         [] {
           QString why;
           return DeleteAcrefieldFiles(QStringLiteral("Hill"), &why) == 0 ? why : QString();
         }},
    };
  }
};

// Every way into a farm, at each of its side files, for each kind of file it may not use.
TEST_F(FarmSideFilesTest, AFileBesideTheFarmItMayNotUseIsNamedAndTheFarmStaysAsItWas) {
  JobProgress progress;
  QString archive;
  QString error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QStringLiteral("before"), progress, &archive, &error), ArchiveResult::Ok)
      << error.toStdString();
  // The change another user would have rolled into the farm: a journal of a copy of it
  // whose animals that user renamed, killed inside a transaction.
  const QString copy = outside_ + QStringLiteral("copy.db");
  ASSERT_TRUE(QFile::copy(database_, copy));
  ASSERT_EQ(SqliteExec(copy, "UPDATE dbAnimals SET NAME = 'taken over'"), QString());
  KilledInsideTransaction(copy, "UPDATE dbAnimals SET NAME = 'half done'");
  const QByteArray foreignJournal = FileBytesOrMissing(copy + QStringLiteral("-journal"));
  const QString secret = outside_ + QStringLiteral("secret");
  PlantFile(secret, foreignJournal);
  const QByteArray secretBytes = FileBytesOrMissing(secret);

  enum Kind { Link, Pipe, SecondName, OtherUsers };
  const struct {
    const char* what;
    Kind kind;
  } kinds[] = {
      {"a link to a file outside the folder", Link},
      {"a pipe", Pipe},
      {"a second name of a file outside the folder", SecondName},
      {"a file of a user who may not write the farm", OtherUsers},
  };
  const std::vector<Way> ways = Ways(archive);
  const auto before = AllFiles();
  const QStringList rows = Rows(database_);
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    for (const auto& kind : kinds) {
      if (kind.kind == OtherUsers && !CanBeOtherUser()) continue;
      for (const auto& way : ways) {
        SCOPED_TRACE(QStringLiteral("%1 meets %2 at %3").arg(way.what, kind.what, suffix).toStdString());
        const QString base = way.newName ? FarmDatabasePath(QStringLiteral("Dale")) : database_;
        const QString side = base + QLatin1String(suffix);
        const QByteArray name = QFile::encodeName(side);
        // The shared memory is opened once a log is there (the engine takes an empty file
        // for none): one of this user's.
        const QString log = base + QStringLiteral("-wal");
        if (QLatin1String(suffix) == QLatin1String("-shm")) PlantFile(log, "x");
        switch (kind.kind) {
          case Link: ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), name.constData()), 0); break;
          case Pipe: ASSERT_EQ(::mkfifo(name.constData(), 0666), 0); break;
          case SecondName: ASSERT_EQ(::link(QFile::encodeName(secret).constData(), name.constData()), 0); break;
          case OtherUsers:
            PlantFile(side, foreignJournal);
            ASSERT_EQ(::chown(name.constData(), kOtherUser, kOtherUser), 0);
            ASSERT_EQ(::chmod(name.constData(), 0666), 0);
            break;
        }
        QString said;
        WithoutHanging([&] { said = way.run(); }, side);
        EXPECT_TRUE(said.contains(side)) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("may remove it"))) << said.toStdString();
        ASSERT_EQ(::unlink(name.constData()), 0);
        QFile::remove(log);
        EXPECT_EQ(AllFiles(), before);
        EXPECT_EQ(Rows(database_), rows);
        EXPECT_EQ(FileBytesOrMissing(secret), secretBytes);
      }
    }
  }
}

// A hot journal of another member of the farm's group, who may write the farm, that names
// another file to be changed with it: a letter of this user's outside the folder, this
// user's other farm, a backup of the farm, a file under a journal's name. Every way into
// the farm refuses it with the journal named and who may remove it, before anything is
// rolled back: the farm stays as the killed writer left it, and what the journal names
// stays whole.
TEST_F(FarmSideFilesTest, AJournalThatNamesAnotherFileIsNamedAndWhatItNamesIsLeftAlone) {
  JobProgress progress;
  QString archive;
  QString error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QStringLiteral("before"), progress, &archive, &error), ArchiveResult::Ok)
      << error.toStdString();
  const QByteArray databaseName = QFile::encodeName(database_);
  // Another member of the database's group where the test can be another user.
  const bool member = CanBeOtherUser();
  const uid_t writer = member ? kOtherUser : ::geteuid();
  if (member) {
    ASSERT_EQ(::chown(databaseName.constData(), ::geteuid(), kOtherUser), 0);
    ASSERT_EQ(::chmod(databaseName.constData(), 0664), 0);
  }
  const QByteArray farm = FileBytesOrMissing(database_);
  const KilledWrite killed = KillWriterInsideTransaction(database_, "UPDATE dbAnimals SET NAME = 'half done'");
  ASSERT_GT(killed.journal.size(), 0);
  ASSERT_TRUE(CreateFarm(QStringLiteral("Vale"), 2));
  const QString letter = outside_ + QStringLiteral("letter.txt");
  PlantFile(letter, "Dear neighbour,\n");
  ASSERT_EQ(::chmod(QFile::encodeName(letter).constData(), 0600), 0);
  const QString journalLike = outside_ + QStringLiteral("old.db-journal");
  PlantFile(journalLike, QByteArray(4096, '\x5a'));
  const struct {
    const char* what;
    QString named;
  } cases[] = {
      {"a file of this user's outside the folder", letter},
      {"another farm", FarmDatabasePath(QStringLiteral("Vale"))},
      {"a backup", archive},
      {"a file under a journal's name", journalLike},
  };
  const auto before = AllFiles();
  for (const auto& c : cases) {
    const QByteArray named = FileBytesOrMissing(c.named);
    const QByteArray planted = NamingSuperJournal(killed.journal, QFile::encodeName(c.named));
    for (const Way& way : Ways(archive)) {
      SCOPED_TRACE(QStringLiteral("%1 meets a journal that names %2").arg(way.what, c.what).toStdString());
      const QString journal =
          (way.newName ? FarmDatabasePath(QStringLiteral("Dale")) : database_) + QStringLiteral("-journal");
      const QByteArray journalName = QFile::encodeName(journal);
      // The farm as the killed writer left it (beside the name it is to take, the farm
      // is whole and only the journal is there).
      const QByteArray left = way.newName ? farm : killed.database;
      PlantFile(database_, left);
      PlantFile(journal, planted);
      ASSERT_EQ(::chown(journalName.constData(), writer, member ? kOtherUser : gid_t(-1)), 0);
      const QString said = way.run();
      EXPECT_TRUE(said.contains(QStringLiteral("its file ") + journal + QStringLiteral(" names another file")))
          << said.toStdString();
      EXPECT_TRUE(said.contains(QStringLiteral("may remove it"))) << said.toStdString();
      EXPECT_EQ(FileBytesOrMissing(c.named), named);
      EXPECT_EQ(FileBytesOrMissing(database_), left);
      EXPECT_EQ(FileBytesOrMissing(journal), planted);
      ASSERT_EQ(::unlink(journalName.constData()), 0);
      PlantFile(database_, farm);
      EXPECT_EQ(AllFiles(), before);
    }
  }
}

// A writer killed inside a transaction leaves its journal: the farm's own user's, or, in
// a group's folder, another user's whom the system lets write the farm (by the farm's
// group, by an access list). The scan rolls it back before it reads the farm, as before.
// The journal of a member of the farm's group that may only read the farm is refused,
// though every user may write the farm: the system judges a member by its group alone.
TEST_F(FarmSideFilesTest, AKilledWritersJournalIsRolledBackWhereTheSystemLetsThatUserWriteTheFarm) {
  using namespace acltest;
  const QStringList rows = Rows(database_);
  const QByteArray farm = FileBytesOrMissing(database_);
  const QByteArray database = QFile::encodeName(database_);
  const QByteArray journal = QFile::encodeName(database_ + QStringLiteral("-journal"));
  const struct {
    const char* what;
    bool otherUser;  // the journal is kOtherUser's, a member of the group kOtherUser
    gid_t group;
    mode_t mode;
    std::vector<AclEntry> named;  // an access list of the mode with these, when not empty
    bool rolledBack;
    QString says{};  // of the journal, when it is not rolled back
  } cases[] = {
      {"the farm's owner", false, 0, 0644, {}, true},
      {"another member of the farm's group", true, kOtherUser, 0664, {}, true},
      {"a user an access list lets write the farm", true, 0, 0644, {{kUserEntry, 6, kOtherUser}}, true},
      {"a member of the farm's group, which may only read it, where every user may write it", true, kOtherUser, 0646,
       {}, false, QStringLiteral("who may not change the farm")},
      // Its program may have held the group all the same: the account files are all this
      // user's program can ask.
      {"a user the account files list in no group that may write the farm, where its group may", true, 33, 0664, {},
       false,
       QStringLiteral("whom the account files do not list in the group %1 that may change the farm")
           .arg(GroupAccountName(33))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.otherUser && !CanBeOtherUser()) GTEST_SKIP() << "another user's journal needs a test run as root";
    PlantFile(database_, farm);
    ::removexattr(database.constData(), "system.posix_acl_access");
    ASSERT_EQ(::chown(database.constData(), ::geteuid(), c.group), 0);
    ASSERT_EQ(::chmod(database.constData(), c.mode), 0);
    if (!c.named.empty() && !SetAccessList(database_, ModeAnd(c.mode, c.named, 6))) {
      std::fprintf(stderr, "skipped: the file system keeps no access lists\n");
      continue;
    }
    KilledInsideTransaction(database_, "UPDATE dbAnimals SET NAME = 'half done'");
    if (c.otherUser) {
      ASSERT_EQ(::chown(journal.constData(), kOtherUser, kOtherUser), 0);
      ASSERT_EQ(::chmod(journal.constData(), 0664), 0);
    }
    const FarmReminderScan scan = ScanFarmReminders(DatabasesFolder(), kReminderFilterDue);
    EXPECT_TRUE(scan.interruptedFarms.empty() && scan.failedFarms.empty());
    if (c.rolledBack) {
      EXPECT_TRUE(scan.unreadableFarms.empty());
      EXPECT_EQ(Rows(database_), rows);
      EXPECT_EQ(SqliteRows(database_, "PRAGMA integrity_check").rows, QStringList{"ok"});
      continue;
    }
    ASSERT_EQ(scan.unreadableFarms.size(), 1u);
    EXPECT_TRUE(scan.unreadableFarms[0].why.contains(database_ + QStringLiteral("-journal")) &&
                scan.unreadableFarms[0].why.contains(c.says))
        << scan.unreadableFarms[0].why.toStdString();
    EXPECT_TRUE(QFileInfo::exists(database_ + QStringLiteral("-journal")));
    ASSERT_EQ(::unlink(journal.constData()), 0);
  }
}

}  // namespace

// Who may remove a file the farm may not use, as another user of the folder sees it: in a
// folder where only owners remove their files, the file's owner; elsewhere whoever may
// change the folder.
TEST(WhoMayRemoveTest, TheOwnerInAStickyFolderElseWhoeverMayChangeTheFolder) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  QTemporaryDir shared(QDir::tempPath() + QStringLiteral("/shared-XXXXXX"));
  ASSERT_TRUE(shared.isValid());
  ASSERT_EQ(::chmod(QFile::encodeName(shared.path()).constData(), 0755), 0);
  const QString root = UserAccountName(0);
  const struct {
    const char* folder;
    std::function<bool(const char*)> make;
    uid_t owner;  // of the file
    QString said;
  } cases[] = {
      {"sticky", [](const char* path) { return MakeSharedFolder(path, SharedFolderKind::Sticky); }, 0,
       "only " + root + " or an administrator may remove it"},
      {"sticky-own", [](const char* path) { return MakeSharedFolder(path, SharedFolderKind::Sticky); }, kOtherUser,
       "this user may remove it"},
      {"group", [](const char* path) { return MakeSharedFolder(path, SharedFolderKind::Group); }, 0,
       "this user may remove it"},
      {"closed", [](const char* path) { return ::chmod(path, 0755) == 0; }, kOtherUser,
       "only " + root + " or an administrator may remove it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const QString folder = shared.path() + u'/' + QLatin1String(c.folder);
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(c.make(QFile::encodeName(folder).constData()));
    const QString file = folder + QStringLiteral("/Hill.db-journal");
    ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(file).constData()), 0);
    ASSERT_EQ(::lchown(QFile::encodeName(file).constData(), c.owner, c.owner), 0);
    EXPECT_EQ(AsOtherUser([&] { return WhoMayRemove(file, c.owner) == c.said ? 0 : 1; }), 0);
  }
}
