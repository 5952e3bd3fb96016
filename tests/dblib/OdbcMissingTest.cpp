// A machine whose ODBC driver manager cannot be loaded, or lacks its functions: the test
// runs itself again with a stand-in driver manager found first on the library path.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdlib>
#include <cstring>

using namespace dbtest;

namespace {

constexpr char kProbe[] = "ACRE_ODBC_STAND_IN";

// What the library reports in the process that got the stand-in.
void CheckInStandInProcess(const char* kind) {
  const std::u16string expected = std::strcmp(kind, "unloadable") == 0
                                      ? u"Unable to load the ODBC driver manager: "
                                      : u"The ODBC driver manager lacks SQLAllocHandle";
  // Every ODBC handle fails the same way, not only the first.
  for (int attempt = 0; attempt < 2; ++attempt) {
    DbHandle h = 0;
    EXPECT_EQ(fnODBCGetHandle(&h, 1), 0);
    ASSERT_NE(h, 0);
    int code = 0;
    const std::u16string message = LastError(h, &code);
    EXPECT_EQ(message.substr(0, expected.size()), expected) << Q(message).toStdString();
    EXPECT_EQ(code, kDbErrGeneric);
    EXPECT_EQ(fnODBCOpenDatabaseByDSN(h, u"farm", u"user", u"secret"), 0);
    EXPECT_EQ(fnODBCReleaseHandle(h), 1);
  }
  EXPECT_EQ(fnODBCSetup(), 0);
  // SQLite farms do not need the driver manager.
  DbHandle sqlite = 0;
  ASSERT_EQ(fnODBCGetHandle(&sqlite, 0), 1);
  const std::u16string path = TempDbPath("without-odbc.db");
  EXPECT_EQ(fnODBCCreateDatabase(sqlite, kDatabaseSqlite, Tables().data(), path.c_str()), 1)
      << Q(LastError(sqlite)).toStdString();
  EXPECT_EQ(fnODBCReleaseHandle(sqlite), 1);
}

TEST(OdbcMissing, ConnectFailsWithTheReason) {
  if (const char* kind = std::getenv(kProbe)) {
    CheckInStandInProcess(kind);
    return;
  }
  struct Case {
    const char* kind;
    QByteArray content;  // a file that is no library, or one without the driver manager's functions
  };
  QFile other(QCoreApplication::applicationDirPath() + "/libTWACMisc.so");
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  const Case cases[] = {{"unloadable", "this is not a shared library"}, {"missing-functions", other.readAll()}};
  for (const Case& c : cases) {
    const QString folder = TestHome() + "/" + c.kind;
    QDir().mkpath(folder);
    // The library is looked for by its versioned name, then by the unversioned one.
    for (const char* name : {ACRE_ODBC_SONAME, "libodbc.so"}) {
      QFile standIn(folder + "/" + name);
      ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
      standIn.write(c.content);
    }
    ExpectPassesWithLibrariesFrom(folder, kProbe, c.kind, "OdbcMissing.ConnectFailsWithTheReason");
  }
}

}  // namespace
