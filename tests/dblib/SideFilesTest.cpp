// The files the engine keeps beside a database (journal, write-ahead log, shared memory):
// every connection uses one only when it is a plain file of one name whose owner may
// write the database, and refuses anything else at once, on the file it opens.
#include "DbTestSupport.h"
#include "TWACODBCSideFiles.h"

#include "support/OtherUser.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>

using namespace dbtest;

namespace {

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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
  const QByteArray before = Bytes(database_);
  const QByteArray secret = Bytes(outside_ + QStringLiteral("secret"));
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
      EXPECT_EQ(Bytes(database_), before);
      EXPECT_EQ(Bytes(outside_ + QStringLiteral("secret")), secret);
      ASSERT_EQ(::unlink(sideName.constData()), 0);
      QFile::remove(database_ + QStringLiteral("-wal"));
      QFile::remove(database_ + QStringLiteral("-shm"));
    }
  }
  EXPECT_EQ(Use(db_.path, false).read, 3);
}

// Side files the database may use: this user's own, and another user's where that user
// may write the database (a group's folder, a database every user may write).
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

  const struct {
    const char* what;
    gid_t group;
    mode_t mode;
    bool used;
  } cases[] = {
      {"a member of the database's group, which may write it", kOtherUser, 0664, true},
      {"a member of the database's group, which may only read it", kOtherUser, 0644, false},
      {"any user, when every user may write it", 0, 0666, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(::chown(databaseName.constData(), ::geteuid(), c.group), 0);
    ASSERT_EQ(::chmod(databaseName.constData(), c.mode), 0);
    Write(journal, ended);
    ASSERT_EQ(::chown(journalName.constData(), kOtherUser, kOtherUser), 0);
    ASSERT_EQ(::chmod(journalName.constData(), 0666), 0);
    EXPECT_EQ(fnODBCFindRefusedSideFile(db_.path.c_str(), nullptr, &found), c.used ? 0 : 1);
    const Outcome outcome = Use(db_.path, true);
    EXPECT_EQ(outcome.read >= 3, c.used);
    EXPECT_EQ(outcome.error, c.used ? 0 : int(kDbErrSideFileRefused));
    ASSERT_EQ(::unlink(journalName.constData()), 0);
  }
}

}  // namespace
