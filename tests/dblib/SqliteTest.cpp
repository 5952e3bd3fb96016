// Handles, errors, SQLite databases, records and cursors, on real SQLite files.
#include "DbTestSupport.h"
#include "TWACODBCSideFiles.h"
#include "UnicodeUpper.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace dbtest;

namespace {

// Runs a statement given as text and returns the first text column of each row.
std::vector<std::u16string> Rows(DbHandle h, const char16_t* sql) {
  std::vector<std::u16string> rows;
  char16_t text[2000] = {};
  std::vector<ColumnBinding> b(2);
  b[0].ordinal = 1;
  b[0].cType = kCTypeWChar;
  b[0].value = text;
  b[0].length = 2000;
  QueryId q = 0;
  if (!fnODBCStartQuery(h, &q, b.data(), sql)) return {u"<failed>"};
  int got = 0;
  while (fnODBCGetQuery(h, q, b.data(), &got) && got) rows.push_back(text);
  fnODBCEndQuery(h, q);
  return rows;
}

TEST(Handles, NumberedOnwardsAndNeverReused) {
  DbHandle a = 0, b = 0, c = 0;
  ASSERT_EQ(fnODBCGetHandle(&a, 0), 1);
  ASSERT_EQ(fnODBCGetHandle(&b, 0), 1);
  EXPECT_GT(a, 0);
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(fnODBCReleaseHandle(a), 1);
  ASSERT_EQ(fnODBCGetHandle(&c, 0), 1);
  EXPECT_EQ(c, b + 1);
  EXPECT_EQ(fnODBCReleaseHandle(a), 1);  // unknown now: still 1, nothing happens
  EXPECT_EQ(fnODBCReleaseHandle(b), 1);
  EXPECT_EQ(fnODBCReleaseHandle(c), 1);
}

TEST(Handles, LastErrorOfUnknownHandleAndCutMessages) {
  char16_t buffer[10];
  const char16_t* sql = u"x";
  EXPECT_EQ(fnODBCGetLastError(0, buffer, 10, &sql), -1);
  EXPECT_EQ(std::u16string(buffer), u"KNSLODBC:");
  EXPECT_EQ(sql, nullptr);
  char16_t full[100];
  EXPECT_EQ(fnODBCGetLastError(987654, full, 100, nullptr), -1);
  EXPECT_EQ(std::u16string(full), u"KNSLODBC: Unable to retrieve Last Error Message");

  SqliteDb db;
  ASSERT_TRUE(db.created);
  CategoryRow row = Category(1, u"a");
  ASSERT_EQ(Insert(db.handle, row), 1);
  int code = -1;
  EXPECT_EQ(LastError(db.handle, &code), u"");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Insert(db.handle, row), 0);  // duplicate key
  EXPECT_EQ(LastError(db.handle, &code), u"Native Error=19, Msg=UNIQUE constraint failed: dbCategories.AFID_CAT");
  EXPECT_EQ(code, kDbErrGeneric);
  EXPECT_EQ(fnODBCGetLastError(db.handle, buffer, 10, nullptr), kDbErrGeneric);
  EXPECT_EQ(std::u16string(buffer), u"Native Er");
  EXPECT_EQ(LastError(db.handle, &code), u"Native Error=19, Msg=UNIQUE constraint failed: dbCategories.AFID_CAT")
      << "reading the error does not clear it";
}

TEST(SqliteErrors, EngineMessagesMapToCodes) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  int code = 0;
  // The table exists already.
  EXPECT_EQ(fnODBCCreateTable(db.handle, Tables().data(), kCategories), 0);
  EXPECT_EQ(LastError(db.handle, &code), u"Native Error=1, Msg=table dbCategories already exists");
  EXPECT_EQ(code, kDbErrTableExists);
  // The column exists already.
  CategoryRow row{};
  auto b = Bindings({4});
  EXPECT_EQ(fnODBCProcessRecord(db.handle, u"", kCategories, kOpAddColumn, Tables().data(), b.data(), nullptr, 0, 0,
                                0, &row, nullptr),
            0);
  LastError(db.handle, &code);
  EXPECT_EQ(code, kDbErrDuplicateColumn);
  // No such table.
  std::vector<TableDescriptor> missing = Tables();
  CopyText(missing[0].sqlName, u"dbMissing");
  b = Bindings();
  EXPECT_EQ(fnODBCProcessRecord(db.handle, u"", kCategories, kOpSelect, missing.data(), b.data(), nullptr, 0, 0, 0,
                                &row, nullptr),
            0);
  EXPECT_EQ(LastError(db.handle, &code), u"Native Error=1, Msg=no such table: dbMissing");
  EXPECT_EQ(code, kDbErrNoSuchTable);
  EXPECT_EQ(fnODBCEmptyTable(db.handle, kDatabaseSqlite, &missing[0]), 0);
  LastError(db.handle, &code);
  EXPECT_EQ(code, kDbErrNoSuchTable);
}

TEST(SqliteOpen, CreatesMissingFileRefusesOtherTypesAndReopens) {
  DbHandle h = 0;
  ASSERT_EQ(fnODBCGetHandle(&h, 0), 1);
  const std::u16string first = TempDbPath("new.db");
  ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, first.c_str(), 0, u"t", 1), 1);
  EXPECT_TRUE(QFile::exists(Q(first)));
  int code = 0;
  for (int type : {int{kDatabaseDb2}, int{kDatabasePostgres}, 0, 9}) {
    EXPECT_EQ(fnODBCOpenDatabase(h, type, first.c_str(), 0, u"t", 1), 0);
    EXPECT_EQ(LastError(h, &code), u"Database Driver '" + IntToU16(type) + u"' is Unsupported");
    EXPECT_EQ(code, kDbErrUnsupportedDriver);
  }
  // Access and FoxPro have no drivers here: every driver name is tried and the driver
  // manager's report of the last one comes back.
  DbHandle odbc = 0;
  ASSERT_EQ(fnODBCGetHandle(&odbc, 1), 1);
  for (int type : {int{kDatabaseAccess}, int{kDatabaseFoxPro}}) {
    EXPECT_EQ(fnODBCOpenDatabase(odbc, type, first.c_str(), 0, u"t", 1), 0);
    const std::u16string message = LastError(odbc, &code);
    EXPECT_EQ(code, kDbErrGeneric);
    EXPECT_TRUE(message.starts_with(u"Native Error=0, State=01000, Msg=[unixODBC][Driver Manager]Can't open lib '" +
                                    std::u16string(type == kDatabaseAccess ? u"Driver do Microsoft Access (*.mdb)"
                                                                           : u"Driver para o Mirosoft Visual FoxPro")))
        << Q(message).toUtf8().constData();
  }
  fnODBCReleaseHandle(odbc);

  ASSERT_EQ(fnODBCCloseDatabase(h, u"t", 1), 1);
  const std::u16string second = TempDbPath("second.db");
  ASSERT_EQ(fnODBCCreateDatabase(h, kDatabaseSqlite, Tables().data(), second.c_str()), 1);
  ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, second.c_str(), kOpenJournalOff | kOpenSynchronousOff, u"t", 1), 1);
  EXPECT_EQ(Rows(h, u"PRAGMA main.journal_mode"), std::vector<std::u16string>{u"off"});
  EXPECT_EQ(Rows(h, u"PRAGMA synchronous"), std::vector<std::u16string>{u"0"});
  EXPECT_EQ(CountCategories(h), 0);
  fnODBCCloseDatabase(h, u"t", 1);
  fnODBCReleaseHandle(h);
}

// A database's path passes any fixed width of another platform and is opened whole, up
// to the longest path the engine takes (its own limit, below the system's); one longer
// is refused, read-only or not, with that reason rather than the engine's bare "unable to
// open", and nothing is made.
TEST(SqliteOpen, LongPathsOpenWholeUpToTheEnginesLimitAndBeyondItSayWhy) {
  const auto deepPath = [](int bytes) {
    QString folder = TestHome();
    while (bytes - folder.size() - 9 > 255) folder += u'/' + QString(200, u'd');
    folder += u'/' + QString(bytes - int(folder.size()) - 1 - 8, u'e');
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder + QStringLiteral("/farm.db");
  };
  DbHandle h = 0;
  ASSERT_EQ(fnODBCGetHandle(&h, 0), 1);
  for (const int bytes : {300, 504}) {
    const std::u16string path = U(deepPath(bytes));
    ASSERT_EQ(path.size(), size_t(bytes));
    ASSERT_EQ(fnODBCCreateDatabase(h, kDatabaseSqlite, Tables().data(), path.c_str()), 1) << bytes;
    ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, path.c_str(), 0, u"t", 1), 1) << bytes;
    // A write makes the journal beside it, whose path is longer still.
    CategoryRow row = Category(1, u"Ewes", u"");
    ASSERT_EQ(fnODBCTransaction(h, kTransactionBegin), 1);
    ASSERT_EQ(Insert(h, row), 1) << bytes;
    ASSERT_EQ(fnODBCTransaction(h, kTransactionCommit), 1);
    EXPECT_EQ(CountCategories(h), 1) << bytes;
    fnODBCCloseDatabase(h, u"t", 1);
  }
  const std::u16string tooLong = U(deepPath(505));
  for (const int flags : {0, int{kOpenReadOnly}}) {
    int code = 0;
    EXPECT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, tooLong.c_str(), flags, u"t", 1), 0);
    EXPECT_EQ(LastError(h, &code),
              u"The database's path has 505 bytes; the database engine opens no database whose path has more than "
              u"504 bytes.");
    EXPECT_EQ(code, kDbErrGeneric);
  }
  EXPECT_FALSE(QFile::exists(Q(tooLong)));
  fnODBCReleaseHandle(h);
}

TEST(SqliteOpen, ClosedHandleRefusesStatements) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  ASSERT_EQ(fnODBCCloseDatabase(db.handle, u"t", 1), 1);
  CategoryRow row = Category(1, u"a");
  int code = 0;
  EXPECT_EQ(Insert(db.handle, row), 0);
  EXPECT_EQ(LastError(db.handle, &code), u"The database of this handle is not open.");
  EXPECT_EQ(code, kDbErrGeneric);
  EXPECT_EQ(ReadCategory(db.handle, 1, row), 0);
  EXPECT_EQ(fnODBCTransaction(db.handle, kTransactionBegin), 0);
}

TEST(SqliteOpen, EveryConnectionWaitsForAnotherWriter) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  DbHandle other = 0;
  ASSERT_EQ(fnODBCGetHandle(&other, 0), 1);
  ASSERT_EQ(fnODBCOpenDatabase(other, kDatabaseSqlite, db.path.c_str(), 0, u"t", 1), 1);
  ASSERT_EQ(fnODBCTransaction(db.handle, kTransactionBegin), 1);
  CategoryRow first = Category(1, u"first");
  ASSERT_EQ(Insert(db.handle, first), 1);
  std::atomic<int> otherResult{-1};
  std::thread writer([&] {
    CategoryRow second = Category(2, u"second");
    otherResult = Insert(other, second);  // waits for the lock of the first handle
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(otherResult.load(), -1);
  ASSERT_EQ(fnODBCTransaction(db.handle, kTransactionCommit), 1);
  writer.join();
  EXPECT_EQ(otherResult.load(), 1) << Q(LastError(other)).toStdString();
  EXPECT_EQ(CountCategories(db.handle), 2);
  fnODBCCloseDatabase(other, u"t", 1);
  fnODBCReleaseHandle(other);
}

// A reader passing over many farms never creates a file and never writes (its short
// wait for a busy file is shown by the farm scan's tests).
TEST(SqliteOpen, ReadOnlyOpenReadsButNeitherCreatesNorWrites) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  CategoryRow first = Category(1, u"first");
  ASSERT_EQ(Insert(db.handle, first), 1);
  DbHandle reader = 0;
  ASSERT_EQ(fnODBCGetHandle(&reader, 0), 1);
  const std::u16string missing = TempDbPath("missing.db");
  EXPECT_EQ(fnODBCOpenDatabase(reader, kDatabaseSqlite, missing.c_str(), kOpenReadOnly, u"t", 1), 0);
  EXPECT_FALSE(QFile::exists(Q(missing)));

  ASSERT_EQ(fnODBCOpenDatabase(reader, kDatabaseSqlite, db.path.c_str(), kOpenReadOnly, u"t", 1), 1);
  EXPECT_EQ(CountCategories(reader), 1);
  CategoryRow second = Category(2, u"second");
  EXPECT_EQ(Insert(reader, second), 0);

  fnODBCCloseDatabase(reader, u"t", 1);
  fnODBCReleaseHandle(reader);
}

// What takes a database's name, or its journal's, and is not a plain file is refused by
// the read-only open without waiting for it: a pipe opened for reading would wait for a
// writer without end. The other connections of the process open files as before.
TEST(SqliteOpen, ReadOnlyOpenRefusesWhatIsNotAPlainFileWithoutWaiting) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  CategoryRow first = Category(1, u"first");
  ASSERT_EQ(Insert(db.handle, first), 1);
  const QString folder = QFileInfo(Q(db.path)).absolutePath() + u'/';
  const QByteArray pipe = QFile::encodeName(folder + "pipe.db");
  const QByteArray journalPipe = QFile::encodeName(folder + "journaled.db-journal");
  ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
  ASSERT_EQ(::symlink("pipe.db", QFile::encodeName(folder + "link.db").constData()), 0);
  ASSERT_TRUE(QFile::copy(Q(db.path), folder + "journaled.db"));
  ASSERT_EQ(::mkfifo(journalPipe.constData(), 0600), 0);

  const struct {
    const char* what;
    std::u16string path;
    int error;
  } cases[] = {
      {"a pipe", U(folder + "pipe.db"), kDbErrNotPlainFile},
      {"a link to a pipe", U(folder + "link.db"), kDbErrNotPlainFile},
      {"a device", u"/dev/null", kDbErrNotPlainFile},
      // Named as the side file it is (SideFilesTest.cpp).
      {"a database whose journal is a pipe", U(folder + "journaled.db"), kDbErrSideFileRefused},
  };
  std::vector<int> errors;
  std::atomic<bool> done = false;
  std::thread reader([&] {
    DbHandle h = 0;
    fnODBCGetHandle(&h, 0);
    for (const auto& c : cases) {
      if (fnODBCOpenDatabase(h, kDatabaseSqlite, c.path.c_str(), kOpenReadOnly, u"t", 1) == 1 &&
          CountCategories(h) >= 0) {
        errors.push_back(0);
      } else {
        errors.push_back(fnODBCGetLastError(h, nullptr, 0, nullptr));
      }
      fnODBCCloseDatabase(h, u"t", 1);
    }
    fnODBCReleaseHandle(h);
    done = true;
  });
  // The watchdog only turns an open held for good into a failure instead of a hang; a
  // writer then lets the open go.
  EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 60000)) << "a read-only open waited";
  while (!done) {
    for (const QByteArray& held : {pipe, journalPipe}) {
      const int writer = ::open(held.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (writer >= 0) ::close(writer);
    }
    std::this_thread::yield();
  }
  reader.join();
  ASSERT_EQ(errors.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(errors[i], cases[i].error) << cases[i].what;

  CategoryRow second = Category(2, u"second");
  EXPECT_EQ(Insert(db.handle, second), 1);
  EXPECT_EQ(CountCategories(db.handle), 2);
}

// Rows a statement returns until it ends or fails; `code` gets the error code then (0
// when it ended).
int RowsUntilStopped(DbHandle h, const char16_t* sql, int* code) {
  int64_t value = 0;
  std::vector<ColumnBinding> b(2);
  b[0].ordinal = 1;
  b[0].cType = kCTypeBigInt;
  b[0].value = &value;
  b[0].length = sizeof value;
  QueryId q = 0;
  *code = -1;
  if (!fnODBCStartQuery(h, &q, b.data(), sql)) return -1;
  int rows = 0;
  int got = 0;
  int result = 0;
  while ((result = fnODBCGetQuery(h, q, b.data(), &got)) == 1 && got) ++rows;
  *code = result == 1 ? 0 : fnODBCGetLastError(h, nullptr, 0, nullptr);
  fnODBCEndQuery(h, q);
  return rows;
}

// A file made to read without end (a recursive view) is given up: by the rows its cursors
// return, or by the time its statements run even when they return no row at all.
TEST(SqliteOpen, ReadLimitsStopReadsWithoutEnd) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  const char16_t* endless = u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n";
  const char16_t* endlessWithoutRows =
      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) SELECT i FROM n WHERE i < 0";
  const char16_t* bounded =
      u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) SELECT i FROM n";
  int code = 0;

  ASSERT_EQ(fnODBCSetReadLimits(db.handle, 0, 2500), 1);
  EXPECT_EQ(RowsUntilStopped(db.handle, endless, &code), 2500);
  EXPECT_EQ(code, kDbErrReadLimit);
  // The rows count over every cursor of the handle: the limit is spent.
  EXPECT_EQ(RowsUntilStopped(db.handle, bounded, &code), 0);
  EXPECT_EQ(code, kDbErrReadLimit);

  ASSERT_EQ(fnODBCSetReadLimits(db.handle, 300, 0), 1);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(RowsUntilStopped(db.handle, endlessWithoutRows, &code), 0);
  EXPECT_EQ(code, kDbErrReadLimit);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  char16_t message[200] = {};
  fnODBCGetLastError(db.handle, message, 200, nullptr);
  EXPECT_EQ(std::u16string(message), u"The read was stopped: it ran longer than its limit.");

  // A value longer than the limit fails the read before it is made whole.
  ASSERT_EQ(fnODBCSetReadLimits(db.handle, 0, 0, nullptr, 1000), 1);
  EXPECT_EQ(RowsUntilStopped(db.handle, u"SELECT length(zeroblob(999))", &code), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(RowsUntilStopped(db.handle, u"SELECT length(zeroblob(100000000))", &code), 0);
  EXPECT_EQ(code, kDbErrReadLimit);
  fnODBCGetLastError(db.handle, message, 200, nullptr);
  EXPECT_EQ(std::u16string(message), u"The read was stopped: it met a value longer than its limit.");

  // Opening again lifts the limits; so does setting none.
  ASSERT_EQ(fnODBCOpenDatabase(db.handle, kDatabaseSqlite, db.path.c_str(), 0, u"t", 1), 1);
  EXPECT_EQ(RowsUntilStopped(db.handle, bounded, &code), 3000);
  EXPECT_EQ(code, 0);
  ASSERT_EQ(fnODBCSetReadLimits(db.handle, 1, 1, nullptr, 1), 1);
  ASSERT_EQ(fnODBCSetReadLimits(db.handle, 0, 0), 1);
  EXPECT_EQ(RowsUntilStopped(db.handle, bounded, &code), 3000);
  EXPECT_EQ(RowsUntilStopped(db.handle, u"SELECT length(zeroblob(100000))", &code), 1);

  DbHandle closed = 0;
  ASSERT_EQ(fnODBCGetHandle(&closed, 0), 1);
  EXPECT_EQ(fnODBCSetReadLimits(closed, 100, 100), 0);
  fnODBCReleaseHandle(closed);
}

TEST(SqliteOpen, TransactionsCommitAndRollBack) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  CategoryRow row = Category(1, u"kept");
  ASSERT_EQ(fnODBCTransaction(db.handle, kTransactionBegin), 1);
  ASSERT_EQ(Insert(db.handle, row), 1);
  ASSERT_EQ(fnODBCTransaction(db.handle, kTransactionCommit), 1);
  ASSERT_EQ(fnODBCTransaction(db.handle, kTransactionBegin), 1);
  row = Category(2, u"dropped");
  ASSERT_EQ(Insert(db.handle, row), 1);
  ASSERT_EQ(fnODBCTransaction(db.handle, kTransactionRollback), 1);
  EXPECT_EQ(CountCategories(db.handle), 1);
  EXPECT_EQ(fnODBCTransaction(db.handle, 3), 0);
}

TEST(SqliteSql, UpperIsUnicodeSimpleMappingInSqlAndCpp) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  const char16_t* names[] = {u"Müller", u"O'Brien", u"ǆemal", u"straße", u"ığdır", u"Ωmega"};
  int32_t key = 0;
  for (const char16_t* n : names) {
    CategoryRow row = Category(++key, n);
    ASSERT_EQ(Insert(db.handle, row), 1);
  }
  struct Case {
    const char16_t* probe;
    int matches;
  };
  const Case cases[] = {{u"MÜLLER", 1}, {u"müller", 1}, {u"o'brien", 1}, {u"Ǆemal", 1},
                        {u"STRASSE", 0}, {u"STRAßE", 1}, {u"IĞDIR", 1},  {u"ωMEGA", 1}};
  for (const Case& c : cases) {
    const WhereCondition w[] = {WhereText(3, kWhereEqual | kWhereUpper, c.probe), End()};
    EXPECT_EQ(CountCategories(db.handle, w), c.matches) << Q(c.probe).toStdString();
  }
  EXPECT_EQ(Rows(db.handle, u"SELECT upper(NAME) FROM dbCategories ORDER BY AFID_CAT"),
            (std::vector<std::u16string>{u"MÜLLER", u"O'BRIEN", u"Ǆ" u"EMAL", u"STRAßE", u"IĞDIR", u"ΩMEGA"}));
  // The same rule for C++ callers.
  for (const char16_t* n : names) {
    std::u16string literal;
    for (char16_t ch : std::u16string_view(n)) literal += ch == u'\'' ? u"''" : std::u16string(1, ch);
    EXPECT_EQ(Rows(db.handle, (u"SELECT upper('" + literal + u"')").c_str()),
              std::vector<std::u16string>{unicode_upper::ToUpper(std::u16string_view(n))});
  }
  EXPECT_EQ(unicode_upper::ToUpper(std::u16string_view(u"O'Brien")), u"O'BRIEN");
  EXPECT_EQ(unicode_upper::ToUpper(std::u16string_view(u"\U00010428")), u"\U00010400");  // Deseret, a surrogate pair
  EXPECT_EQ(Rows(db.handle, u"SELECT upper(NULL) IS NULL"), std::vector<std::u16string>{u"1"});
}

}  // namespace

namespace {

TEST(OdbcDataSources, UnknownEngineAndMissingSource) {
  const QString ini = TestHome() + "/odbc.ini";
  QFile file(ini);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("[SqliteSource]\nDriver=SQLite3\nDatabase=" + TestHome() + "/odbc.db\n").toUtf8());
  file.close();
  setenv("ODBCINI", ini.toLocal8Bit().constData(), 1);
  DbHandle h = 0;
  ASSERT_EQ(fnODBCGetHandle(&h, 1), 1);
  int code = 0;
  // The engine decides the dialect; one the library does not know is refused.
  EXPECT_EQ(fnODBCOpenDatabaseByDSN(h, u"SqliteSource", u"", u""), 0);
  EXPECT_EQ(LastError(h, &code), u"Database Driver 'SQLite' is Unsupported");
  EXPECT_EQ(code, kDbErrUnsupportedDriver);
  EXPECT_EQ(fnODBCOpenDatabaseByDSN(h, u"NoSuchSource", u"", u""), 0);
  LastError(h, &code);
  EXPECT_EQ(code, kDbErrDataSourceNotFound);
  // A SQLite handle is no ODBC handle.
  DbHandle s = 0;
  ASSERT_EQ(fnODBCGetHandle(&s, 0), 1);
  EXPECT_EQ(fnODBCOpenDatabaseByDSN(s, u"SqliteSource", u"", u""), 0);
  fnODBCReleaseHandle(s);
  // A new Access file needs the Access driver's installer, which this system lacks.
  const std::u16string mdb = TempDbPath("farm.mdb");
  EXPECT_EQ(fnODBCCreateDatabase(h, kDatabaseAccess, Tables().data(), mdb.c_str()), 0);
  const std::u16string report = LastError(h, &code);
  EXPECT_TRUE(report.starts_with(u"Command='CREATE_DB=\"" + mdb + u"\"'")) << Q(report).toUtf8().constData();
  EXPECT_EQ(code, kDbErrGeneric);
  fnODBCReleaseHandle(h);
  EXPECT_EQ(fnODBCSetup(), 1);
}

}  // namespace
