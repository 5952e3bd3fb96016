// The statement text the library builds, character for character, in every dialect.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

using namespace dbtest;

// The descriptor types are the programs' shared static data: their field order is part
// of the interface.
static_assert(offsetof(ColumnDescriptor, name) == 66);
static_assert(offsetof(ColumnDescriptor, ordinal) == 132);
static_assert(offsetof(TableDescriptor, displayName) == 12);
static_assert(offsetof(TableDescriptor, owner) == 72);
static_assert(offsetof(TableDescriptor, sqlName) == 82);
// The numeric members and the column ordinal overlap in these eight bytes, so a condition holds
// one of them at a time and valueKind has to name the one that was set.
static_assert(sizeof(WhereCondition::value) == 8);
static_assert(sizeof(ColumnBinding::value) == sizeof(void*) && sizeof(ColumnBinding::indicator) == sizeof(void*));

namespace {

// Keeps the binding list beside the text because the call works on that list in place.
struct Built {
  std::u16string sql;
  std::vector<ColumnBinding> bindings;
};

// Builds a statement on handle `h`, whose database is not open: the call fails before
// anything runs, and the text stays readable.
Built BuildOn(DbHandle h, int dialect, int op, std::initializer_list<int16_t> ordinals,
              const std::vector<WhereCondition>& where, void* record, int tableId = kCategories, int o1 = 0,
              int o2 = 0, int o3 = 0, TableDescriptor* tables = nullptr) {
  // fnODBCProcessRecord takes no dialect, so this call has to come first; without it the handle
  // would build in whatever dialect it had before.
  fnODBCEmptyTable(h, dialect, &Tables()[0]);  // sets the dialect, then fails: not open
  // The list must have room for what the call adds: in the Joins test an empty one comes back with
  // ten columns and an end entry after them.
  Built out{{}, Bindings(ordinals)};
  std::vector<WhereCondition> w = where;
  // The call gets a bare pointer and no count, so End() marks where the conditions stop. With no
  // conditions nothing is appended and a null pointer is passed.
  if (!w.empty()) w.push_back(End());
  QueryId q = 0;
  // A caller's own table list wins; otherwise ids from kNameJoin up are looked up among the joins
  // and lower ones among the plain tables.
  TableDescriptor* list = tables ? tables : tableId >= kNameJoin ? Joins().data() : Tables().data();
  EXPECT_EQ(fnODBCProcessRecord(h, u"", tableId, op, list, out.bindings.data(), w.empty() ? nullptr : w.data(), o1,
                                o2, o3, record, &q),
            0);
  out.sql = LastSql(h);
  return out;
}

// The same on a new handle, which has built nothing before.
Built Build(int dialect, int op, std::initializer_list<int16_t> ordinals, const std::vector<WhereCondition>& where,
            void* record, int tableId = kCategories, int o1 = 0, int o2 = 0, int o3 = 0,
            TableDescriptor* tables = nullptr) {
  DbHandle h = 0;
  fnODBCGetHandle(&h, 0);
  Built out = BuildOn(h, dialect, op, ordinals, where, record, tableId, o1, o2, o3, tables);
  fnODBCReleaseHandle(h);
  return out;
}

struct Example {
  const char* what;
  int dialect;
  int op;
  std::initializer_list<int16_t> ordinals;
  std::vector<WhereCondition> where;
  // Passed as the first order column, with the other two left at 0. The count and max examples
  // pass 3 and still expect no ORDER BY.
  int orderBy;
  const char16_t* expected;
};

TEST(Statement, ExamplesInEveryDialect) {
  CategoryRow row = Category(7, u"O'Brien");
  const std::vector<WhereCondition> byKey = {Where(1, kWhereEqual, 7)};
  // An empty ordinal list stands for all five columns in a select or insert. SQLite and FoxPro
  // quote numbers in VALUES ('7') while Access and Postgres do not (7), yet the key in a condition
  // stays bare in all of them. An empty DESCRIPTION is written as ' ' by an update but as '' by an
  // insert. Access brackets the names in a select but not those after SET, so one quoting rule per
  // dialect would not give these texts.
  const Example examples[] = {
      {"select by key", kDatabaseSqlite, kOpSelect, {}, byKey, 3,
       u"SELECT AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP FROM dbCategories WHERE AFID_CAT = 7 ORDER BY NAME"},
      {"count upper", kDatabaseSqlite, kOpCount, {1}, {WhereText(3, kWhereEqual | kWhereUpper, u"abc")}, 3,
       u"SELECT COUNT (AFID_CAT) FROM dbCategories WHERE upper(NAME) = upper('abc')"},
      {"update", kDatabaseSqlite, kOpUpdate, {3, 4, 5}, byKey, 0,
       u"UPDATE dbCategories SET NAME = 'O''Brien', DESCRIPTION = ' ', TIMESTAMP = '20240101120000' WHERE AFID_CAT = 7"},
      {"insert", kDatabaseSqlite, kOpInsert, {}, {}, 0,
       u"INSERT INTO dbCategories (AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP) VALUES('7', '536870912', "
       u"'O''Brien', '', '20240101120000')"},
      {"delete", kDatabaseSqlite, kOpDelete, {}, byKey, 0, u"DELETE  FROM dbCategories WHERE AFID_CAT = 7"},
      {"add column", kDatabaseSqlite, kOpAddColumn, {4}, {}, 0, u"ALTER TABLE dbCategories ADD COLUMN DESCRIPTION TEXT"},
      {"drop columns", kDatabaseSqlite, kOpDropColumn, {4, 5}, {}, 0,
       u"ALTER TABLE dbCategories DROP COLUMN DESCRIPTION, DROP COLUMN TIMESTAMP"},
      {"max", kDatabaseSqlite, kOpMax, {1}, {}, 3, u"SELECT MAX (AFID_CAT) FROM dbCategories"},
      {"count distinct", kDatabaseSqlite, kOpCountDistinct, {3}, {}, 0,
       u"SELECT COUNT (DISTINCT NAME) FROM dbCategories"},
      {"access select", kDatabaseAccess, kOpSelect, {}, byKey, 3,
       u"SELECT [AFID_CAT], [MODIFIED], [NAME], [DESCRIPTION], [TIMESTAMP] FROM [dbCategories] WHERE [AFID_CAT] = 7 "
       u"ORDER BY [NAME]"},
      {"access update", kDatabaseAccess, kOpUpdate, {3, 4, 5}, byKey, 0,
       u"UPDATE dbCategories SET NAME = 'O''Brien', DESCRIPTION = ' ', TIMESTAMP = '20240101120000' WHERE [AFID_CAT] = 7"},
      {"access insert", kDatabaseAccess, kOpInsert, {}, {}, 0,
       u"INSERT INTO dbCategories ([AFID_CAT], [MODIFIED], [NAME], [DESCRIPTION], [TIMESTAMP]) VALUES(7, 536870912, "
       u"'O''Brien', '', '20240101120000')"},
      {"access delete", kDatabaseAccess, kOpDelete, {}, byKey, 0,
       u"DELETE [AFID_CAT], [MODIFIED], [NAME], [DESCRIPTION], [TIMESTAMP] FROM dbCategories WHERE [AFID_CAT] = 7"},
      {"access add column", kDatabaseAccess, kOpAddColumn, {3, 4}, {}, 0,
       u"ALTER TABLE dbCategories ADD COLUMN NAME TEXT(50), ADD COLUMN DESCRIPTION TEXT(255)"},
      {"postgres select", kDatabasePostgres, kOpSelect, {}, byKey, 3,
       u"SELECT \"AFID_CAT\", \"MODIFIED\", \"NAME\", \"DESCRIPTION\", \"TIMESTAMP\" FROM \"dbo\".\"dbCategories\" "
       u"WHERE \"AFID_CAT\" = 7 ORDER BY \"NAME\""},
      {"postgres update", kDatabasePostgres, kOpUpdate, {3}, byKey, 0,
       u"UPDATE \"dbo\".\"dbCategories\" SET \"NAME\" = 'O''Brien' WHERE \"AFID_CAT\" = 7"},
      {"postgres insert", kDatabasePostgres, kOpInsert, {}, {}, 0,
       u"INSERT INTO \"dbo\".\"dbCategories\" (\"AFID_CAT\", \"MODIFIED\", \"NAME\", \"DESCRIPTION\", \"TIMESTAMP\") "
       u"VALUES(7, 536870912, 'O''Brien', '', '20240101120000')"},
      {"postgres delete", kDatabasePostgres, kOpDelete, {}, byKey, 0,
       u"DELETE  FROM \"dbo\".\"dbCategories\" WHERE \"AFID_CAT\" = 7"},
      {"db2 select", kDatabaseDb2, kOpSelect, {1, 3}, byKey, 3,
       u"SELECT \"AFID_CAT\", \"NAME\" FROM dbo.dbCategories WHERE \"AFID_CAT\" = 7 ORDER BY \"NAME\""},
      {"db2 update", kDatabaseDb2, kOpUpdate, {3}, byKey, 0,
       u"UPDATE dbo.dbCategories SET NAME = 'O''Brien' WHERE \"AFID_CAT\" = 7"},
      {"foxpro select", kDatabaseFoxPro, kOpSelect, {1, 3}, byKey, 3,
       u"SELECT AFID_CAT, NAME FROM [dbCategories] WHERE AFID_CAT = 7 ORDER BY NAME"},
      {"foxpro insert quotes numbers", kDatabaseFoxPro, kOpInsert, {1, 3}, {}, 0,
       u"INSERT INTO dbCategories (AFID_CAT, NAME) VALUES('7', 'O''Brien')"},
  };
  for (const Example& e : examples) {
    EXPECT_EQ(Build(e.dialect, e.op, e.ordinals, e.where, &row, kCategories, e.orderBy).sql, e.expected) << e.what;
  }
}

TEST(Statement, ConditionEdgeCases) {
  CategoryRow row{};
  struct Case {
    const char* what;
    std::vector<WhereCondition> where;
    const char16_t* expectedWhere;
  };
  // Conditions are joined by AND, but by OR from the one that opens a group to the one that closes
  // it: the parenthesis opens before < 5, closes after <= 12, and MODIFIED <> 0 is joined by AND
  // again. A value goes bare only when a number meets a number column, so 9 against NAME becomes
  // '9', and the text 1 OR 1=1 against AFID_CAT stays one quoted value.
  const Case cases[] = {
      {"number against a text column is quoted", {Where(3, kWhereEqual, 9)}, u" WHERE NAME = '9'"},
      {"text against a number column is quoted too", {WhereText(1, kWhereEqual, u"1 OR 1=1")},
       u" WHERE AFID_CAT = '1 OR 1=1'"},
      {"quotes in a condition text are doubled", {WhereText(3, kWhereEqual, u"'); DROP TABLE x; --")},
       u" WHERE NAME = '''); DROP TABLE x; --'"},
      {"Is NULL keeps its blank", {Where(4, kWhereIsNull, 0), WhereText(3, kWhereLike, u"a%")},
       u" WHERE DESCRIPTION Is NULL  AND NAME LIKE 'a%'"},
      {"an OR group", {Where(1, kWhereGreater, 1), Where(1, kWhereLess | kWhereOpenGroup, 5),
                       Where(1, kWhereGreaterEqual, 9), Where(1, kWhereLessEqual | kWhereCloseGroup, 12),
                       Where(2, kWhereNotEqual, 0)},
       u" WHERE AFID_CAT > 1 AND (AFID_CAT < 5 OR AFID_CAT >= 9 OR AFID_CAT <= 12) AND MODIFIED <> 0"},
      {"a group left open is closed", {Where(1, kWhereEqual | kWhereOpenGroup, 1), Where(1, kWhereEqual, 2)},
       u" WHERE (AFID_CAT = 1 OR AFID_CAT = 2)"},
      {"unknown column adds nothing", {Where(77, kWhereEqual, 1)}, u""},
  };
  for (const Case& c : cases) {
    const std::u16string sql = Build(kDatabaseSqlite, kOpSelect, {1}, c.where, &row).sql;
    EXPECT_EQ(sql, u"SELECT AFID_CAT FROM dbCategories" + std::u16string(c.expectedWhere)) << c.what;
  }
  // Every value kind.
  WhereCondition kinds[6] = {};
  const int16_t valueKinds[] = {kValueInt16, kValueUInt16, kValueInt32, kValueUInt32, kValueDouble, kValueColumn};
  for (int i = 0; i < 6; ++i) {
    kinds[i].ordinal = 1;
    kinds[i].flags = kWhereEqual;
    kinds[i].valueKind = valueKinds[i];
  }
  kinds[0].value.int16 = -3;
  // Read as a signed 16-bit number this would print -1, and the 4000000000 below would print
  // -294967296 as a signed 32-bit one, so the expected text shows that the kind decides how the
  // bytes are read.
  kinds[1].value.uint16 = 65535;
  kinds[2].value.int32 = -70000;
  kinds[3].value.uint32 = 4000000000u;
  kinds[4].value.real = 2.5;
  // An ordinal, not a number to compare with: 2 comes out as the column name MODIFIED, unquoted.
  kinds[5].value.column = 2;
  // A caller's column test is the engine's to run: another engine reads every row.
  WhereCondition test{};
  test.ordinal = 3;
  // The test still has to open its group. Postgres gets 1 = 1 in its place, which makes the whole
  // OR group true, so AFID_CAT <> 4 is the one condition that still narrows the rows. No later
  // condition closes the group, so the parenthesis is added at the end.
  test.flags = kWhereTest | kWhereOpenGroup;
  test.valueKind = kValueTest;
  EXPECT_EQ(Build(kDatabasePostgres, kOpSelect, {1}, {Where(1, kWhereNotEqual, 4), test, Where(1, kWhereEqual, 9)}, &row)
                .sql,
            u"SELECT \"AFID_CAT\" FROM \"dbo\".\"dbCategories\" WHERE \"AFID_CAT\" <> 4 AND (1 = 1 OR \"AFID_CAT\" = 9)");
  EXPECT_EQ(Build(kDatabaseSqlite, kOpSelect, {1}, {kinds, kinds + 6}, &row).sql,
            u"SELECT AFID_CAT FROM dbCategories WHERE AFID_CAT = -3 AND AFID_CAT = 65535 AND AFID_CAT = -70000 AND "
            u"AFID_CAT = 4000000000 AND AFID_CAT = 2.500000 AND AFID_CAT = MODIFIED");
}

TEST(Statement, OrderByOrdinals) {
  CategoryRow row{};
  struct Case {
    int op, o1, o2, o3;
    const char16_t* tail;
  };
  // The order columns are read up to the first 0: 3, 0, 5 sorts by NAME alone, and 0, 3, 4 gives
  // no clause. An ordinal the table lacks, 99, also leaves the clause out.
  const Case cases[] = {
      {kOpSelect, 3, 4, 5, u" ORDER BY NAME, DESCRIPTION, TIMESTAMP"},
      {kOpSelect, 3, 0, 5, u" ORDER BY NAME"},
      {kOpSelect, 0, 3, 4, u""},
      {kOpSelect, 99, 0, 0, u""},
      {kOpSelectCursor, 5, 1, 0, u" ORDER BY TIMESTAMP, AFID_CAT"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build(kDatabaseSqlite, c.op, {1}, {}, &row, kCategories, c.o1, c.o2, c.o3).sql,
              u"SELECT AFID_CAT FROM dbCategories" + std::u16string(c.tail));
  }
  int32_t count = 0;
  EXPECT_EQ(Build(kDatabaseSqlite, kOpCount, {1}, {}, &count, kCategories, 3).sql,
            u"SELECT COUNT (AFID_CAT) FROM dbCategories");
}

TEST(Statement, Joins) {
  NameJoinRow row{};
  // In a joined table the ordinals run on from one table to the next: 1 to 5 belong to dbNameXref
  // and 6 to 10 to dbName. Join(3, 6) therefore ties the two AFID_NMV columns, and condition 8 is
  // dbName.AFID_NMT. The names carry their table, since MODIFIED, TIMESTAMP and AFID_NMV occur in
  // both.
  Built distinct = Build(kDatabaseSqlite, kOpSelectDistinctCursor, {},
                         {Join(3, 6), Where(4, kWhereEqual, 55), Where(8, kWhereEqual, 66)}, &row, kNameJoin);
  EXPECT_EQ(distinct.sql,
            u"SELECT DISTINCT dbNameXref.AFID_NMX, dbNameXref.MODIFIED, dbNameXref.AFID_NMV, dbNameXref.AFID_ANI, "
            u"dbNameXref.TIMESTAMP, dbName.AFID_NMV, dbName.MODIFIED, dbName.AFID_NMT, dbName.NMVVALUE, "
            u"dbName.TIMESTAMP FROM dbNameXref INNER JOIN dbName ON dbNameXref.AFID_NMV = dbName.AFID_NMV WHERE "
            u"dbNameXref.AFID_ANI = 55 AND dbName.AFID_NMT = 66");
  // The empty list came back filled and completed with both tables' columns.
  EXPECT_EQ(distinct.bindings[9].ordinal, 10);
  EXPECT_EQ(distinct.bindings[10].ordinal, 0);
  // Index 8 is ordinal 9, NMVVALUE. The entry points straight into the caller's row, so the row
  // has to live as long as the bindings are used.
  EXPECT_EQ(distinct.bindings[8].value, static_cast<void*>(row.name.value));
  EXPECT_EQ(distinct.bindings[8].length, 101);
  EXPECT_EQ(distinct.bindings[8].cType, kCTypeWChar);

  // Ordinals 1 to 3 are in dbContactXref, 4 to 6 in dbEventXref and those from 7 in dbEvent.
  // Join(5, 7) and Join(6, 8) tie the same two tables, so they share one INNER JOIN with AND
  // between them instead of naming dbEvent twice. A group may span tables, as COMMENT and TARGET
  // do here.
  const std::u16string three =
      Build(kDatabaseSqlite, kOpSelectCursor, {1},
            {Join(2, 4), Join(5, 7), Join(6, 8), Where(1, kWhereEqual, 5),
             Where(9, kWhereEqual | kWhereOpenGroup, 9), Where(3, kWhereEqual | kWhereCloseGroup, 1),
             Where(10, kWhereIsNull, 0)},
            &row, kEventJoin)
          .sql;
  EXPECT_EQ(three,
            u"SELECT dbContactXref.AFID_CON FROM dbContactXref INNER JOIN dbEventXref ON dbContactXref.AFID_XXX = "
            u"dbEventXref.AFID_EVX INNER JOIN dbEvent ON dbEventXref.AFID_EVT = dbEvent.AFID_EVT AND "
            u"dbEventXref.TIMESTAMP = dbEvent.TIMESTAMP WHERE dbContactXref.AFID_CON = 5 AND (dbEvent.COMMENT = '9' "
            u"OR dbContactXref.TARGET = 1) AND dbEvent.REASON Is NULL ");

  CopyText(row.name.value, u"Bess");
  // SQLite's text turns the join into a subquery: rows of dbName, the table that owns column 9,
  // are picked by AFID_NMV IN (...), and the condition on the other table, AFID_ANI = 55, moves
  // inside it. The closing blank is part of the text.
  EXPECT_EQ(Build(kDatabaseSqlite, kOpUpdate, {9}, {Join(6, 3), Where(4, kWhereEqual, 55)}, &row, kNameJoin).sql,
            u"UPDATE dbName SET NMVVALUE = 'Bess' WHERE AFID_NMV IN (SELECT AFID_NMV FROM dbNameXref WHERE "
            u"AFID_ANI = 55) ");
  EXPECT_EQ(Build(kDatabasePostgres, kOpUpdate, {9}, {Join(6, 3), Where(4, kWhereEqual, 55)}, &row, kNameJoin).sql,
            u"UPDATE \"dbo\".\"dbName\" INNER JOIN \"dbNameXref\" ON \"dbName\".\"AFID_NMV\" = "
            u"\"dbNameXref\".\"AFID_NMV\" SET \"dbName\".\"NMVVALUE\" = 'Bess' WHERE "
            u"\"dbo\".\"dbNameXref\".\"AFID_ANI\" = 55");
  EXPECT_EQ(Build(kDatabaseAccess, kOpSelect, {3, 9}, {Join(3, 6)}, &row, kNameJoin).sql,
            u"SELECT [dbNameXref].[AFID_NMV], [dbName].[NMVVALUE] FROM [dbNameXref]");
  EXPECT_EQ(Build(kDatabaseDb2, kOpSelect, {3}, {Join(3, 6), Join(4, 8, kWhereJoin | kWhereEqual | kWhereOuterJoin)},
                  &row, kNameJoin)
                .sql,
            u"SELECT \"dbo\".\"dbNameXref\".\"AFID_NMV\" FROM dbo.dbNameXref WHERE "
            u"\"dbo\".\"dbNameXref\".\"AFID_NMV\" =* \"dbo\".\"dbName\".\"AFID_NMV\" AND "
            u"\"dbo\".\"dbNameXref\".\"AFID_ANI\" *= \"dbo\".\"dbName\".\"AFID_NMT\"");
}

TEST(Statement, ValuesOfEveryColumnType) {
  KindsRow row{};
  row.key = 1;
  row.small = -2;
  row.ratio = 1.5;
  // Each ratio column has its own number of decimals: six for RATIO, seven for RATIO7 and eight
  // for RATIO8. The value is rounded, not cut: 0.123456789 becomes 0.1234568.
  row.ratio7 = 0.123456789;
  row.ratio8 = -0.5;
  EXPECT_EQ(Build(kDatabaseSqlite, kOpInsert, {}, {}, &row, kKinds).sql,
            u"INSERT INTO dbKinds (AFID_KND, SMALL, RATIO, RATIO7, RATIO8, BLANKTEXT, NOTE) VALUES('1', '-2', "
            u"'1.500000', '0.1234568', '-0.50000000', ' ', '')");
  EXPECT_EQ(Build(kDatabaseAccess, kOpUpdate, {3, 6}, {}, &row, kKinds).sql,
            u"UPDATE dbKinds SET RATIO = 1.500000, BLANKTEXT = ' '");
  char16_t note[] = u"it's long";
  row.note = note;
  // The capacity counts the ending zero: nine characters and one more. The row holds a pointer, so
  // the note array has to stay alive until the statement is built.
  row.noteCapacity = 10;
  EXPECT_EQ(Build(kDatabaseSqlite, kOpUpdate, {7}, {}, &row, kKinds).sql, u"UPDATE dbKinds SET NOTE = 'it''s long'");
  // A Select on another dialect puts the variable-length columns last.
  EXPECT_EQ(Build(kDatabaseFoxPro, kOpSelect, {7, 1}, {}, &row, kKinds).sql, u"SELECT AFID_KND, NOTE FROM [dbKinds]");
}

// A blank replaces the empty text in just one combination here: an insert into the blank type,
// giving VALUES(' '). An update writes '' for either type, and for the blank type a null buffer
// gives the same text as an empty one.
TEST(Statement, EmptyVariableLengthTexts) {
  // NOTE as a variable-length text of type 10 and of type 7, empty and absent.
  std::vector<TableDescriptor> blankNote = Tables();
  for (ColumnDescriptor& c : blankNote[1].columns)
    if (c.ordinal == 7) c.type = kColumnTextBlank;
  char16_t empty[4] = {};
  struct Case {
    int op;
    bool blankType;
    char16_t* buffer;
    const char16_t* expected;
  } cases[] = {
      {kOpUpdate, false, nullptr, u"UPDATE dbKinds SET NOTE = ''"},
      {kOpUpdate, true, nullptr, u"UPDATE dbKinds SET NOTE = ''"},
      {kOpUpdate, true, empty, u"UPDATE dbKinds SET NOTE = ''"},
      {kOpInsert, false, nullptr, u"INSERT INTO dbKinds (NOTE) VALUES('')"},
      {kOpInsert, true, nullptr, u"INSERT INTO dbKinds (NOTE) VALUES(' ')"},
      {kOpInsert, true, empty, u"INSERT INTO dbKinds (NOTE) VALUES(' ')"},
  };
  for (const Case& c : cases) {
    KindsRow row{};
    row.note = c.buffer;
    row.noteCapacity = c.buffer ? 4 : 0;
    EXPECT_EQ(Build(kDatabaseSqlite, c.op, {7}, {}, &row, kKinds, 0, 0, 0, c.blankType ? blankNote.data() : nullptr).sql,
              c.expected)
        << "op " << c.op << (c.blankType ? ", type 7" : ", type 10") << (c.buffer ? ", empty" : ", null");
  }
}

TEST(Statement, UnknownTableBuildsNothing) {
  DbHandle h = 0;
  fnODBCGetHandle(&h, 0);
  CategoryRow row{};
  auto b = Bindings();
  EXPECT_EQ(fnODBCProcessRecord(h, u"", 999, kOpSelect, Tables().data(), b.data(), nullptr, 0, 0, 0, &row, nullptr), 0);
  // Starts at -1 so that the 0 checked below must have been written by LastError. A table that is
  // not found leaves no error behind; the 0 returned above is what tells the caller.
  int code = -1;
  EXPECT_EQ(LastError(h, &code), u"");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(LastSql(h), u"");
  fnODBCReleaseHandle(h);
}

TEST(Statement, AHandleBuildsEveryStatementAsANewHandleDoes) {
  // Statements that differ from each other in one input only, built twice on one handle
  // with other values each time: each must read as a new handle builds it.
  struct Case {
    int dialect, op;
    std::initializer_list<int16_t> ordinals;
    std::vector<WhereCondition> where;
    int o1, o2;
  };
  // Neighbouring cases change the column order (1, 3 against 3, 1), the operator, the condition's
  // column, the kind of value, the join's second ordinal or the order columns. Text kept from an
  // earlier call and matched on too few of these would come out wrong here.
  const Case cases[] = {
      {kDatabaseSqlite, kOpInsert, {}, {}, 0, 0},
      {kDatabaseSqlite, kOpInsert, {1, 3}, {}, 0, 0},
      {kDatabaseSqlite, kOpInsert, {3, 1}, {}, 0, 0},
      {kDatabaseSqlite, kOpUpdate, {1, 3}, {}, 0, 0},
      {kDatabaseSqlite, kOpUpdate, {3, 4}, {Where(1, kWhereEqual, 7)}, 0, 0},
      {kDatabaseSqlite, kOpUpdate, {3, 4}, {Where(1, kWhereNotEqual, 7)}, 0, 0},
      {kDatabaseSqlite, kOpUpdate, {3, 4}, {Where(2, kWhereEqual, 7)}, 0, 0},
      {kDatabaseSqlite, kOpUpdate, {3, 4}, {WhereText(2, kWhereEqual, u"x'y")}, 0, 0},
      {kDatabaseSqlite, kOpUpdate, {3, 4}, {Join(1, 2)}, 0, 0},
      {kDatabaseSqlite, kOpUpdate, {3, 4}, {Join(1, 3)}, 0, 0},
      {kDatabaseSqlite, kOpSelect, {}, {Where(1, kWhereEqual, 7)}, 3, 0},
      {kDatabaseSqlite, kOpSelect, {}, {Where(1, kWhereEqual, 7)}, 3, 4},
      {kDatabaseSqlite, kOpSelect, {}, {Where(1, kWhereEqual, 7)}, 4, 0},
      {kDatabaseSqlite, kOpSelectCursor, {}, {Where(1, kWhereEqual, 7)}, 3, 0},
      {kDatabaseSqlite, kOpCount, {1}, {Where(1, kWhereEqual, 7)}, 0, 0},
      {kDatabaseSqlite, kOpDelete, {}, {Where(1, kWhereEqual, 7)}, 0, 0},
      {kDatabasePostgres, kOpInsert, {}, {}, 0, 0},
      {kDatabasePostgres, kOpUpdate, {3, 4}, {Where(1, kWhereEqual, 7)}, 0, 0},
      {kDatabaseAccess, kOpInsert, {}, {}, 0, 0},
      {kDatabaseFoxPro, kOpSelect, {}, {Where(1, kWhereEqual, 7)}, 3, 0},
  };
  DbHandle h = 0;
  fnODBCGetHandle(&h, 0);
  // The second round repeats each shape with key 8 for 7, a name whose apostrophe must be doubled,
  // and an empty text where the first had calm, so values left from round one would show.
  for (int round = 0; round < 2; ++round) {
    CategoryRow row = Category(7 + round, round ? u"O'Neil" : u"Bess", round ? u"" : u"calm");
    for (const Case& c : cases) {
      const Built again = BuildOn(h, c.dialect, c.op, c.ordinals, c.where, &row, kCategories, c.o1, c.o2);
      const Built fresh = Build(c.dialect, c.op, c.ordinals, c.where, &row, kCategories, c.o1, c.o2);
      EXPECT_EQ(again.sql, fresh.sql) << "round " << round;
      // Both calls get the same row, so the second entry must hold the same address. The text
      // alone would not reveal a pointer left from an earlier record.
      EXPECT_EQ(again.bindings[1].value, fresh.bindings[1].value);
    }
  }
  fnODBCReleaseHandle(h);
}

TEST(Statement, ADescriptorChangedInPlaceIsBuiltAnew) {
  // tables.data() stays the same through the whole test while the contents change, so the address
  // cannot tell whether a descriptor is still the one seen before.
  std::vector<TableDescriptor> tables = Tables();
  TableDescriptor& categories = tables[0];
  CategoryRow row = Category(7, u"Bess");
  DbHandle h = 0;
  fnODBCGetHandle(&h, 0);
  const auto insert = [&] {
    return BuildOn(h, kDatabaseSqlite, kOpInsert, {1, 3}, {}, &row, kCategories, 0, 0, 0, tables.data()).sql;
  };
  const auto selectAll = [&] {
    return BuildOn(h, kDatabaseSqlite, kOpSelect, {}, {}, &row, kCategories, 0, 0, 0, tables.data()).sql;
  };
  EXPECT_EQ(insert(), u"INSERT INTO dbCategories (AFID_CAT, NAME) VALUES('7', 'Bess')");
  CopyText(categories.columns[2].name, u"TITLE");
  EXPECT_EQ(insert(), u"INSERT INTO dbCategories (AFID_CAT, TITLE) VALUES('7', 'Bess')") << "a column renamed";
  CopyText(categories.sqlName, u"dbGroups");
  EXPECT_EQ(insert(), u"INSERT INTO dbGroups (AFID_CAT, TITLE) VALUES('7', 'Bess')") << "the table renamed";
  // A column that is read only gets no value.
  categories.columns[2].type = kColumnInt64;
  EXPECT_EQ(insert(), u"INSERT INTO dbGroups (AFID_CAT, TITLE) VALUES('7', )") << "a column's type changed";
  categories.columns[2].type = kColumnText;

  EXPECT_EQ(selectAll(), u"SELECT AFID_CAT, MODIFIED, TITLE, DESCRIPTION, TIMESTAMP FROM dbGroups");
  // A zeroed entry ends the column list, so the fifth column, TIMESTAMP, is no longer selected.
  categories.columns[4] = ColumnDescriptor{};
  EXPECT_EQ(selectAll(), u"SELECT AFID_CAT, MODIFIED, TITLE, DESCRIPTION FROM dbGroups") << "the list ends earlier";
  categories.columns[4] = tables[1].columns[1];
  // The copied entry brings its place in dbKinds with it, 2, and needs 5 to stand fifth here.
  categories.columns[4].ordinal = 5;
  EXPECT_EQ(selectAll(), u"SELECT AFID_CAT, MODIFIED, TITLE, DESCRIPTION, SMALL FROM dbGroups") << "a column replaced";

  // Another table's descriptor at the same address.
  categories = JoinedTables()[1];
  // The assignment replaced the whole descriptor, id included; without this line the call would
  // not find kCategories in the list.
  categories.id = kCategories;
  // The record has to match the new descriptor: column 3 is now AFID_NMT and takes 66 from this
  // row.
  NameRow name{10, 0, 66, u"Daisy", u"20240101120000"};
  EXPECT_EQ(BuildOn(h, kDatabaseSqlite, kOpInsert, {1, 3}, {}, &name, kCategories, 0, 0, 0, tables.data()).sql,
            u"INSERT INTO dbName (AFID_NMV, AFID_NMT) VALUES('10', '66')");
  fnODBCReleaseHandle(h);
}

}  // namespace
