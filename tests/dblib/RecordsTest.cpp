// Rows written and read back through fnODBCProcessRecord and cursors on SQLite.
#include "DbTestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <thread>

#include "TWACMisc.h"

using namespace dbtest;

namespace {

// Runs one operation on a handle, by default with the shared tables. o1 is the ordinal to sort by,
// 0 for no order, and q is needed only by the cursor operations.
int RunOn(DbHandle h, int op, int tableId, std::vector<ColumnBinding>& b, const std::vector<WhereCondition>& where,
          void* record, TableDescriptor* list = nullptr, QueryId* q = nullptr, int o1 = 0) {
  // The copy lets callers leave out the end marker, which is added here; a condition list passed
  // in must not hold one already.
  std::vector<WhereCondition> w = where;
  w.push_back(End());
  return fnODBCProcessRecord(h, u"", tableId, op, list ? list : Tables().data(), b.data(), w.data(), o1, 0, 0, record,
                             q);
}

TEST(Records, UnusualTextIsStoredAndReadBackUnchanged) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  // The longest text the name field takes, 50 characters and the terminator.
  const std::u16string fifty(50, u'W');
  // All names differ, so searching for one must count exactly one row. Quotes, control characters
  // and the two-unit emoji are the ones most likely to be changed on the way.
  const char16_t* names[] = {u"O'Brien",       u"'); DROP TABLE dbKinds; --", u"日本語の名前", u"Ελληνικά",
                             u"emoji \U0001F404", u"tab\there\nnew line",      u"back\\slash \"quoted\"", fifty.c_str()};
  int32_t key = 0;
  for (const char16_t* n : names) {
    CategoryRow row = Category(++key, n, n);
    ASSERT_EQ(Insert(db.handle, row), 1) << Q(LastError(db.handle)).toStdString();
    CategoryRow back{};
    ASSERT_EQ(ReadCategory(db.handle, key, back), 1);
    EXPECT_EQ(std::u16string(back.name), n);
    EXPECT_EQ(std::u16string(back.description), n);
    // Found again by the same text in a condition.
    const WhereCondition w[] = {WhereText(3, kWhereEqual, n), End()};
    EXPECT_EQ(CountCategories(db.handle, w), 1) << Q(n).toStdString();
  }
  // 1,000 characters (in a variable-length column, found by it as well).
  std::u16string thousand;
  // Every third character is a quote, 334 of the 1000; the others run through 20 characters from ä
  // upwards, which take two bytes each in UTF-8.
  for (int i = 0; i < 1000; ++i) thousand += static_cast<char16_t>(i % 3 == 0 ? u'\'' : u'ä' + i % 20);
  KindsRow kinds{};
  kinds.key = 1;
  kinds.note = thousand.data();
  kinds.noteCapacity = static_cast<int32_t>(thousand.size() + 1);
  auto b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpInsert, kKinds, b, {}, &kinds), 1) << Q(LastError(db.handle)).toStdString();
  // With a null note and a capacity of 0, the read has to allocate the buffer, which is freed
  // below.
  KindsRow back{};
  b = Bindings();
  WhereCondition byNote = WhereText(7, kWhereEqual, thousand.c_str());
  ASSERT_EQ(RunOn(db.handle, kOpSelect, kKinds, b, {byNote}, &back), 1);
  ASSERT_NE(back.note, nullptr);
  EXPECT_EQ(std::u16string(back.note), thousand);
  // The length leaves out the terminator, unlike the capacity of 1001 given for the insert.
  EXPECT_EQ(back.noteLength, 1000);
  fnTWACMisc_Free(back.note);
  // Nothing was dropped by the quoted text.
  EXPECT_EQ(CountCategories(db.handle), static_cast<int>(std::size(names)));
}

TEST(Records, SelectCountAndMaxWhenNothingMatches) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  CategoryRow row{};
  EXPECT_EQ(ReadCategory(db.handle, 42, row), 1);
  EXPECT_EQ(row.key, 0);
  EXPECT_EQ(CountCategories(db.handle), 0);
  // Starts at -1 so that the check shows the 0 was really written: the maximum of an empty table
  // is no value in SQL and comes back as 0.
  int32_t max = -1;
  auto b = Bindings({1});
  EXPECT_EQ(RunOn(db.handle, kOpMax, kCategories, b, {}, &max), 1);
  EXPECT_EQ(max, 0);
  // The highest key is neither the first nor the last one inserted, so a maximum of 9 cannot come
  // from the insert order.
  for (int32_t k : {4, 9, 2}) {
    CategoryRow r = Category(k, u"same");
    ASSERT_EQ(Insert(db.handle, r), 1);
  }
  b = Bindings({1});
  EXPECT_EQ(RunOn(db.handle, kOpMax, kCategories, b, {}, &max), 1);
  EXPECT_EQ(max, 9);
  int32_t distinct = 0;
  // Column 3 is the name, the same in all three rows, so the distinct count is 1 where a plain
  // count gives 3.
  b = Bindings({3});
  EXPECT_EQ(RunOn(db.handle, kOpCountDistinct, kCategories, b, {}, &distinct), 1);
  EXPECT_EQ(distinct, 1);
}

TEST(Records, UpdateDeleteAndTheWrittenFlag) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  // The written flag is set in the list passed to the call. A copy starts it from a known value
  // here and keeps the extra column below out of the shared list.
  std::vector<TableDescriptor> tables = Tables();
  CategoryRow row = Category(7, u"Old", u"described");
  auto b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpInsert, kCategories, b, {}, &row, tables.data()), 1);
  EXPECT_EQ(tables[0].written, 1u);
  // Reset by hand, so that the next check sees the flag set by the update and not the one left
  // from the insert.
  tables[0].written = 0;
  CopyText(row.name, u"O'Brien");
  CopyText(row.description, u"");
  // Name and description only; key, change mask and timestamp of the stored row stay as they are.
  b = Bindings({3, 4});
  ASSERT_EQ(RunOn(db.handle, kOpUpdate, kCategories, b, {Where(1, kWhereEqual, 7)}, &row, tables.data()), 1);
  EXPECT_EQ(tables[0].written, 1u);
  CategoryRow back{};
  ASSERT_EQ(ReadCategory(db.handle, 7, back), 1);
  EXPECT_EQ(std::u16string(back.name), u"O'Brien");
  EXPECT_EQ(std::u16string(back.description), u" ") << "an emptied text is stored as one blank";

  // Adding a column does not mark the table written.
  tables[0].written = 0;
  // Slot 5 is the sixth column, since the slots count from 0 and the ordinals from 1. Copying
  // MODIFIED gives it a valid type and offset, and only name and ordinal are then changed.
  tables[0].columns[5] = tables[0].columns[1];
  CopyText(tables[0].columns[5].name, u"EXTRA");
  tables[0].columns[5].ordinal = 6;
  // Names the one column that is to be added.
  b = Bindings({6});
  ASSERT_EQ(RunOn(db.handle, kOpAddColumn, kCategories, b, {}, &row, tables.data()), 1);
  EXPECT_EQ(tables[0].written, 0u);

  b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpDelete, kCategories, b, {Where(1, kWhereEqual, 7)}, &row, tables.data()), 1);
  EXPECT_EQ(tables[0].written, 1u);
  // An independent count through the shared list, which does not know the added column.
  EXPECT_EQ(CountCategories(db.handle), 0);
  // On SQLite a delete that matched nothing is no failure.
  b = Bindings();
  EXPECT_EQ(RunOn(db.handle, kOpDelete, kCategories, b, {Where(1, kWhereEqual, 7)}, &row, tables.data()), 1);
}

TEST(Records, EveryColumnTypeRoundTrips) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  // The note stays null and blankText empty, so this insert also covers empty texts.
  KindsRow row{};
  row.key = 3;
  row.small = -12345;
  row.ratio = 1234.5;
  // Seven decimals for the column of type kColumnDouble7; the next value needs all eight of
  // kColumnDouble8, or it would read as 0.
  row.ratio7 = 0.1234567;
  row.ratio8 = -0.00000001;
  auto b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpInsert, kKinds, b, {}, &row), 1) << Q(LastError(db.handle)).toStdString();
  KindsRow back{};
  // 20 bytes are 10 characters, which is the capacity set next. The buffer comes from the
  // allocator whose free function is used at the end.
  back.note = static_cast<char16_t*>(fnTWACMisc_Alloc(20));
  back.noteCapacity = 10;
  // A visible leftover: if the read skipped the empty value, this x would remain.
  back.note[0] = u'x';
  b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpSelect, kKinds, b, {Where(1, kWhereEqual, 3)}, &back), 1);
  EXPECT_EQ(back.small, -12345);
  EXPECT_DOUBLE_EQ(back.ratio, 1234.5);
  EXPECT_DOUBLE_EQ(back.ratio7, 0.1234567);
  EXPECT_DOUBLE_EQ(back.ratio8, -0.00000001);
  // An empty text in a column of type kColumnTextBlank comes back as a single blank.
  EXPECT_EQ(std::u16string(back.blankText), u" ");
  EXPECT_EQ(back.note[0], 0) << "an empty value clears the buffer";
  fnTWACMisc_Free(back.note);

  // A long variable-length text grows the buffer with headroom.
  std::u16string long10k(10000, u'n');
  // The row is used again with a new key, so the first one stays in place beside it.
  row.key = 4;
  row.note = long10k.data();
  row.noteCapacity = 10001;
  b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpInsert, kKinds, b, {}, &row), 1);
  // The old buffer was freed above, so its pointer must be cleared before the next read could use
  // it.
  back = KindsRow{};
  b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpSelect, kKinds, b, {Where(1, kWhereEqual, 4)}, &back), 1);
  // 14096 is the 10000 characters of the text and 4096 spare.
  EXPECT_EQ(back.noteCapacity, 14096);
  EXPECT_EQ(std::u16string(back.note), long10k);
  fnTWACMisc_Free(back.note);
}

TEST(Records, TextLongerThanItsFieldIsCutAndTerminated) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  char16_t field[6];
  // Filled with a marker, so that a missing terminator would show in the comparison instead of
  // being hidden by zeroes.
  std::fill(std::begin(field), std::end(field), u'#');
  // The second, zeroed element ends the list.
  std::vector<ColumnBinding> b(2);
  b[0].ordinal = 1;
  b[0].cType = kCTypeWChar;
  b[0].value = field;
  // Counted in characters, not in the 12 bytes of the field. Of the ten characters five fit, as
  // the sixth place takes the terminator.
  b[0].length = 6;
  QueryId q = 0;
  ASSERT_EQ(fnODBCStartQuery(db.handle, &q, b.data(), u"SELECT 'abcdefghij'"), 1);
  int got = 0;
  ASSERT_EQ(fnODBCGetQuery(db.handle, q, b.data(), &got), 1);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(std::u16string(field), u"abcde");
  EXPECT_EQ(fnODBCEndQuery(db.handle, q), 1);
}

// Bytes in a farm that are not valid UTF-8 read as U+FFFD: an overlong U+0000 does not
// end the field, an overlong "/" is not a slash.
TEST(Records, InvalidUtf8InAFarmReadsAsReplacementCharacters) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  const struct {
    const char16_t* bytes;
    std::u16string text;
  } cases[] = {{u"61C08062", u"a\uFFFD\uFFFDb"}, {u"C0AF", u"\uFFFD\uFFFD"}, {u"EDA08041", u"\uFFFD\uFFFD\uFFFDA"}};
  // Each byte that does not belong to a valid sequence gives a replacement character of its own:
  // C0AF has two such bytes and reads as two.
  for (const auto& c : cases) {
    char16_t field[16] = {};
    std::vector<ColumnBinding> b(2);
    b[0].ordinal = 1;
    b[0].cType = kCTypeWChar;
    b[0].value = field;
    b[0].length = 16;
    QueryId q = 0;
    // The cast makes SQLite take the raw bytes as text without checking them, which is how such a
    // value gets in front of the reader.
    const std::u16string sql = std::u16string(u"SELECT CAST(X'") + c.bytes + u"' AS TEXT)";
    ASSERT_EQ(fnODBCStartQuery(db.handle, &q, b.data(), sql.c_str()), 1);
    int got = 0;
    ASSERT_EQ(fnODBCGetQuery(db.handle, q, b.data(), &got), 1);
    EXPECT_EQ(std::u16string(field), c.text) << Q(c.bytes).toStdString();
    EXPECT_EQ(fnODBCEndQuery(db.handle, q), 1);
  }
}

TEST(Cursors, WalkRowsInOrderAndStayDoneAfterTheLast) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  for (int32_t k : {3, 1, 2}) {
    // The names order the keys as 2, 3, 1, which differs from both the insert order 3, 1, 2 and
    // the key order. Only a sort by name can give it.
    CategoryRow r = Category(k, k == 1 ? u"c" : k == 2 ? u"a" : u"b");
    ASSERT_EQ(Insert(db.handle, r), 1);
  }
  CategoryRow row{};
  auto b = Bindings();
  QueryId q = 0;
  // The last argument sorts by ordinal 3, the name.
  ASSERT_EQ(RunOn(db.handle, kOpSelectCursor, kCategories, b, {}, &row, nullptr, &q, 3), 1);
  EXPECT_EQ(q, 1);
  std::vector<int32_t> keys;
  int got = 0;
  while (fnODBCGetQuery(db.handle, q, b.data(), &got) == 1 && got) keys.push_back(row.key);
  EXPECT_EQ(keys, (std::vector<int32_t>{2, 3, 1}));
  // Fetching past the end is no error: the call succeeds again and reports no row.
  EXPECT_EQ(fnODBCGetQuery(db.handle, q, b.data(), &got), 1);
  EXPECT_EQ(got, 0);
  EXPECT_EQ(fnODBCEndQuery(db.handle, q), 1);
  EXPECT_EQ(fnODBCEndQuery(db.handle, q), 0) << "an ended cursor is gone";
  // Cursor ids run from 1 to 10, so neither 11 nor the 0 below can name one.
  EXPECT_EQ(fnODBCGetQuery(db.handle, 11, b.data(), &got), 0);
  EXPECT_EQ(fnODBCEndQuery(db.handle, 0), 0);
}

// A cursor reads the statement kept for its shape; the same shape opened again while it
// is still open, a read in between, and a schema changed by another connection must each
// leave every cursor its own rows.
TEST(Cursors, KeptStatementsServeNestedCursorsAndSurviveSchemaChanges) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  for (int32_t k = 1; k <= 4; ++k) {
    CategoryRow r = Category(k, u"n");
    ASSERT_EQ(Insert(db.handle, r), 1);
  }
  // Every cursor opened below writes into this one row, so a key must be taken out before another
  // cursor fetches.
  CategoryRow row{};
  // A cursor over the keys other than `skipped`, in order.
  const auto open = [&](int32_t skipped, std::vector<ColumnBinding>& b) {
    QueryId q = 0;
    // The skipped key is only a value, so all these cursors share one statement shape and differ
    // in what is bound to it.
    EXPECT_EQ(RunOn(db.handle, kOpSelectCursor, kCategories, b, {Where(1, kWhereNotEqual, skipped)}, &row, nullptr,
                    &q, 1),
              1)
        << Q(LastError(db.handle)).toStdString();
    return q;
  };
  // The keys of the cursor's next rows, at most `limit`.
  const auto read = [&](QueryId q, std::vector<ColumnBinding>& b, size_t limit = 99) {
    // The limit is tested before the fetch. A cursor stopped by it has not used up the row after,
    // and a later read goes on from there.
    std::vector<int32_t> keys;
    int got = 0;
    while (keys.size() < limit && fnODBCGetQuery(db.handle, q, b.data(), &got) == 1 && got) keys.push_back(row.key);
    return keys;
  };
  using Keys = std::vector<int32_t>;
  auto outer = Bindings();
  // No row has key 0, so this cursor sees all four.
  const QueryId a = open(0, outer);
  // Leaves the outer cursor open after its first row, while its statement is in use.
  EXPECT_EQ(read(a, outer, 1), Keys{1});
  auto inner = Bindings();
  const QueryId b = open(2, inner);
  EXPECT_EQ(read(b, inner), (Keys{1, 3, 4}));
  // A row of its own, so this read does not write into the one the cursors share.
  CategoryRow single{};
  EXPECT_EQ(ReadCategory(db.handle, 3, single), 1);
  EXPECT_EQ(single.key, 3);
  EXPECT_EQ(fnODBCEndQuery(db.handle, b), 1);
  EXPECT_EQ(read(a, outer), (Keys{2, 3, 4})) << "the outer cursor was not disturbed";
  EXPECT_EQ(fnODBCEndQuery(db.handle, a), 1);

  // Ended before its last row, the shape runs again from the start with new values.
  const QueryId c = open(1, outer);
  // Key 1 is skipped, so the first row is 2, and the cursor is ended with rows left.
  EXPECT_EQ(read(c, outer, 1), Keys{2});
  EXPECT_EQ(fnODBCEndQuery(db.handle, c), 1);
  const QueryId d = open(4, outer);
  // A statement that went on from where it stood, or kept the old value 1, would not return key 1
  // here.
  EXPECT_EQ(read(d, outer), (Keys{1, 2, 3}));
  EXPECT_EQ(fnODBCEndQuery(db.handle, d), 1);

  // Another connection drops and remakes the table: the kept statement reads the new one.
  DbHandle other = 0;
  ASSERT_EQ(fnODBCGetHandle(&other, 0), 1);
  // A second connection to the same file, so the first one learns of the change only when it uses
  // its kept statement again.
  ASSERT_EQ(fnODBCOpenDatabase(other, kDatabaseSqlite, db.path.c_str(), 0, u"test", 0), 1);
  ASSERT_EQ(fnODBCEmptyTable(other, kDatabaseSqlite, &Tables()[0]), 1);
  // New keys in descending order: the result 7, 8 shows both that the new table is read and that
  // it is sorted.
  for (int32_t k : {8, 7}) {
    CategoryRow r = Category(k, u"m");
    ASSERT_EQ(Insert(other, r), 1);
  }
  fnODBCCloseDatabase(other, u"test", 0);
  fnODBCReleaseHandle(other);
  const QueryId e = open(0, outer);
  EXPECT_EQ(read(e, outer), (Keys{7, 8}));
  EXPECT_EQ(fnODBCEndQuery(db.handle, e), 1);
}

TEST(Cursors, TheEleventhCursorFailsWithAnError) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  CategoryRow row{};
  // Each cursor gets its own column list, since all of them are open at the same time.
  std::vector<std::vector<ColumnBinding>> lists(11, Bindings());
  QueryId ids[11] = {};
  for (int i = 0; i < 10; ++i) {
    ASSERT_EQ(RunOn(db.handle, kOpSelectCursor, kCategories, lists[i], {}, &row, nullptr, &ids[i]), 1);
    // Ids are given out from 1 upwards as long as none has been ended.
    EXPECT_EQ(ids[i], i + 1);
  }
  EXPECT_EQ(RunOn(db.handle, kOpSelectCursor, kCategories, lists[10], {}, &row, nullptr, &ids[10]), 0);
  // The failed call leaves the id at 0, which is no cursor.
  EXPECT_EQ(ids[10], 0);
  int code = 0;
  EXPECT_EQ(LastError(db.handle, &code), u"All 10 cursors of this connection are in use.");
  EXPECT_EQ(code, kDbErrGeneric);
  ASSERT_EQ(fnODBCEndQuery(db.handle, 4), 1);
  ASSERT_EQ(RunOn(db.handle, kOpSelectCursor, kCategories, lists[10], {}, &row, nullptr, &ids[10]), 1);
  // The place freed by ending cursor 4 is the one given out again.
  EXPECT_EQ(ids[10], 4);
  // Closing ends the cursors that are still open.
}

TEST(Cursors, JoinsReadBothTablesAndUpdateThroughTheJoin) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  // In member order: key 1, change mask 0, name key 10, animal key 55. Name key 10 is the key of
  // the name row below, which makes the two rows join.
  NameXrefRow xref{1, 0, 10, 55, u"20240101120000"};
  NameRow name{10, 0, 66, u"Bess", u"20240101120000"};
  auto b = Bindings();
  // The rows go in through the plain descriptors 20 and 21; the join descriptor is used only
  // afterwards.
  ASSERT_EQ(RunOn(db.handle, kOpInsert, 20, b, {}, &xref, JoinedTables().data()), 1);
  b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpInsert, 21, b, {}, &name, JoinedTables().data()), 1);

  NameJoinRow row{};
  CopyText(row.name.value, u"Daisy");
  // Ordinal 9 is NMVVALUE of dbName. Only it is written, so the zeroes in the rest of the row do
  // not reach the tables.
  b = Bindings({9});
  // The changed column is in dbName while the condition 4 = 55 is on dbNameXref, so the update has
  // to find its row through the join.
  ASSERT_EQ(RunOn(db.handle, kOpUpdate, kNameJoin, b, {Join(6, 3), Where(4, kWhereEqual, 55)}, &row, Joins().data()),
            1)
      << Q(LastError(db.handle)).toStdString();

  // Cleared, so that Daisy below can only come from the database and not from the text just
  // written.
  row = NameJoinRow{};
  b = Bindings();
  QueryId q = 0;
  // The join is given the other way round than in the update, and the conditions now touch both
  // tables.
  ASSERT_EQ(RunOn(db.handle, kOpSelectDistinctCursor, kNameJoin, b,
                  {Join(3, 6), Where(4, kWhereEqual, 55), Where(8, kWhereEqual, 66)}, &row, Joins().data(), &q),
            1);
  int got = 0;
  ASSERT_EQ(fnODBCGetQuery(db.handle, q, b.data(), &got), 1);
  ASSERT_EQ(got, 1);
  EXPECT_EQ(row.xref.key, 1);
  EXPECT_EQ(row.xref.animalKey, 55);
  // This value lies in the second record of the row, so it also checks the offset added for the
  // joined table.
  EXPECT_EQ(row.name.key, 10);
  EXPECT_EQ(std::u16string(row.name.value), u"Daisy");
  fnODBCEndQuery(db.handle, q);
}

TEST(Statements, OneWriteRunsOneStatementOnly) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  NameRow name{10, 0, 66, u"Bess", u"20240101120000"};
  auto b = Bindings();
  ASSERT_EQ(RunOn(db.handle, kOpInsert, 21, b, {}, &name, JoinedTables().data()), 1);
  // A descriptor name that smuggles in a second statement.
  std::vector<TableDescriptor> bad = JoinedTables();
  // A descriptor name goes into the statement as it is, without quoting, which is how the second
  // statement gets there.
  CopyText(bad[1].sqlName, u"dbName; DROP TABLE dbKinds");
  b = Bindings();
  EXPECT_EQ(fnODBCProcessRecord(db.handle, u"", 21, kOpDelete, bad.data(), b.data(), nullptr, 0, 0, 0, &name, nullptr),
            0);
  // The text can be read although the statement was refused.
  EXPECT_EQ(LastSql(db.handle), u"DELETE  FROM dbName; DROP TABLE dbKinds");
  EXPECT_EQ(LastError(db.handle), u"The statement text holds more than one statement and was not run.");
  KindsRow kinds{};
  b = Bindings();
  // The select finds no row, as nothing was put in, but it would fail if the table were gone.
  EXPECT_EQ(RunOn(db.handle, kOpSelect, kKinds, b, {}, &kinds), 1) << "dbKinds is still there";
  NameRow back{};
  b = Bindings();
  EXPECT_EQ(RunOn(db.handle, kOpSelect, 21, b, {Where(1, kWhereEqual, 10)}, &back, JoinedTables().data()), 1);
  // The first of the two statements did not run either: the text is refused as a whole.
  EXPECT_EQ(back.key, 10) << "nothing was deleted";
}

TEST(Statements, LongStatementsGrowTheBuffer) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  // Each quote is doubled inside the literal, so 100000 characters become 200000 in the statement
  // text.
  const std::u16string huge(100000, u'\'');
  const WhereCondition w[] = {WhereText(3, kWhereEqual, huge.c_str()), End()};
  EXPECT_EQ(CountCategories(db.handle, w), 0) << Q(LastError(db.handle)).toStdString();
  // The two quotes around the literal are already in the short text, so exactly the 200000 are
  // added.
  EXPECT_EQ(LastSql(db.handle).size(), std::u16string(u"SELECT COUNT (AFID_CAT) FROM dbCategories WHERE NAME = ''").size() + 200000);
}

// A caller's test of a column, run by the engine before a row is fetched: the rows it
// fails never reach the cursor. Only a test the library bound reaches the caller: SQL
// text naming the function passes every row, and the schema (a view a database file
// brings) may not call it at all.
TEST(Cursors, AColumnTestDropsTheRowsItFailsBeforeTheyAreFetched) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  // Keys 1, 3 and 4 begin with an a; the condition on the key will take 4 away.
  const char16_t* names[] = {u"ant", u"bee", u"auk", u"ape", u"cow"};
  for (int32_t k = 1; k <= 5; ++k) {
    CategoryRow r = Category(k, names[k - 1]);
    ASSERT_EQ(Insert(db.handle, r), 1);
  }
  // Shared with the test through its context pointer, to count the calls and keep the texts for
  // the failure message.
  struct Seen {
    int calls = 0;
    std::string texts;
  } seen;
  // The members are the test for texts, the test for whole numbers and the context handed to
  // either. The text comes as bytes with a length, so the length is checked before the first byte
  // is read. A result of 1 keeps the row.
  const ColumnTest startsWithA{[](void* context, const unsigned char* text, int bytes) {
                                     auto& s = *static_cast<Seen*>(context);
                                     ++s.calls;
                                     s.texts.append(reinterpret_cast<const char*>(text), size_t(bytes)).append(" ");
                                     return bytes > 0 && text[0] == 'a' ? 1 : 0;
                                   },
                                   nullptr, &seen};
  WhereCondition test{};
  test.ordinal = 3;
  test.flags = kWhereTest;
  test.valueKind = kValueTest;
  // Only the address is stored, so startsWithA and seen must outlive the fetches: the test is
  // called while the rows are read.
  test.value.test = &startsWithA;
  const WhereCondition where[] = {Where(1, kWhereNotEqual, 4), test, End()};
  CategoryRow row{};
  auto b = Bindings({1, 3});
  std::vector<int32_t> keys;
  for (int run = 0; run < 2; ++run) {  // the second run takes the kept statement
    QueryId q = 0;
    // The range stops before the end marker in the array, because RunOn adds its own.
    ASSERT_EQ(RunOn(db.handle, kOpSelectCursor, kCategories, b, {where, where + 2}, &row, nullptr, &q, 1), 1)
        << Q(LastError(db.handle)).toStdString();
    int got = 0;
    keys.clear();
    while (fnODBCGetQuery(db.handle, q, b.data(), &got) == 1 && got) keys.push_back(row.key);
    EXPECT_EQ(fnODBCEndQuery(db.handle, q), 1);
    // Ape passes the text test but has key 4, and bee and cow fail the test, so keys 1 and 3
    // remain.
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 3}));
  }
  // Four calls in each of two runs: the row with key 4 was dropped by the other condition before
  // its name was tested.
  EXPECT_EQ(seen.calls, 8) << seen.texts;
  // In the readable text the place of the test is written as NULL, so the text does not carry the
  // caller's pointer.
  EXPECT_EQ(LastSql(db.handle).find(u"acre_column_test(NULL, NAME)") != std::u16string::npos, true)
      << Q(LastSql(db.handle)).toStdString();
  // A whole number goes to the number test, as the number it is.
  const ColumnTest oddKeys{nullptr, [](void*, int64_t key) { return int(key % 2); }, nullptr};
  // The copy keeps the flag and the value kind; only the column and the test are replaced.
  WhereCondition byKey = test;
  byKey.ordinal = 1;
  byKey.value.test = &oddKeys;
  {
    QueryId q = 0;
    ASSERT_EQ(RunOn(db.handle, kOpSelectCursor, kCategories, b, {byKey}, &row, nullptr, &q, 1), 1);
    int got = 0;
    keys.clear();
    while (fnODBCGetQuery(db.handle, q, b.data(), &got) == 1 && got) keys.push_back(row.key);
    EXPECT_EQ(fnODBCEndQuery(db.handle, q), 1);
    // The remainder is 1 for odd keys, which keeps the row, and 0 for 2 and 4.
    EXPECT_EQ(keys, (std::vector<int32_t>{1, 3, 5}));
  }

  // Named by SQL text, with a number where the test would be: every row passes.
  ColumnBinding key[2] = {};
  key[0].ordinal = 1;
  int32_t value = 0;
  key[0].cType = kCTypeLong;
  key[0].value = &value;
  key[0].length = 4;
  QueryId q = 0;
  // The number stands where the library binds its test. It must not be taken for one, so no row is
  // dropped.
  ASSERT_EQ(fnODBCStartQuery(db.handle, &q, key,
                             u"SELECT AFID_CAT FROM dbCategories WHERE acre_column_test(140737488355328, NAME)"),
            1)
      << Q(LastError(db.handle)).toStdString();
  int got = 0, rows = 0;
  while (fnODBCGetQuery(db.handle, q, key, &got) == 1 && got) ++rows;
  EXPECT_EQ(fnODBCEndQuery(db.handle, q), 1);
  EXPECT_EQ(rows, 5);
  // Still the count from the two runs above, so the statement with the number did not reach the
  // caller's test.
  EXPECT_EQ(seen.calls, 8);

  // A view of the file that calls it is refused when read.
  ASSERT_EQ(fnODBCStartQuery(db.handle, &q, key,
                             u"CREATE VIEW Forged AS SELECT AFID_CAT FROM dbCategories WHERE acre_column_test(1, NAME)"),
            1);
  fnODBCGetQuery(db.handle, q, key, &got);
  fnODBCEndQuery(db.handle, q);
  // The refusal may come when the query is started or at its first fetch. Both are accepted, and
  // the message below is checked either way.
  if (fnODBCStartQuery(db.handle, &q, key, u"SELECT AFID_CAT FROM Forged") == 1) {
    EXPECT_EQ(fnODBCGetQuery(db.handle, q, key, &got), 0);
    fnODBCEndQuery(db.handle, q);
  }
  EXPECT_NE(Q(LastError(db.handle)).toStdString().find("unsafe use of acre_column_test"), std::string::npos)
      << Q(LastError(db.handle)).toStdString();
}

TEST(Statements, PreparedShapesServeNewValuesAndTheTextIsMadeWhenAsked) {
  SqliteDb db;
  ASSERT_TRUE(db.created);
  for (int32_t k = 1; k <= 5; ++k) {
    CategoryRow r = Category(k, u"n");
    ASSERT_EQ(Insert(db.handle, r), 1);
  }
  // More shapes than a connection keeps prepared, twice: each count leaves out keys 1 to n.
  for (int round = 0; round < 2; ++round) {
    // The number of conditions is part of the shape, so each n makes another one. The second round
    // meets shapes that had to give way to later ones.
    for (int n = 1; n <= 300; ++n) {
      std::vector<WhereCondition> w;
      for (int i = 1; i <= n; ++i) w.push_back(Where(1, kWhereNotEqual, i));
      w.push_back(End());
      // For n = 2 the keys 3, 4 and 5 are left; from n = 5 on, none.
      ASSERT_EQ(CountCategories(db.handle, w.data()), std::max(0, 5 - n)) << "round " << round << ", n " << n;
    }
  }
  // A shape run before, with other values: the rows and the text are this call's.
  CategoryRow row = Category(6, u"O'Neil", u"");
  ASSERT_EQ(Insert(db.handle, row), 1);
  // The text shows the values of this call with the quote doubled, and 536870912 is the change
  // mask set by Category().
  EXPECT_EQ(LastSql(db.handle), u"INSERT INTO dbCategories (AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP) "
                                u"VALUES('6', '536870912', 'O''Neil', '', '20240101120000')");
  CategoryRow back{};
  ASSERT_EQ(ReadCategory(db.handle, 6, back), 1);
  EXPECT_EQ(std::u16string(back.name), u"O'Neil");
  // The same shape as the read before with another key: a value left from that call would return
  // O'Neil again.
  ASSERT_EQ(ReadCategory(db.handle, 3, back), 1);
  EXPECT_EQ(std::u16string(back.name), u"n");
  EXPECT_EQ(LastSql(db.handle),
            u"SELECT AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP FROM dbCategories WHERE AFID_CAT = 3");
  // The text of the last statement stays readable after the database was closed.
  fnODBCCloseDatabase(db.handle, u"test", __LINE__);
  EXPECT_EQ(LastSql(db.handle),
            u"SELECT AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP FROM dbCategories WHERE AFID_CAT = 3");
}

TEST(Statements, HandlesOfSeveralThreads) {
  // Each thread works on a handle of its own while others are created and released.
  std::vector<std::thread> threads;
  // The threads count their failures here and the test checks the sum at the end, since a fatal
  // assertion would leave only the thread's function.
  std::atomic<int> failures{0};
  for (int t = 0; t < 4; ++t) {
    // t is copied because the loop goes on changing it. failures is taken by reference and
    // outlives the threads, which are joined below.
    threads.emplace_back([t, &failures] {
      // The number in the file name gives each thread a database of its own, so they meet only
      // inside the library.
      SqliteDb db(("thread" + std::to_string(t) + ".db").c_str());
      if (!db.created) ++failures;
      for (int32_t k = 1; k <= 50; ++k) {
        CategoryRow row = Category(k, u"n");
        if (Insert(db.handle, row) != 1) ++failures;
        // Handles come and go between the inserts, so the library's handling of them changes while
        // the other threads look theirs up.
        DbHandle extra = 0;
        fnODBCGetHandle(&extra, 0);
        fnODBCReleaseHandle(extra);
      }
      if (CountCategories(db.handle) != 50) ++failures;
    });
  }
  // All threads must have ended before the sum is read and before failures goes out of scope.
  for (auto& th : threads) th.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
