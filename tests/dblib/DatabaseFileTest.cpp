// Which file an open of a database reaches: never the one a symbolic link at the
// database's name leads to, and on a handle that requires a file, that very file alone,
// checked on what the engine opened before anything of it is read or written.
#include "DbTestSupport.h"
#include "TWACODBCDatabaseFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>

using namespace dbtest;

namespace {

QByteArray Bytes(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

DbFileIdentity IdentityAt(const QString& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
  return DbFileIdentityOf(info);
}

// The same, with its birth time where the file system keeps one.
DbFileIdentity BornAt(const QString& path) {
  return WithBirthTime(IdentityAt(path), AT_FDCWD, QFile::encodeName(path).constData(), 0);
}

// The descriptors of the process open on the file at `path`.
int DescriptorsOf(const QString& path) {
  const DbFileIdentity file = IdentityAt(path);
  int count = 0;
  for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
    struct stat info {};
    if (::stat(QFile::encodeName(QStringLiteral("/proc/self/fd/") + fd).constData(), &info) == 0 &&
        DbFileIdentityOf(info) == file)
      ++count;
  }
  return count;
}

// The farm in a folder others write, this user's own database elsewhere and a third
// database beside the farm: each of the test tables, holding a row named after it.
class DatabaseFile : public testing::Test {
 protected:
  void SetUp() override {
    shared_ = TestHome() + QStringLiteral("/shared/");
    own_ = TestHome() + QStringLiteral("/own/");
    ASSERT_TRUE(QDir().mkpath(shared_));
    ASSERT_TRUE(QDir().mkpath(own_));
    farm_ = shared_ + QStringLiteral("farm.db");
    personal_ = own_ + QStringLiteral("personal.db");
    other_ = shared_ + QStringLiteral("other.db");
    using Made = std::pair<QString, const char16_t*>;
    for (const auto& [path, name] : {Made{farm_, u"farm"}, Made{personal_, u"personal"}, Made{other_, u"other"}}) {
      DbHandle h = 0;
      ASSERT_EQ(fnODBCGetHandle(&h, 0), 1);
      ASSERT_EQ(fnODBCCreateDatabase(h, kDatabaseSqlite, Tables().data(), U(path).c_str()), 1);
      ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, U(path).c_str(), 0, u"t", 1), 1);
      CategoryRow row = Category(1, name);
      ASSERT_EQ(Insert(h, row), 1);
      fnODBCCloseDatabase(h, u"t", 1);
      fnODBCReleaseHandle(h);
    }
  }

  // Opens `path` on `h` (read-only or not), reads its one row's name and adds a row;
  // the handle's last error (0 when all of it went through).
  static int Use(DbHandle h, const QString& path, int flags, std::u16string* message = nullptr) {
    const int opened = fnODBCOpenDatabase(h, kDatabaseSqlite, U(path).c_str(), flags, u"t", 1);
    int code = 0;
    const std::u16string text = LastError(h, &code);
    if (message) *message = text;
    if (opened != 1) return code;
    CategoryRow row{};
    if (ReadCategory(h, 1, row) != 1) code = fnODBCGetLastError(h, nullptr, 0, nullptr);
    static int32_t key = 100;
    CategoryRow added = Category(++key, u"added");
    if (code == 0 && !(flags & kOpenReadOnly) && Insert(h, added) != 1) code = fnODBCGetLastError(h, nullptr, 0, nullptr);
    fnODBCCloseDatabase(h, u"t", 1);
    return code;
  }

  QString shared_, own_, farm_, personal_, other_;
};

// A link at a database's name, to a database of this user's elsewhere or to nothing yet:
// no open of the library follows it, whichever way it opens, and what it leads to stays
// as it was (a missing one is not made). A link in a folder on the way is the user's own
// way to the database and is followed.
TEST_F(DatabaseFile, NoOpenFollowsALinkAtTheDatabasesName) {
  ASSERT_TRUE(QFile::remove(farm_));
  ASSERT_EQ(::symlink(QFile::encodeName(personal_).constData(), QFile::encodeName(farm_).constData()), 0);
  const QString dangling = shared_ + QStringLiteral("new.db");
  const QString nothing = own_ + QStringLiteral("nothing.db");
  ASSERT_EQ(::symlink(QFile::encodeName(nothing).constData(), QFile::encodeName(dangling).constData()), 0);
  const QByteArray personal = Bytes(personal_);

  DbHandle h = 0;
  ASSERT_EQ(fnODBCGetHandle(&h, 0), 1);
  // Each answers the handle's last error and its message.
  std::u16string message;
  const auto failure = [&](int result) {
    int code = 0;
    message = LastError(h, &code);
    return result == 1 ? 0 : code;
  };
  const struct {
    const char* what;
    std::function<int()> open;
    QString link;
  } cases[] = {
      {"an open that may write", [&] { return Use(h, farm_, 0, &message); }, farm_},
      {"a read-only open", [&] { return Use(h, farm_, kOpenReadOnly, &message); }, farm_},
      {"an open that would make the database", [&] { return Use(h, dangling, 0, &message); }, dangling},
      {"the making of a database",
       [&] { return failure(fnODBCCreateDatabase(h, kDatabaseSqlite, Tables().data(), U(farm_).c_str())); }, farm_},
      {"a snapshot's copy",
       [&] {
         if (fnODBCOpenDatabase(h, kDatabaseSqlite, U(other_).c_str(), 0, u"t", 1) != 1) return -1;
         const int code = failure(fnODBCSnapshotDatabase(h, U(dangling).c_str(), nullptr, nullptr));
         fnODBCCloseDatabase(h, u"t", 1);
         return code;
       },
       dangling},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.open(), kDbErrNotPlainFile);
    EXPECT_TRUE(Q(message).contains(c.link + QStringLiteral(" is a symbolic link"))) << Q(message).toStdString();
    EXPECT_EQ(Bytes(personal_), personal);
    EXPECT_FALSE(QFile::exists(nothing));
  }

  // The user's own link to a folder of theirs.
  const QString way = TestHome() + QStringLiteral("/way");
  ASSERT_EQ(::symlink(QFile::encodeName(own_).constData(), QFile::encodeName(way).constData()), 0);
  EXPECT_EQ(Use(h, way + QStringLiteral("/personal.db"), 0), 0);
  DbHandle reader = 0;
  ASSERT_EQ(fnODBCGetHandle(&reader, 0), 1);
  ASSERT_EQ(fnODBCOpenDatabase(reader, kDatabaseSqlite, U(personal_).c_str(), kOpenReadOnly, u"t", 1), 1);
  EXPECT_EQ(CountCategories(reader), 2);
  fnODBCReleaseHandle(reader);
  fnODBCReleaseHandle(h);
}

// A handle that requires the file an earlier open found opens that file and no other:
// another database put at its name (a different file), a file of the same number made
// later (another birth time) and a link there (even to that very file) are refused, each
// said, and neither file is read or written; once the file is back under its name it
// opens again, and a handle that requires none opens any.
TEST_F(DatabaseFile, AHandleThatRequiresAFileOpensThatFileAlone) {
  DbHandle first = 0;
  ASSERT_EQ(fnODBCGetHandle(&first, 0), 1);
  DbFileIdentity none;
  EXPECT_EQ(fnODBCGetDatabaseFile(first, &none), 0);
  ASSERT_EQ(fnODBCOpenDatabase(first, kDatabaseSqlite, U(farm_).c_str(), 0, u"t", 1), 1);
  DbFileIdentity farm;
  ASSERT_EQ(fnODBCGetDatabaseFile(first, &farm), 1);
  EXPECT_EQ(farm, BornAt(farm_));

  DbHandle second = 0;
  ASSERT_EQ(fnODBCGetHandle(&second, 0), 1);
  ASSERT_EQ(fnODBCRequireDatabaseFile(second, &farm), 1);
  EXPECT_EQ(Use(second, farm_, 0), 0);

  // What a file made at the number of a deleted one is to the library: its device and
  // inode, a birth time of its own (on a file system that keeps birth times).
  if (farm.born != 0) {
    DbFileIdentity later = farm;
    ++later.born;
    ASSERT_EQ(fnODBCRequireDatabaseFile(second, &later), 1);
    const QByteArray farmBytes = Bytes(farm_);
    for (const int flags : {0, int{kOpenReadOnly}}) {
      std::u16string message;
      EXPECT_EQ(Use(second, farm_, flags, &message), kDbErrNotRequiredFile) << flags;
      EXPECT_TRUE(Q(message).contains(farm_ + QStringLiteral(" is not the file"))) << Q(message).toStdString();
    }
    EXPECT_EQ(Bytes(farm_), farmBytes);
    ASSERT_EQ(fnODBCRequireDatabaseFile(second, &farm), 1);
  }

  // The farm set aside (still open on the first handle), another database in its place.
  const QString aside = shared_ + QStringLiteral("aside.db");
  ASSERT_EQ(::rename(QFile::encodeName(farm_).constData(), QFile::encodeName(aside).constData()), 0);
  ASSERT_EQ(::rename(QFile::encodeName(other_).constData(), QFile::encodeName(farm_).constData()), 0);
  const QByteArray otherBytes = Bytes(farm_);
  const QByteArray farmBytes = Bytes(aside);
  for (const int flags : {0, int{kOpenReadOnly}}) {
    std::u16string message;
    EXPECT_EQ(Use(second, farm_, flags, &message), kDbErrNotRequiredFile) << flags;
    EXPECT_TRUE(Q(message).contains(farm_ + QStringLiteral(" is not the file"))) << Q(message).toStdString();
  }
  EXPECT_EQ(fnODBCCreateDatabase(second, kDatabaseSqlite, Tables().data(), U(farm_).c_str()), 0);
  EXPECT_EQ(fnODBCGetLastError(second, nullptr, 0, nullptr), kDbErrNotRequiredFile);
  EXPECT_EQ(Bytes(farm_), otherBytes);
  EXPECT_EQ(Bytes(aside), farmBytes);

  // A link to the very file.
  ASSERT_EQ(::unlink(QFile::encodeName(farm_).constData()), 0);
  ASSERT_EQ(::symlink("aside.db", QFile::encodeName(farm_).constData()), 0);
  EXPECT_EQ(Use(second, farm_, 0), kDbErrNotPlainFile);
  EXPECT_EQ(Bytes(aside), farmBytes);

  ASSERT_EQ(::rename(QFile::encodeName(aside).constData(), QFile::encodeName(farm_).constData()), 0);
  EXPECT_EQ(Use(second, farm_, 0), 0);
  ASSERT_EQ(fnODBCRequireDatabaseFile(second, nullptr), 1);
  EXPECT_EQ(Use(second, personal_, 0), 0);
  fnODBCReleaseHandle(second);
  fnODBCReleaseHandle(first);
}

// The engine keeps the descriptor of a file that a connection closed while another one
// of the process held a lock on it, and gives it to the next open of that file's name:
// such a descriptor is the required file when the name holds that file, and is never
// given for a name that holds another one.
TEST_F(DatabaseFile, ADescriptorTheEngineKeptIsTheFileItsNameHolds) {
  DbHandle reading = 0;
  ASSERT_EQ(fnODBCGetHandle(&reading, 0), 1);
  ASSERT_EQ(fnODBCOpenDatabase(reading, kDatabaseSqlite, U(farm_).c_str(), 0, u"t", 1), 1);
  DbFileIdentity farm;
  ASSERT_EQ(fnODBCGetDatabaseFile(reading, &farm), 1);
  // A cursor in the middle of its rows holds the file's read lock.
  CategoryRow second = Category(2, u"second");
  ASSERT_EQ(Insert(reading, second), 1);
  CategoryRow row{};
  auto bindings = Bindings();
  QueryId query = 0;
  ASSERT_EQ(fnODBCProcessRecord(reading, u"", kCategories, kOpSelectCursor, Tables().data(), bindings.data(), nullptr,
                                0, 0, 0, &row, &query),
            1);
  int got = 0;
  ASSERT_EQ(fnODBCGetQuery(reading, query, bindings.data(), &got), 1);
  ASSERT_EQ(got, 1);

  DbHandle h = 0;
  ASSERT_EQ(fnODBCGetHandle(&h, 0), 1);
  ASSERT_EQ(fnODBCRequireDatabaseFile(h, &farm), 1);
  const auto openAndClose = [&](const QString& path) {
    const int opened = fnODBCOpenDatabase(h, kDatabaseSqlite, U(path).c_str(), 0, u"t", 1);
    const int code = opened == 1 ? (CountCategories(h) == 2 ? 0 : -1) : fnODBCGetLastError(h, nullptr, 0, nullptr);
    fnODBCCloseDatabase(h, u"t", 1);
    return code;
  };
  ASSERT_EQ(openAndClose(farm_), 0);
  const int kept = DescriptorsOf(farm_);
  ASSERT_EQ(kept, 2) << "the engine kept no descriptor of the closed connection";
  // Given again: no descriptor more.
  ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, U(farm_).c_str(), 0, u"t", 1), 1);
  EXPECT_EQ(DescriptorsOf(farm_), kept);
  fnODBCCloseDatabase(h, u"t", 1);

  // Another file at the name while the descriptor is kept.
  const QString aside = shared_ + QStringLiteral("aside.db");
  ASSERT_EQ(::rename(QFile::encodeName(farm_).constData(), QFile::encodeName(aside).constData()), 0);
  ASSERT_EQ(::rename(QFile::encodeName(other_).constData(), QFile::encodeName(farm_).constData()), 0);
  const QByteArray otherBytes = Bytes(farm_);
  EXPECT_EQ(openAndClose(farm_), kDbErrNotRequiredFile);
  EXPECT_EQ(Bytes(farm_), otherBytes);

  fnODBCEndQuery(reading, query);
  fnODBCReleaseHandle(h);
  fnODBCReleaseHandle(reading);
}

}  // namespace
