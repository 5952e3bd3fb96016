// The ODBC path against a real PostgreSQL server (started by the test run's fixture).
#include "DbTestSupport.h"
#include "TWACMisc.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstdlib>

using namespace dbtest;

namespace {

// A table with a variable-length text, read through the driver in pieces.
struct NoteRow {
  // The same layout idea as the note of KindsRow: a pointer, its capacity in characters and the
  // length found by a read.
  int32_t key;
  char16_t* note;
  int32_t capacity;
  int32_t length;
};

std::vector<TableDescriptor>& NoteTables() {
  static std::vector<TableDescriptor> t = [] {
    std::vector<TableDescriptor> list;
    // Id 30 is repeated as a plain number in the calls below. As in Tables(), the long text gives
    // the offset of its capacity in the place of the size.
    list.push_back(MakeTable(30, u"dbNotes", sizeof(NoteRow),
                             {{nullptr, u"AFID_NTE", 1, kRolePrimaryKey, kColumnInt32, offsetof(NoteRow, key), 4},
                              {nullptr, u"NOTE", 2, 0, kColumnLongText, offsetof(NoteRow, note),
                               offsetof(NoteRow, capacity), 1, offsetof(NoteRow, length)}}));
    list.push_back(TableDescriptor{});
    list.back().id = kDescriptorListEnd;
    return list;
  }();
  return t;
}

class Postgres : public ::testing::Test {
 protected:
  // Without a server the tests are skipped, not failed. A skip or a fatal failure here keeps the
  // test body from running, but TearDown still runs.
  void SetUp() override {
    const char* fixture = std::getenv("ACRE_PG_FIXTURE");
    if (!fixture) GTEST_SKIP() << "no PostgreSQL test server: run through ctest, which starts one";
    const QString folder = QString::fromLocal8Bit(fixture);
    const QString ini = folder + "/odbc.ini";
    if (!QFile::exists(ini)) {
      QFile reason(folder + "/unavailable");
      reason.open(QIODevice::ReadOnly);
      GTEST_SKIP() << "the PostgreSQL test server did not start: " << reason.readAll().trimmed().toStdString();
    }
    // Must come before the connection is opened, since the driver manager finds the data source
    // AcreTest through this file. The 1 replaces a value that is already set.
    setenv("ODBCINI", ini.toLocal8Bit().constData(), 1);
    ASSERT_EQ(fnODBCGetHandle(&h, 1), 1) << Q(LastError(h)).toStdString();
    ASSERT_EQ(fnODBCOpenDatabaseByDSN(h, u"AcreTest", u"acre", u""), 1) << Q(LastError(h)).toStdString();
  }
  void TearDown() override {
    // The handle is still 0 when SetUp skipped before asking for one. A failed connect leaves a
    // handle behind, which is released here.
    if (!h) return;
    fnODBCCloseDatabase(h, u"t", 1);
    fnODBCReleaseHandle(h);
  }
  // The code of the last error on the handle; ask right after the call that is meant to fail.
  int Code() {
    int code = 0;
    LastError(h, &code);
    return code;
  }
  DbHandle h = 0;
};

TEST_F(Postgres, RoundTripOfRowsThroughTheOdbcDriver) {
  // Emptying makes the table afresh, also when it does not exist yet.
  ASSERT_EQ(fnODBCEmptyTable(h, kDatabasePostgres, &Tables()[0]), 1) << Q(LastError(h)).toStdString();
  EXPECT_EQ(fnODBCCreateTable(h, Tables().data(), kCategories), 0);
  EXPECT_EQ(Code(), kDbErrTableExists) << Q(LastError(h)).toStdString();

  // Exactly fills the 51 characters of the name field together with the terminator.
  const std::u16string fifty(50, u'Z');
  // Quotes, a statement in the text, several scripts, a character that takes two char16_t units, a
  // backslash and a full field. Their order gives the keys 1 to 7 used below.
  const char16_t* names[] = {u"O'Brien", u"'); DROP TABLE x; --", u"日本語の名前", u"Ελληνικά", u"emoji \U0001F404",
                             u"back\\slash", fifty.c_str()};
  int32_t key = 0;
  for (const char16_t* n : names) {
    CategoryRow row = Category(++key, n, n);
    ASSERT_EQ(Insert(h, row), 1) << Q(LastError(h)).toStdString() << " " << Q(LastSql(h)).toStdString();
    CategoryRow back{};
    ASSERT_EQ(ReadCategory(h, key, back), 1) << Q(LastError(h)).toStdString();
    EXPECT_EQ(std::u16string(back.name), n);
    EXPECT_EQ(std::u16string(back.description), n);
    EXPECT_EQ(std::u16string(back.timestamp), u"20240101120000");
  }
  // Key 1 was taken by the first name, so the primary key refuses this row.
  CategoryRow duplicate = Category(1, u"again");
  EXPECT_EQ(Insert(h, duplicate), 0);
  EXPECT_EQ(Code(), kDbErrDuplicateKey) << Q(LastError(h)).toStdString();

  // Update one row; an update that matches no row fails with "no data".
  CategoryRow row = Category(1, u"Müller");
  // Only name and description are written. The description is empty here, which the read further
  // down sees as one blank.
  auto b = Bindings({3, 4});
  const WhereCondition byKey[] = {Where(1, kWhereEqual, 1), End()};
  ASSERT_EQ(fnODBCProcessRecord(h, u"", kCategories, kOpUpdate, Tables().data(), b.data(), byKey, 0, 0, 0, &row,
                                nullptr),
            1)
      << Q(LastError(h)).toStdString();
  CategoryRow back{};
  ASSERT_EQ(ReadCategory(h, 1, back), 1);
  EXPECT_EQ(std::u16string(back.name), u"Müller");
  EXPECT_EQ(std::u16string(back.description), u" ");
  const WhereCondition noRow[] = {Where(1, kWhereEqual, 999), End()};
  // The library fills the list it is given, so each new operation starts from a fresh one.
  b = Bindings({3});
  EXPECT_EQ(fnODBCProcessRecord(h, u"", kCategories, kOpUpdate, Tables().data(), b.data(), noRow, 0, 0, 0, &row,
                                nullptr),
            0);
  EXPECT_EQ(Code(), kDbErrNoData);
  // A missing row reads as nothing.
  EXPECT_EQ(ReadCategory(h, 999, back), 1);
  EXPECT_EQ(back.key, 0);

  // A cursor in key order.
  CategoryRow cursorRow{};
  // The list and cursorRow must both live until the cursor is ended, as each fetch uses the list
  // and writes into the row.
  b = Bindings();
  QueryId q = 0;
  // The 1 after the conditions is the ordinal to sort by, here the key.
  ASSERT_EQ(fnODBCProcessRecord(h, u"", kCategories, kOpSelectCursor, Tables().data(), b.data(), nullptr, 1, 0, 0,
                                &cursorRow, &q),
            1)
      << Q(LastError(h)).toStdString();
  std::vector<std::u16string> seen;
  // The return value tells whether the call worked, got whether there was a row. The loop needs
  // both, since the end of the rows is a success with got at 0.
  int got = 0;
  while (fnODBCGetQuery(h, q, b.data(), &got) == 1 && got) seen.push_back(cursorRow.name);
  EXPECT_EQ(fnODBCEndQuery(h, q), 1);
  ASSERT_EQ(seen.size(), std::size(names));
  EXPECT_EQ(seen[0], u"Müller");
  // Index 6 is key 7, the last name inserted.
  EXPECT_EQ(seen[6], fifty);

  // This would find O'Brien despite the other case, had the row not become Müller above.
  const WhereCondition upper[] = {WhereText(3, kWhereEqual | kWhereUpper, u"o'brien"), End()};
  EXPECT_EQ(CountCategories(h, upper), 0) << "row 1 was renamed";
  const WhereCondition like[] = {WhereText(3, kWhereLike, u"%DROP TABLE%"), End()};
  EXPECT_EQ(CountCategories(h, like), 1);

  // Delete, inside a transaction that is rolled back first.
  ASSERT_EQ(fnODBCTransaction(h, kTransactionBegin), 1);
  b = Bindings();
  ASSERT_EQ(fnODBCProcessRecord(h, u"", kCategories, kOpDelete, Tables().data(), b.data(), byKey, 0, 0, 0, &row,
                                nullptr),
            1)
      << Q(LastError(h)).toStdString();
  // Read on the same connection, so the delete is visible before it is committed: 7 rows less one.
  EXPECT_EQ(CountCategories(h), 6);
  ASSERT_EQ(fnODBCTransaction(h, kTransactionRollback), 1);
  EXPECT_EQ(CountCategories(h), 7);
  b = Bindings();
  ASSERT_EQ(fnODBCProcessRecord(h, u"", kCategories, kOpDelete, Tables().data(), b.data(), byKey, 0, 0, 0, &row,
                                nullptr),
            1);
  EXPECT_EQ(CountCategories(h), 6);

  ASSERT_EQ(fnODBCEmptyTable(h, kDatabasePostgres, &Tables()[0]), 1) << Q(LastError(h)).toStdString();
  EXPECT_EQ(CountCategories(h), 0);
}

TEST_F(Postgres, MissingTableAndLongTexts) {
  // A copy, so that the wrong table name does not reach the shared list of the other tests.
  std::vector<TableDescriptor> missing = Tables();
  CopyText(missing[0].sqlName, u"dbMissing");
  CategoryRow row{};
  auto b = Bindings();
  EXPECT_EQ(fnODBCProcessRecord(h, u"", kCategories, kOpSelect, missing.data(), b.data(), nullptr, 0, 0, 0, &row,
                                nullptr),
            0);
  EXPECT_EQ(Code(), kDbErrNoSuchTable) << Q(LastError(h)).toStdString();

  ASSERT_EQ(fnODBCEmptyTable(h, kDatabasePostgres, &NoteTables()[0]), 1) << Q(LastError(h)).toStdString();
  std::u16string thousand;
  // Every seventh character is a quote, 1429 of the 10000, and the rest are Greek letters. Lost
  // quoting or a piece cut at the wrong place would change the text.
  for (int i = 0; i < 10000; ++i) thousand += static_cast<char16_t>(i % 7 == 0 ? u'\'' : u'α' + i % 20);
  // The capacity is 10001, counting the terminator.
  NoteRow note{1, thousand.data(), static_cast<int32_t>(thousand.size() + 1), 0};
  b = Bindings();
  ASSERT_EQ(fnODBCProcessRecord(h, u"", 30, kOpInsert, NoteTables().data(), b.data(), nullptr, 0, 0, 0, &note,
                                nullptr),
            1)
      << Q(LastError(h)).toStdString();
  // The note pointer starts as null, so the read has to supply the buffer itself.
  NoteRow back{};
  b = Bindings();
  const WhereCondition byNote[] = {WhereText(2, kWhereEqual, thousand.c_str()), End()};
  ASSERT_EQ(fnODBCProcessRecord(h, u"", 30, kOpSelect, NoteTables().data(), b.data(), byNote, 0, 0, 0, &back, nullptr),
            1)
      << Q(LastError(h)).toStdString();
  EXPECT_EQ(back.key, 1);
  ASSERT_NE(back.note, nullptr);
  EXPECT_EQ(std::u16string(back.note), thousand);
  EXPECT_EQ(back.length, 10000);
  // The 10000 characters of the text and 4096 more.
  EXPECT_EQ(back.capacity, 14096);
  // The read allocated the buffer, but it belongs to the caller afterwards.
  fnTWACMisc_Free(back.note);
}

}  // namespace
