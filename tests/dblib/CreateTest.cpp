// Databases and tables made from the descriptors.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;

namespace {

// Reads back the statements SQLite stored, in rowid order, which here is the order of creation.
// Entries without SQL text, such as indexes SQLite makes by itself, are left out.
std::vector<std::u16string> Schema(DbHandle h) {
  std::vector<std::u16string> rows;
  char16_t text[1000] = {};
  // The second binding stays blank and ends the list; only the first receives a column.
  std::vector<ColumnBinding> b(2);
  b[0].ordinal = 1;
  b[0].cType = kCTypeWChar;
  b[0].value = text;
  b[0].length = 1000;
  QueryId q = 0;
  // A failed query gives one marker row, so it can't be mistaken for an empty database.
  if (!fnODBCStartQuery(h, &q, b.data(), u"SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid"))
    return {u"<failed>"};
  int got = 0;
  while (fnODBCGetQuery(h, q, b.data(), &got) && got) rows.push_back(text);
  fnODBCEndQuery(h, q);
  return rows;
}

TEST(Create, TablesAndIndexesInListOrder) {
  DbHandle h = 0;
  ASSERT_EQ(fnODBCGetHandle(&h, 0), 1);
  const std::u16string path = TempDbPath("farm.db");
  // The list goes in as a bare pointer, so the last entry of Tables() is added to end it.
  std::vector<TableDescriptor> list = {Tables()[0], JoinedTables()[0], Tables().back()};
  ASSERT_EQ(fnODBCCreateDatabase(h, kDatabaseSqlite, list.data(), path.c_str()), 1);
  // The new database is left closed.
  EXPECT_EQ(CountCategories(h), -1);
  ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, path.c_str(), 0, u"t", 1), 1);
  EXPECT_EQ(Schema(h), (std::vector<std::u16string>{
                           u"CREATE TABLE dbCategories (AFID_CAT INTEGER CONSTRAINT PrimaryKey PRIMARY KEY, MODIFIED "
                           u"INTEGER, NAME TEXT, DESCRIPTION TEXT, TIMESTAMP TEXT)",
                           u"CREATE INDEX Ix_dbCategories_NAME ON dbCategories (NAME)",
                           u"CREATE TABLE dbNameXref (AFID_NMX INTEGER CONSTRAINT PrimaryKey PRIMARY KEY, MODIFIED "
                           u"INTEGER, AFID_NMV INTEGER, AFID_ANI INTEGER, TIMESTAMP TEXT)",
                           u"CREATE INDEX Ix_dbNameXref_AFID_NMV ON dbNameXref (AFID_NMV)",
                           u"CREATE INDEX Ix_dbNameXref_AFID_ANI ON dbNameXref (AFID_ANI)"}));
  // A table id that is not listed makes nothing and is no failure.
  EXPECT_EQ(fnODBCCreateTable(h, Tables().data(), 555), 1);
  ASSERT_EQ(fnODBCCreateTable(h, Tables().data(), kKinds), 1);
  // Five statements stood before; dbKinds adds its table and two indexes, so its CREATE TABLE is
  // at index 5.
  EXPECT_EQ(Schema(h).size(), 8u);
  // Columns whose type has no word in this dialect are written with the name and a blank, which
  // SQLite accepts as an untyped column.
  EXPECT_EQ(Schema(h)[5],
            u"CREATE TABLE dbKinds (AFID_KND INTEGER CONSTRAINT PrimaryKey PRIMARY KEY, SMALL INTEGER, RATIO , "
            u"RATIO7 , RATIO8 , BLANKTEXT , NOTE BLOB)");
  fnODBCCloseDatabase(h, u"t", 1);
  fnODBCReleaseHandle(h);
}

TEST(Create, StopsAtTheFirstTableThatExists) {
  DbHandle h = 0;
  ASSERT_EQ(fnODBCGetHandle(&h, 0), 1);
  const std::u16string path = TempDbPath("half.db");
  std::vector<TableDescriptor> first = {Tables()[0], Tables().back()};
  ASSERT_EQ(fnODBCCreateDatabase(h, kDatabaseSqlite, first.data(), path.c_str()), 1);
  // The full list starts with dbCategories, which the first call already made, so the failure
  // comes before dbKinds is reached. What was there stays: the two statements counted below are
  // that table and its index.
  EXPECT_EQ(fnODBCCreateDatabase(h, kDatabaseSqlite, Tables().data(), path.c_str()), 0);
  int code = 0;
  EXPECT_EQ(LastError(h, &code), u"Native Error=1, Msg=table dbCategories already exists");
  EXPECT_EQ(code, kDbErrTableExists);
  ASSERT_EQ(fnODBCOpenDatabase(h, kDatabaseSqlite, path.c_str(), 0, u"t", 1), 1);
  EXPECT_EQ(Schema(h).size(), 2u) << "dbKinds was not made";
  fnODBCCloseDatabase(h, u"t", 1);
  fnODBCReleaseHandle(h);
}

TEST(Create, EmptyTableMakesItAgain) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  CategoryRow row = Category(1, u"gone");
  ASSERT_EQ(Insert(db.handle, row), 1);
  ASSERT_EQ(fnODBCEmptyTable(db.handle, kDatabaseSqlite, &Tables()[0]), 1);
  EXPECT_EQ(CountCategories(db.handle), 0);
  // The same key goes in again, which the primary key would refuse if the old row were still
  // there.
  EXPECT_EQ(Insert(db.handle, row), 1);
}

TEST(Create, OtherDialectsWriteTheirOwnWords) {
  // SQLite takes the other dialects' column words as they are, so their CREATE TABLE text
  // can be looked at in a SQLite file; their CREATE INDEX is rejected and stays readable.
  {
    SqliteDb db("access.db");
    ASSERT_TRUE(db.created);
    // The result is not checked, because the call can't complete here: SQLite rejects the index
    // statement after the table has been made.
    fnODBCEmptyTable(db.handle, kDatabaseAccess, &Tables()[0]);
    EXPECT_EQ(LastSql(db.handle), u"CREATE INDEX Ix_NAME ON dbCategories (NAME) WITH DISALLOW NULL;");
    // The remade table is the newest entry and its index failed, so its CREATE TABLE comes last.
    EXPECT_EQ(Schema(db.handle).back(),
              u"CREATE TABLE dbCategories (AFID_CAT LONG CONSTRAINT PrimaryKey PRIMARY KEY, MODIFIED LONG, "
              u"NAME TEXT(50), DESCRIPTION TEXT(255), TIMESTAMP TEXT(14))");
  }
  // A fresh database; the block above has already closed the first one.
  SqliteDb db;
  ASSERT_TRUE(db.created);
  fnODBCEmptyTable(db.handle, kDatabaseAccess, &Tables()[1]);
  EXPECT_EQ(Schema(db.handle).back(),
            u"CREATE TABLE dbKinds (AFID_KND LONG CONSTRAINT PrimaryKey PRIMARY KEY, SMALL SHORT, RATIO , RATIO7 , "
            u"RATIO8 , BLANKTEXT , NOTE MEMO)");
}

}  // namespace
