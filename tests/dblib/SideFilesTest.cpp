// The files the engine keeps beside a database (journal, write-ahead log, shared memory):
// every connection uses one only when it is a plain file of one name whose owner may
// write the database, and refuses anything else at once, on the file it opens.
#include "DbTestSupport.h"
#include "TWACODBCIndexes.h"
#include "TWACODBCSideFiles.h"

#include "support/AccessCases.h"
#include "support/HotJournal.h"
#include "support/OtherUser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <dlfcn.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace dbtest;

namespace {

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

// Runs `work` on a thread of its own. A work held for good (in the open of a pipe, the
// fault under test) fails the test instead of hanging it, and is let go by writers
// opening the pipes `held` until it ends.
void WithoutHanging(const std::function<void()>& work, const QStringList& held) {
  std::atomic<bool> done = false;
  std::thread worker([&] {
    work();
    done = true;
  });
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000)) << "an open waited";
  while (!done) {
    for (const QString& pipe : held) {
      const int writer = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    std::this_thread::yield();
  }
  worker.join();
}

struct Outcome {
  int read = -1;        // the rows counted, or -1
  int error = 0;        // the handle's last error after the read
  int wrote = 0;        // 1 when a row was written
  DbRefusedFile refused;
};

// Opens the database (read-only or not), counts its rows and tries to add one.
Outcome Use(const std::u16string& path, bool readOnly) {
  Outcome outcome;
  DbHandle h = 0;
  fnODBCGetHandle(&h, 0);
  if (fnODBCOpenDatabase(h, kDatabaseSqlite, path.c_str(), readOnly ? kOpenReadOnly : 0, u"t", 1) == 1) {
    outcome.read = CountCategories(h);
    outcome.error = fnODBCGetLastError(h, nullptr, 0, nullptr);
    fnODBCGetRefusedSideFile(h, &outcome.refused);
    CategoryRow row = Category(99, u"added");
    if (!readOnly) outcome.wrote = Insert(h, row);
  } else {
    outcome.error = fnODBCGetLastError(h, nullptr, 0, nullptr);
  }
  fnODBCCloseDatabase(h, u"t", 1);
  fnODBCReleaseHandle(h);
  return outcome;
}

class SideFiles : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(db_.created);
    for (int key = 1; key <= 3; ++key) {
      CategoryRow row = Category(key, u"kept");
      ASSERT_EQ(Insert(db_.handle, row), 1);
    }
    fnODBCCloseDatabase(db_.handle, u"t", 1);
    database_ = Q(db_.path);
    outside_ = TestHome() + QStringLiteral("/outside/");
    ASSERT_TRUE(QDir().mkpath(outside_));
    // What a link or a second name would reach: a file of this user's that looks like a
    // journal with pages in it, which the engine would roll back, write or empty.
    Write(outside_ + QStringLiteral("secret"), QByteArray(4096, '\x5a'));
  }

  SqliteDb db_{"farm.db"};
  QString database_;
  QString outside_;
};

// A link, a pipe, a second name of another file, or another user's file under the name of
// each side file: a read and a write of a connection that may write, and a read of a
// read-only one, fail at once with the file named; the database and what lies outside
// its folder stay as they were, and a look without an open finds the same file.
TEST_F(SideFiles, WhatTheDatabaseMayNotUseIsRefusedAndNamed) {
  enum Kind { Link, Pipe, SecondName, OtherUsers };
  const struct {
    const char* what;
    Kind kind;
    DbSideFileFlaw flaw;
  } kinds[] = {
      {"a link to a file outside", Link, kSideFileLink},
      {"a pipe", Pipe, kSideFileNotPlain},
      {"a second name of a file outside", SecondName, kSideFileMoreNames},
      {"a file of a user who may not write the database", OtherUsers, kSideFileOtherUser},
  };
  ASSERT_EQ(::chmod(QFile::encodeName(database_).constData(), 0644), 0);
  const QByteArray before = FileBytesOrMissing(database_);
  const QByteArray secret = FileBytesOrMissing(outside_ + QStringLiteral("secret"));
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    for (const auto& kind : kinds) {
      SCOPED_TRACE(std::string(suffix) + ": " + kind.what);
      if (kind.kind == OtherUsers && !CanBeOtherUser()) continue;
      const QString side = database_ + QLatin1String(suffix);
      const QByteArray sideName = QFile::encodeName(side);
      // The shared memory is opened once the log is: a log of this user's comes first (the
      // engine takes an empty file for none).
      if (QLatin1String(suffix) == QLatin1String("-shm")) Write(database_ + QStringLiteral("-wal"), "x");
      switch (kind.kind) {
        case Link:
          ASSERT_EQ(::symlink(QFile::encodeName(outside_ + QStringLiteral("secret")).constData(), sideName.constData()), 0);
          break;
        case Pipe: ASSERT_EQ(::mkfifo(sideName.constData(), 0666), 0); break;
        case SecondName:
          ASSERT_EQ(::link(QFile::encodeName(outside_ + QStringLiteral("secret")).constData(), sideName.constData()), 0);
          break;
        case OtherUsers:
          Write(side, QByteArray(4096, '\x5a'));
          ASSERT_EQ(::chown(sideName.constData(), kOtherUser, kOtherUser), 0);
          ASSERT_EQ(::chmod(sideName.constData(), 0666), 0);
          break;
      }
      std::vector<Outcome> outcomes;
      WithoutHanging([&] { outcomes = {Use(db_.path, false), Use(db_.path, true)}; }, {side});
      ASSERT_EQ(outcomes.size(), 2u);
      for (const Outcome& outcome : outcomes) {
        EXPECT_EQ(outcome.read, -1);
        EXPECT_EQ(outcome.error, kDbErrSideFileRefused);
        EXPECT_EQ(outcome.refused.flaw, kind.flaw);
        EXPECT_EQ(Q(outcome.refused.path), side);
        EXPECT_EQ(outcome.wrote, 0);
      }
      DbRefusedFile found;
      EXPECT_EQ(fnODBCFindRefusedSideFile(db_.path.c_str(), nullptr, &found), 1);
      EXPECT_EQ(found.flaw, kind.flaw);
      EXPECT_EQ(Q(found.path), side);
      EXPECT_EQ(FileBytesOrMissing(database_), before);
      EXPECT_EQ(FileBytesOrMissing(outside_ + QStringLiteral("secret")), secret);
      ASSERT_EQ(::unlink(sideName.constData()), 0);
      QFile::remove(database_ + QStringLiteral("-wal"));
      QFile::remove(database_ + QStringLiteral("-shm"));
    }
  }
  EXPECT_EQ(Use(db_.path, false).read, 3);
}

// Side files the database may use: this user's own, and another user's where the system
// lets that user write the database (a group's folder, a database every user may write,
// an access list), as it judges a member of the database's group by the group's entries
// alone (never by the others' bits) and a user an access list names by that entry.
TEST_F(SideFiles, TheFilesOfThoseWhoMayWriteTheDatabaseAreUsed) {
  const QString journal = database_ + QStringLiteral("-journal");
  const QByteArray journalName = QFile::encodeName(journal);
  const QByteArray databaseName = QFile::encodeName(database_);
  // A journal without a change in it: the engine opens it to look (it takes an empty
  // file for none) and goes on.
  const QByteArray ended(512, '\0');
  DbRefusedFile found;
  Write(journal, ended);
  EXPECT_EQ(fnODBCFindRefusedSideFile(db_.path.c_str(), nullptr, &found), 0);
  const Outcome own = Use(db_.path, false);
  EXPECT_EQ(own.read, 3);
  EXPECT_EQ(own.wrote, 1);
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user's files need a test run as root";

  using namespace acltest;
  // The journal's owner, kOtherUser, is a member of its own group kOtherUser only.
  const quint32 member = kOtherUser;
  const struct {
    const char* what;
    gid_t group;
    mode_t mode;
    std::vector<AclEntry> named;  // an access list of the mode with these, when not empty
    quint16 mask;
    bool used;
    // Why a file that is not used is refused: a group that may write the database, which
    // the account files do not give the journal's owner, is named as such.
    DbSideFileFlaw refusedAs = kSideFileOtherUser;
  } cases[] = {
      {"a member of the database's group, which may write it", kOtherUser, 0664, {}, 0, true},
      {"a member of the database's group, which alone may write it", kOtherUser, 0660, {}, 0, true},
      {"a member of the database's group, which may only read it", kOtherUser, 0644, {}, 0, false},
      {"a member of the database's group, which may only read it where every user may write", kOtherUser, 0646, {},
       0, false},
      {"a member of the database's group, which may not read it where every user may write", kOtherUser, 0602, {}, 0,
       false},
      {"any user, when every user may write it", 0, 0666, {}, 0, true},
      {"a user an access list lets write it", 0, 0644, {{kUserEntry, 6, member}}, 6, true},
      {"a user an access list lets only read it, in a group that may write it", kOtherUser, 0664,
       {{kUserEntry, 4, member}}, 6, false},
      {"a member of a group an access list lets write it", 0, 0644, {{kNamedGroupEntry, 6, member}}, 6, true},
      {"a member of the group, whose entry lets it read, beside a user's that lets write", kOtherUser, 0644,
       {{kUserEntry, 6, 1}}, 6, false},
      {"a member of the group that may write, under a mask that lets only read", kOtherUser, 0666, {}, 4, false},
      {"a user the account files list in no group that may write it, where the database's group may", 33, 0664, {},
       0, false, kSideFileGroupNotListed},
      {"a user the account files list in no group an access list lets write it", 0, 0644,
       {{kNamedGroupEntry, 6, 33}}, 6, false, kSideFileGroupNotListed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::removexattr(databaseName.constData(), "system.posix_acl_access");
    ASSERT_EQ(::chown(databaseName.constData(), ::geteuid(), c.group), 0);
    ASSERT_EQ(::chmod(databaseName.constData(), c.mode), 0);
    if ((!c.named.empty() || c.mask) && !SetAccessList(database_, ModeAnd(c.mode, c.named, c.mask))) {
      std::fprintf(stderr, "skipped: the file system keeps no access lists\n");
      continue;
    }
    Write(journal, ended);
    ASSERT_EQ(::chown(journalName.constData(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(journalName.constData(), 0666), 0);
    EXPECT_EQ(fnODBCFindRefusedSideFile(db_.path.c_str(), nullptr, &found), c.used ? 0 : 1);
    if (!c.used) {
      EXPECT_EQ(found.flaw, c.refusedAs);
    }
    const Outcome outcome = Use(db_.path, true);
    EXPECT_EQ(outcome.read >= 3, c.used);
    EXPECT_EQ(outcome.error, c.used ? 0 : int(kDbErrSideFileRefused));
    if (!c.used) {
      EXPECT_EQ(outcome.refused.flaw, c.refusedAs);
    }
    ASSERT_EQ(::unlink(journalName.constData()), 0);
  }
  ::removexattr(databaseName.constData(), "system.posix_acl_access");
}

}  // namespace

namespace {

// Whether `user` reads the `rows` rows of the database at `path` and saves one more.
bool ReadsAndSaves(const TestUser& user, const std::u16string& path, int rows) {
  return AsUser(user, [&] {
           const Outcome outcome = Use(path, false);
           return outcome.read == rows && outcome.wrote == 1 ? 0 : 1;
         }) == 0;
}

// A user who may write the database only through an access list, or through a group its
// process holds that its account does not, saves a row and adds an index (as a farm's
// open does); its journal goes with each transaction, and the database's owner reads and
// saves after it: in a folder every user may write, and in one where only a file's owner
// may remove it.
TEST_F(SideFiles, AUserWhoMayWriteByAnAccessListOrAHeldGroupSavesAndLeavesNothingInTheWay) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "other users need a test run as root";
  using namespace acltest;
  const TestUser owner{33, 33, {33}};
  const struct {
    const char* what;
    TestUser writer;
    bool accessList;  // else the database's group lets it write
  } writers[] = {
      {"a user an access list lets write", {1, 1, {1}}, true},
      {"a user holding the database's group in its process alone", {1, 1, {1, 33}}, false},
  };
  int made = 0;
  for (const bool sticky : {false, true}) {
    for (const auto& w : writers) {
      SCOPED_TRACE(std::string(w.what) + (sticky ? ", in a sticky folder" : ", in a folder every user may write"));
      const QString folder = FolderOthersReach(QStringLiteral("shared%1").arg(++made), sticky ? 01777 : 0777);
      ASSERT_FALSE(folder.isEmpty());
      const QString database = folder + QStringLiteral("/farm.db");
      const QByteArray name = QFile::encodeName(database);
      ASSERT_TRUE(QFile::copy(database_, database));
      ASSERT_EQ(::chown(name.constData(), owner.uid, owner.group), 0);
      ASSERT_EQ(::chmod(name.constData(), w.accessList ? 0644 : 0664), 0);
      if (w.accessList && !SetAccessList(database, ModeAnd(0644, {{kUserEntry, 6, w.writer.uid}}, 6)))
        GTEST_SKIP() << "the file system keeps no access lists";
      const std::u16string path = U(database);
      const int wrote = AsUser(w.writer, [&path] {
        DbHandle h = 0;
        fnODBCGetHandle(&h, 0);
        int failed = fnODBCOpenDatabase(h, kDatabaseSqlite, path.c_str(), 0, u"t", 1) == 1 ? 0 : 1;
        CategoryRow row = Category(50, u"saved by another user");
        if (!failed && Insert(h, row) != 1) failed = 2;
        if (!failed && fnODBCEnsureIndex(h, Tables().data(), kCategories, 4) != 1) failed = 3;
        fnODBCCloseDatabase(h, u"t", 1);
        fnODBCReleaseHandle(h);
        return failed;
      });
      EXPECT_EQ(wrote, 0) << "1: not opened, 2: the row not saved, 3: no index";
      EXPECT_FALSE(QFileInfo::exists(database + QStringLiteral("-journal")));
      EXPECT_TRUE(ReadsAndSaves(owner, path, 4));
    }
  }
}

// A user who may only read a database kept with a write-ahead log: the engine makes the
// log for its read, a file the database may not use, which goes again at once; the
// database's owner reads and saves after it, in a folder where only a file's owner may
// remove a file.
TEST_F(SideFiles, ASideFileMadeForAUserWhoMayOnlyReadGoesAtOnce) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "other users need a test run as root";
  const TestUser owner{33, 33, {33}};
  const TestUser reader{kOtherUser, kOtherUser, {kOtherUser}};
  const QString folder = acltest::FolderOthersReach(QStringLiteral("shared"), 01777);
  ASSERT_FALSE(folder.isEmpty());
  const QString database = folder + QStringLiteral("/farm.db");
  QByteArray bytes = FileBytesOrMissing(database_);
  // The header's file format versions: 2 for a database kept with a write-ahead log.
  bytes[18] = bytes[19] = 2;
  Write(database, bytes);
  ASSERT_EQ(::chown(QFile::encodeName(database).constData(), owner.uid, owner.group), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0644), 0);
  const std::u16string path = U(database);
  const std::string read = AsUserAnswering(reader, [&path] {
    const Outcome outcome = Use(path, true);
    return std::to_string(outcome.read) + " " + std::to_string(outcome.error);
  });
  EXPECT_EQ(read.rfind("child failed", 0), std::string::npos) << read;
  for (const char* suffix : {"-wal", "-shm", "-journal"})
    EXPECT_FALSE(QFileInfo::exists(database + QLatin1String(suffix))) << suffix << " after a read (" << read << ")";
  EXPECT_TRUE(ReadsAndSaves(owner, path, 3));
}

// Beside databases of many owners, groups, modes and access lists, a journal of each of
// several users is used exactly where the system lets that user open the database for
// writing, or the user owns it: judged by that user's own process, with the groups it
// holds, and by another user's, with the groups the account files give it, which names a
// group the account files do not give where only such a group lets the user write.
TEST(SideFileOwners, AJournalIsUsedWhereTheSystemLetsItsOwnerWriteTheDatabase) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "other users need a test run as root";
  const QString folder = acltest::FolderOthersReach(QStringLiteral("farms"), 0755);
  ASSERT_FALSE(folder.isEmpty());
  bool accessLists = false;
  const std::vector<QString> databases = acltest::MakeEntries(folder, 200, 11, &accessLists);
  ASSERT_EQ(databases.size(), 200u);
  if (!accessLists) std::fprintf(stderr, "the file system keeps no access lists: modes only\n");
  for (const QString& database : databases) Write(database + QStringLiteral("-journal"), {});
  const auto used = [](const QString& database) {
    DbRefusedFile found;
    return fnODBCFindRefusedSideFile(U(database).c_str(), nullptr, &found) == 0;
  };
  std::vector<std::string> wrong;
  for (const acltest::Account& account : acltest::Accounts()) {
    for (const QString& database : databases)
      ASSERT_EQ(::chown(QFile::encodeName(database + QStringLiteral("-journal")).constData(), account.user.uid,
                        account.user.group),
                0);
    // Two marks a database: whether the system lets the user write it, and whether its
    // own process uses its journal.
    const std::string answer = AsUserAnswering(account.user, [&] {
      std::string marks;
      for (const QString& database : databases) {
        marks += acltest::OpensForWriting(database) ? '1' : '0';
        marks += used(database) ? '1' : '0';
      }
      return marks;
    });
    ASSERT_EQ(answer.size(), 2 * databases.size()) << account.name << ": " << answer;
    for (size_t i = 0; i < databases.size(); ++i) {
      struct stat info {};
      ASSERT_EQ(::stat(QFile::encodeName(databases[i]).constData(), &info), 0);
      const bool may = answer[2 * i] == '1' || info.st_uid == account.user.uid;
      const auto note = [&](const char* who, bool usedThere) {
        if (usedThere != may)
          wrong.push_back(QStringLiteral("%1 (mode %2): the journal of %3 %4 by %5")
                              .arg(databases[i], QString::number(info.st_mode & 0777, 8),
                                   QString::fromUtf8(account.name), QLatin1String(usedThere ? "used" : "refused"),
                                   QLatin1String(who))
                              .toStdString());
      };
      note("its own process", answer[2 * i + 1] == '1');
      if (account.asAccountFilesSay) note("another user", used(databases[i]));
      // Where the system lets the user write only through a group its process holds
      // that the account files do not give it, another user's process is told just that.
      DbRefusedFile found;
      if (!account.asAccountFilesSay && may && fnODBCFindRefusedSideFile(U(databases[i]).c_str(), nullptr, &found) &&
          found.flaw != kSideFileGroupNotListed)
        wrong.push_back(QStringLiteral("%1 (mode %2): the journal of %3 refused by another user as flaw %4")
                            .arg(databases[i], QString::number(info.st_mode & 0777, 8),
                                 QString::fromUtf8(account.name))
                            .arg(found.flaw)
                            .toStdString());
    }
  }
  EXPECT_TRUE(wrong.empty()) << acltest::FirstOf(wrong);
}

// A hot journal of a user who may write the database (a member of its group) that names
// another file to be changed with it: a file of this user's outside the folder, another
// database, a file whose name is that of a journal. Every connection refuses it, and a
// look finds it, before anything is rolled back: the database stays as the killed writer
// left it, and the file it names is neither read nor removed. The same journal without
// that name is rolled back.
TEST_F(SideFiles, AJournalThatNamesAnotherFileIsRefusedAndWhatItNamesIsLeftAlone) {
  const QByteArray databaseName = QFile::encodeName(database_);
  const QString journal = database_ + QStringLiteral("-journal");
  const QByteArray journalName = QFile::encodeName(journal);
  // Another member of the database's group where the test can be another user.
  const bool member = CanBeOtherUser();
  const uid_t writer = member ? kOtherUser : ::geteuid();
  if (member) {
    ASSERT_EQ(::chown(databaseName.constData(), ::geteuid(), kOtherUser), 0);
    ASSERT_EQ(::chmod(databaseName.constData(), 0664), 0);
  }
  const QByteArray before = FileBytesOrMissing(database_);
  const KilledWrite killed = KillWriterInsideTransaction(database_, "UPDATE dbCategories SET NAME = 'half done'");
  ASSERT_GT(killed.journal.size(), 0);
  ASSERT_NE(killed.database, before);

  SqliteDb other("other.db");
  ASSERT_TRUE(other.created);
  CategoryRow row = Category(7, u"other's");
  ASSERT_EQ(Insert(other.handle, row), 1);
  fnODBCCloseDatabase(other.handle, u"t", 1);
  const QString letter = outside_ + QStringLiteral("letter.txt");
  Write(letter, "Dear neighbour,\n");
  ASSERT_EQ(::chmod(QFile::encodeName(letter).constData(), 0600), 0);
  const QString journalLike = Q(other.path) + QStringLiteral("-journal");
  Write(journalLike, QByteArray(4096, '\x5a'));
  const struct {
    const char* what;
    QString named;
  } cases[] = {
      {"a file of this user's outside the folder", letter},
      {"another database", Q(other.path)},
      {"a file under a journal's name", journalLike},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QByteArray named = FileBytesOrMissing(c.named);
    const QByteArray planted = NamingSuperJournal(killed.journal, QFile::encodeName(c.named));
    Write(database_, killed.database);
    Write(journal, planted);
    ASSERT_EQ(::chown(journalName.constData(), writer, member ? kOtherUser : gid_t(-1)), 0);
    const Outcome outcomes[] = {Use(db_.path, false), Use(db_.path, true)};
    for (const Outcome& outcome : outcomes) {
      EXPECT_EQ(outcome.read, -1);
      EXPECT_EQ(outcome.error, kDbErrSideFileRefused);
      EXPECT_EQ(outcome.refused.flaw, kSideFileNamesSuperJournal);
      EXPECT_EQ(outcome.refused.owner, int64_t(writer));
      EXPECT_EQ(Q(outcome.refused.path), journal);
      EXPECT_EQ(outcome.wrote, 0);
    }
    DbRefusedFile found;
    EXPECT_EQ(fnODBCFindRefusedSideFile(db_.path.c_str(), nullptr, &found), 1);
    EXPECT_EQ(found.flaw, kSideFileNamesSuperJournal);
    EXPECT_EQ(Q(found.path), journal);
    EXPECT_EQ(FileBytesOrMissing(c.named), named);
    EXPECT_EQ(FileBytesOrMissing(database_), killed.database);
    EXPECT_EQ(FileBytesOrMissing(journal), planted);
    ASSERT_EQ(::unlink(journalName.constData()), 0);
  }

  Write(database_, killed.database);
  Write(journal, killed.journal);
  ASSERT_EQ(::chown(journalName.constData(), writer, member ? kOtherUser : gid_t(-1)), 0);
  const Outcome rolledBack = Use(db_.path, false);
  EXPECT_EQ(rolledBack.read, 3);
  EXPECT_EQ(rolledBack.wrote, 1);
  EXPECT_FALSE(QFile::exists(journal));
}

// Through the connections' VFS the engine reaches only the databases it opened and
// their side files. Sent elsewhere on a journal's word (a super-journal it names, or the
// journals that one names), it learns nothing of the file, and opens and removes
// nothing; it still makes and removes temporary files of its own.
TEST_F(SideFiles, TheEngineReachesNoFileButTheOpenDatabasesAndTheirSideFiles) {
  DbHandle h = 0;
  fnODBCGetHandle(&h, 0);
  ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, db_.path.c_str(), 0, u"t", 1), 1);
  void* const engine = ::dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  ASSERT_TRUE(engine);
  const auto find = reinterpret_cast<decltype(&sqlite3_vfs_find)>(::dlsym(engine, "sqlite3_vfs_find"));
  auto* const tempFolder = static_cast<char**>(::dlsym(engine, "sqlite3_temp_directory"));
  sqlite3_vfs* const vfs = find ? find("acre-plain-files") : nullptr;
  ASSERT_TRUE(vfs && tempFolder);
  constexpr size_t kAlign = sizeof(std::max_align_t);
  std::vector<std::max_align_t> space((size_t(vfs->szOsFile) + kAlign - 1) / kAlign);
  auto* const file = reinterpret_cast<sqlite3_file*>(space.data());
  // The engine's names of files: with zero bytes before and after them.
  const auto named = [](const QString& path) {
    return QByteArray(4, '\0') + QFile::encodeName(path) + QByteArray(2, '\0');
  };
  const auto open = [&](const QString& path, int flags) {
    std::memset(static_cast<void*>(space.data()), 0, space.size() * kAlign);
    const QByteArray name = named(path);
    int out = 0;
    const int rc = vfs->xOpen(vfs, path.isEmpty() ? nullptr : name.constData() + 4, file, flags, &out);
    if (rc == SQLITE_OK) file->pMethods->xClose(file);
    return rc;
  };
  const auto exists = [&](const QString& path, int* answer) {
    return vfs->xAccess(vfs, named(path).constData() + 4, SQLITE_ACCESS_EXISTS, answer);
  };
  const auto remove = [&](const QString& path) { return vfs->xDelete(vfs, named(path).constData() + 4, 0); };

  SqliteDb other("other.db");
  ASSERT_TRUE(other.created);
  fnODBCCloseDatabase(other.handle, u"t", 1);
  Write(Q(other.path) + QStringLiteral("-journal"), QByteArray(4096, '\x5a'));
  const QString letter = outside_ + QStringLiteral("letter.txt");
  Write(letter, "Dear neighbour,\n");
  const struct {
    const char* what;
    QString path;
  } elsewhere[] = {
      {"a file outside", letter},
      {"a database no connection has open", Q(other.path)},
      {"the journal of a database no connection has open", Q(other.path) + QStringLiteral("-journal")},
  };
  for (const auto& e : elsewhere) {
    SCOPED_TRACE(e.what);
    const QByteArray before = FileBytesOrMissing(e.path);
    int found = -1;
    EXPECT_NE(exists(e.path, &found), SQLITE_OK);
    EXPECT_EQ(found, 0);
    EXPECT_NE(open(e.path, SQLITE_OPEN_READONLY | SQLITE_OPEN_SUPER_JOURNAL), SQLITE_OK);
    EXPECT_NE(open(e.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_JOURNAL), SQLITE_OK);
    EXPECT_NE(remove(e.path), SQLITE_OK);
    EXPECT_EQ(FileBytesOrMissing(e.path), before);
  }

  // The open database's own journal: looked for, opened as its journal (never as a
  // super-journal), removed.
  const QString journal = database_ + QStringLiteral("-journal");
  Write(journal, QByteArray(512, '\0'));
  int found = -1;
  EXPECT_EQ(exists(journal, &found), SQLITE_OK);
  EXPECT_EQ(found, 1);
  EXPECT_NE(open(journal, SQLITE_OPEN_READONLY | SQLITE_OPEN_SUPER_JOURNAL), SQLITE_OK);
  EXPECT_EQ(open(journal, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MAIN_JOURNAL), SQLITE_OK);
  EXPECT_EQ(remove(journal), SQLITE_OK);
  EXPECT_FALSE(QFile::exists(journal));

  // A temporary file, made in a folder of the test's and gone when opened.
  const QString temporary = TestHome() + QStringLiteral("/engine-temp");
  ASSERT_TRUE(QDir().mkpath(temporary));
  QByteArray temporaryName = QFile::encodeName(temporary);
  char* const engineTemporary = *tempFolder;
  *tempFolder = temporaryName.data();
  EXPECT_EQ(open(QString(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE |
                                SQLITE_OPEN_DELETEONCLOSE | SQLITE_OPEN_TEMP_DB),
            SQLITE_OK);
  *tempFolder = engineTemporary;
  const QStringList left = QDir(temporary).entryList(QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();

  fnODBCCloseDatabase(h, u"t", 1);
  fnODBCReleaseHandle(h);
  ::dlclose(engine);
}

}  // namespace
