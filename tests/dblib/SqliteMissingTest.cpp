// A machine whose SQLite library cannot be loaded, or lacks its functions: the test runs
// itself again with a stand-in "libsqlite3.so.0" found first on the library path.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <cstring>

using namespace dbtest;

namespace {

constexpr char kSqliteProbe[] = "ACRE_SQLITE_STAND_IN";

// What the library reports in the process that got the stand-in.
void CheckSqliteInStandInProcess(const char* kind) {
  DbHandle h = 0;
  const int got = fnODBCGetHandle(&h, 0);
  int code = 0;
  const std::u16string path = TempDbPath("never.db");
  if (std::strcmp(kind, "unloadable") == 0) {
    EXPECT_EQ(got, 0);
    EXPECT_EQ(LastError(h, &code), u"SQLite Driver functions not loaded so unable to query error code.");
    EXPECT_EQ(code, kDbErrSqliteMissing);
    EXPECT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, path.c_str(), 0, u"t", 1), 0);
    EXPECT_EQ(LastError(h, &code), u"Unable to load SQLite DLL");
  } else {
    // The library loads, but without the engine's functions.
    EXPECT_EQ(got, 1);
    EXPECT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, path.c_str(), 0, u"t", 1), 0);
    EXPECT_EQ(LastError(h, &code), u"SQLite Driver functions not loaded so unable to query error code.");
  }
  EXPECT_EQ(code, kDbErrSqliteMissing);
  EXPECT_EQ(fnODBCCreateDatabase(h, kDatabaseSqlite, Tables().data(), path.c_str()), 0);
  LastError(h, &code);
  EXPECT_EQ(code, kDbErrSqliteMissing);
  EXPECT_FALSE(QFile::exists(QString::fromStdU16String(path)));
  EXPECT_EQ(fnODBCReleaseHandle(h), 1);
}

TEST(SqliteMissing, GivesErrorEight) {
  if (const char* kind = std::getenv(kSqliteProbe)) {
    CheckSqliteInStandInProcess(kind);
    return;
  }
  struct Case {
    const char* kind;
    QByteArray content;  // empty: a copy of a shared library without the engine
  };
  QFile other(QCoreApplication::applicationDirPath() + "/libTWACMisc.so");
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  const Case cases[] = {{"unloadable", "this is not a shared library"}, {"missing-functions", other.readAll()}};
  for (const Case& c : cases) {
    const QString folder = TestHome() + "/" + c.kind;
    QDir().mkpath(folder);
    QFile standIn(folder + "/libsqlite3.so.0");
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write(c.content);
    standIn.close();
    ExpectPassesWithLibrariesFrom(folder, kSqliteProbe, c.kind, "SqliteMissing.GivesErrorEight");
  }
}

}  // namespace
