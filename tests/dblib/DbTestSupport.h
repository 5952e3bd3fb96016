// Small test-only descriptors and helpers for the database library's tests.
#pragma once

#include "TWACODBC.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace dbtest {

// Members stand in the order the braced column lists below give them. The last two have defaults,
// so a fixed-size column leaves them out and only a variable-length one spells them.
struct Col {
  // Null in a plain table. In a join it names the table the column comes from, because two joined
  // tables may both have a TIMESTAMP or an AFID_NMV.
  const char16_t* source;
  const char16_t* name;
  int16_t ordinal;
  int16_t role;
  int16_t type;
  // Counted in bytes from the start of the whole record, so a column of the second table of a join
  // needs that table's own offset added.
  uint32_t offset;
  // Bytes for a number, but characters with the terminator for a text: 51 for a char16_t[51], not
  // 102. For a variable-length text it holds the offset of the capacity field instead, as NOTE
  // does below.
  uint32_t size;
  int16_t variable = 0;
  // Offset of the field that receives the text's length; used together with variable = 1.
  uint32_t indicator = 0;
};

// The text must be at least one character shorter than the field: a char16_t[51] takes up to 50.
// The copy leaves out the terminator, which comes from the zeroes written first.
template <size_t N>
void CopyText(char16_t (&field)[N], const char16_t* text) {
  // The field is passed as a reference to an array, so sizeof gives its full size in bytes.
  // Clearing all of it also removes the tail of a longer text that stood there before.
  std::memset(field, 0, sizeof field);
  std::char_traits<char16_t>::copy(field, text, std::char_traits<char16_t>::length(text));
}

// Fills the column slots from the front in list order and leaves the rest zero. The list must fit
// into the fixed array of the descriptor, as the loop does not count against its size.
inline TableDescriptor MakeTable(int32_t id, const char16_t* sqlName, uint32_t recordSize,
                                 std::initializer_list<Col> columns, const char16_t* owner = u"dbo") {
  TableDescriptor t{};
  t.id = id;
  t.kind = kDescriptorTable;
  CopyText(t.owner, owner);
  CopyText(t.sqlName, sqlName);
  t.recordSize = recordSize;
  size_t i = 0;
  for (const Col& c : columns) {
    ColumnDescriptor& d = t.columns[i++];
    // A plain table's column keeps the empty source name it got from the zeroed descriptor.
    if (c.source) CopyText(d.sourceTable, c.source);
    CopyText(d.name, c.name);
    d.ordinal = c.ordinal;
    d.roleFlags = c.role;
    d.type = c.type;
    d.variableLength = c.variable;
    d.recordOffset = c.offset;
    d.size = c.size;
    d.indicatorOffset = c.indicator;
  }
  return t;
}

// A category-like table: key, change mask, indexed name, description, timestamp.
struct CategoryRow {
  int32_t key;
  int32_t modified;
  // 50 characters and the terminator; the tests fill it to the brim with a text of exactly 50.
  char16_t name[51];
  char16_t description[256];
  // 14 digits, as in 20240101120000, and the terminator.
  char16_t timestamp[15];
};

// These ids go into the descriptors and are passed again to fnODBCProcessRecord, together with the
// list that holds the descriptor: the first two with Tables(), the joins with Joins().
enum : int { kCategories = 2, kKinds = 3, kNameJoin = 1000, kEventJoin = 1001 };

// A row with every kind of value the library knows.
struct KindsRow {
  int32_t key;
  int16_t small;
  double ratio;
  double ratio7;
  double ratio8;
  int64_t big;
  char16_t blankText[11];
  // The record holds only the pointer. After a read the caller frees the buffer with
  // fnTWACMisc_Free.
  char16_t* note;        // variable-length text
  // Counted in characters with room for the terminator: 1001 for a text of 1000.
  int32_t noteCapacity;
  int32_t noteLength;    // indicator
};

// Join rows: the records of the joined tables one after another.
struct NameXrefRow {
  int32_t key, modified, nameKey, animalKey;
  char16_t timestamp[15];
};
// The columns of dbName. In a join row it follows a NameXrefRow, so its offsets there are not the
// ones it has alone.
struct NameRow {
  int32_t key, modified, typeKey;
  char16_t value[101];
  char16_t timestamp[15];
};
// Nesting the two structs lets offsetof account for the padding: NameXrefRow ends after 16 + 30 =
// 46 bytes and is padded to 48, where the name part begins.
struct NameJoinRow {
  NameXrefRow xref;
  NameRow name;
};

// Built once and then shared by all callers in the process. The library sets the written flag in
// the list it is given, so a test that checks the flag or edits a descriptor takes a copy first.
// The categories must stay at index 0, since tests use Tables()[0].
inline std::vector<TableDescriptor>& Tables() {
  static std::vector<TableDescriptor> tables = [] {
    std::vector<TableDescriptor> t;
    t.push_back(MakeTable(kCategories, u"dbCategories", sizeof(CategoryRow),
                          {{nullptr, u"AFID_CAT", 1, kRolePrimaryKey, kColumnInt32, offsetof(CategoryRow, key), 4},
                           {nullptr, u"MODIFIED", 2, kRoleChangeMask, kColumnInt32, offsetof(CategoryRow, modified), 4},
                           {nullptr, u"NAME", 3, kRoleIndexed, kColumnText, offsetof(CategoryRow, name), 51},
                           {nullptr, u"DESCRIPTION", 4, 0, kColumnText, offsetof(CategoryRow, description), 256},
                           {nullptr, u"TIMESTAMP", 5, 0, kColumnText, offsetof(CategoryRow, timestamp), 15}}));
    // NOTE is the one variable-length column here: in the place of the size it gives the offset of
    // noteCapacity, then 1, then the offset of noteLength.
    t.push_back(MakeTable(kKinds, u"dbKinds", sizeof(KindsRow),
                          {{nullptr, u"AFID_KND", 1, kRolePrimaryKey, kColumnInt32, offsetof(KindsRow, key), 4},
                           {nullptr, u"SMALL", 2, kRoleIndexed, kColumnInt16, offsetof(KindsRow, small), 2},
                           {nullptr, u"RATIO", 3, 0, kColumnDouble, offsetof(KindsRow, ratio), 8},
                           {nullptr, u"RATIO7", 4, 0, kColumnDouble7, offsetof(KindsRow, ratio7), 8},
                           {nullptr, u"RATIO8", 5, 0, kColumnDouble8, offsetof(KindsRow, ratio8), 8},
                           {nullptr, u"BLANKTEXT", 6, 0, kColumnTextBlank, offsetof(KindsRow, blankText), 11},
                           {nullptr, u"NOTE", 7, kRoleIndexed, kColumnLongText, offsetof(KindsRow, note),
                            offsetof(KindsRow, noteCapacity), 1, offsetof(KindsRow, noteLength)}}));
    // The list is handed over as a bare pointer without a count, so a descriptor with the end id
    // has to close it.
    t.push_back(TableDescriptor{});
    t.back().id = kDescriptorListEnd;
    return t;
  }();
  return tables;
}

inline std::vector<TableDescriptor>& Joins() {
  static std::vector<TableDescriptor> joins = [] {
    // The offsets of NameRow count from its own start; adding this moves them to where it lies in
    // the join row.
    constexpr uint32_t kName = offsetof(NameJoinRow, name);
    std::vector<TableDescriptor> j;
    // Ordinals run on from 1 to 10 across both tables. That keeps conditions clear where names
    // repeat: AFID_NMV is 3 in dbNameXref and 6 in dbName.
    j.push_back(MakeTable(
        kNameJoin, u"dbNameXref", sizeof(NameJoinRow),
        {{u"dbNameXref", u"AFID_NMX", 1, 0, kColumnInt32, offsetof(NameXrefRow, key), 4},
         {u"dbNameXref", u"MODIFIED", 2, 0, kColumnInt32, offsetof(NameXrefRow, modified), 4},
         {u"dbNameXref", u"AFID_NMV", 3, 0, kColumnInt32, offsetof(NameXrefRow, nameKey), 4},
         {u"dbNameXref", u"AFID_ANI", 4, 0, kColumnInt32, offsetof(NameXrefRow, animalKey), 4},
         {u"dbNameXref", u"TIMESTAMP", 5, 0, kColumnText, offsetof(NameXrefRow, timestamp), 15},
         {u"dbName", u"AFID_NMV", 6, 0, kColumnInt32, kName + offsetof(NameRow, key), 4},
         {u"dbName", u"MODIFIED", 7, 0, kColumnInt32, kName + offsetof(NameRow, modified), 4},
         {u"dbName", u"AFID_NMT", 8, 0, kColumnInt32, kName + offsetof(NameRow, typeKey), 4},
         {u"dbName", u"NMVVALUE", 9, 0, kColumnText, kName + offsetof(NameRow, value), 101},
         {u"dbName", u"TIMESTAMP", 10, 0, kColumnText, kName + offsetof(NameRow, timestamp), 15}}));
    // Three tables; only the statement text is looked at, so the offsets are all 0.
    j.push_back(MakeTable(kEventJoin, u"dbContactXref", 64,
                          {{u"dbContactXref", u"AFID_CON", 1, 0, kColumnInt32, 0, 4},
                           {u"dbContactXref", u"AFID_XXX", 2, 0, kColumnInt32, 0, 4},
                           {u"dbContactXref", u"TARGET", 3, 0, kColumnInt16, 0, 2},
                           {u"dbEventXref", u"AFID_EVX", 4, 0, kColumnInt32, 0, 4},
                           {u"dbEventXref", u"AFID_EVT", 5, 0, kColumnInt32, 0, 4},
                           {u"dbEventXref", u"TIMESTAMP", 6, 0, kColumnText, 0, 15},
                           {u"dbEvent", u"AFID_EVT", 7, 0, kColumnInt32, 0, 4},
                           {u"dbEvent", u"TIMESTAMP", 8, 0, kColumnText, 0, 15},
                           {u"dbEvent", u"COMMENT", 9, 0, kColumnText, 0, 101},
                           {u"dbEvent", u"REASON", 10, 0, kColumnText, 0, 101}}));
    j.push_back(TableDescriptor{});
    j.back().id = kDescriptorListEnd;
    return j;
  }();
  return joins;
}

// The tables of the join, as plain tables, to create them.
inline std::vector<TableDescriptor>& JoinedTables() {
  static std::vector<TableDescriptor> tables = [] {
    std::vector<TableDescriptor> t;
    // The tests write the ids 20 and 21 as plain numbers, so changing them here means changing
    // them there too.
    t.push_back(MakeTable(20, u"dbNameXref", sizeof(NameXrefRow),
                          {{nullptr, u"AFID_NMX", 1, kRolePrimaryKey, kColumnInt32, offsetof(NameXrefRow, key), 4},
                           {nullptr, u"MODIFIED", 2, kRoleChangeMask, kColumnInt32, offsetof(NameXrefRow, modified), 4},
                           {nullptr, u"AFID_NMV", 3, kRoleIndexed, kColumnInt32, offsetof(NameXrefRow, nameKey), 4},
                           {nullptr, u"AFID_ANI", 4, kRoleIndexed, kColumnInt32, offsetof(NameXrefRow, animalKey), 4},
                           {nullptr, u"TIMESTAMP", 5, 0, kColumnText, offsetof(NameXrefRow, timestamp), 15}}));
    t.push_back(MakeTable(21, u"dbName", sizeof(NameRow),
                          {{nullptr, u"AFID_NMV", 1, kRolePrimaryKey, kColumnInt32, offsetof(NameRow, key), 4},
                           {nullptr, u"MODIFIED", 2, kRoleChangeMask, kColumnInt32, offsetof(NameRow, modified), 4},
                           {nullptr, u"AFID_NMT", 3, kRoleIndexed, kColumnInt32, offsetof(NameRow, typeKey), 4},
                           {nullptr, u"NMVVALUE", 4, 0, kColumnText, offsetof(NameRow, value), 101},
                           {nullptr, u"TIMESTAMP", 5, 0, kColumnText, offsetof(NameRow, timestamp), 15}}));
    t.push_back(TableDescriptor{});
    t.back().id = kDescriptorListEnd;
    return t;
  }();
  return tables;
}

// Conditions.
inline WhereCondition Where(int16_t ordinal, uint16_t flags, int32_t value) {
  // Zeroed first, so that the members not set here have a known value. valueKind tells which
  // member of value is in use and must match the one assigned.
  WhereCondition w{};
  w.ordinal = ordinal;
  w.flags = flags;
  w.valueKind = kValueInt32;
  w.value.int32 = value;
  return w;
}
// Only the pointer is stored, so the text must stay alive and unchanged for as long as the
// condition is in use.
inline WhereCondition WhereText(int16_t ordinal, uint16_t flags, const char16_t* text) {
  WhereCondition w{};
  w.ordinal = ordinal;
  w.flags = flags;
  w.valueKind = kValueText;
  w.value.text = text;
  return w;
}
// Both arguments are ordinals of the same join descriptor: Join(6, 3) with Joins() sets AFID_NMV
// of dbName equal to AFID_NMV of dbNameXref.
inline WhereCondition Join(int16_t ordinal, int16_t other, uint16_t flags = kWhereJoin | kWhereEqual) {
  WhereCondition w{};
  w.ordinal = ordinal;
  w.flags = flags;
  w.valueKind = kValueColumn;
  w.value.column = other;
  return w;
}
// An all-zero condition closes a list, which is passed without a count. Real columns start at
// ordinal 1, so none is mistaken for it.
inline WhereCondition End() { return WhereCondition{}; }

// A column list naming `ordinals`, with room to be filled with every column when empty.
inline std::vector<ColumnBinding> Bindings(std::initializer_list<int16_t> ordinals = {}) {
  // One element more than a descriptor has columns, so a zeroed one still follows when every slot
  // is filled.
  std::vector<ColumnBinding> list(kDescriptorColumnSlots + 1);
  size_t i = 0;
  for (int16_t o : ordinals) list[i++].ordinal = o;
  return list;
}

// Gives the message and, if asked, the code of the handle's last error. Call it before the handle
// is used for something else.
inline std::u16string LastError(DbHandle h, int* code = nullptr) {
  char16_t buffer[kDbMessageCapacity];
  const int c = fnODBCGetLastError(h, buffer, kDbMessageCapacity, nullptr);
  if (code) *code = c;
  return buffer;
}

// Passes no message buffer and asks for the statement text alone. The text is copied, so the
// result does not depend on the library's pointer; a null pointer gives an empty string.
inline std::u16string LastSql(DbHandle h) {
  const char16_t* sql = nullptr;
  fnODBCGetLastError(h, nullptr, 0, &sql);
  return sql ? std::u16string(sql) : std::u16string();
}

inline std::u16string IntToU16(int v) { return QString::number(v).toStdU16String(); }

inline std::u16string U(const QString& s) { return s.toStdU16String(); }
inline QString Q(const std::u16string& s) { return QString::fromStdU16String(s); }

inline std::u16string TempDbPath(const char* name) { return U(QDir(TestHome()).filePath(QString::fromUtf8(name))); }

// Runs the test `testName` of this program again in a child that finds libraries in
// `folder` first and whose variable `probe` is `kind`, and expects it to pass there.
inline void ExpectPassesWithLibrariesFrom(const QString& folder, const char* probe, const char* kind,
                                          const char* testName) {
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // This changes a copy of the environment. The variable is what tells the child to make its
  // checks instead of starting a child of its own.
  env.insert(probe, kind);
  env.insert("LD_LIBRARY_PATH", folder);
  child.setProcessEnvironment(env);
  // Error output joins the normal output, so the messages below show everything the child said.
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + testName});
  // False as well when the child could not be started. The assertion leaves only this helper, not
  // the test that called it.
  ASSERT_TRUE(child.waitForFinished(60000));
  const QByteArray output = child.readAll();
  EXPECT_EQ(child.exitCode(), 0) << kind << "\n" << output.toStdString();
  // The exit code is 0 too when the filter matches no test or the test is skipped; this line
  // proves that one ran and passed.
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

// A SQLite handle with a new database holding the test tables, opened.
class SqliteDb {
 public:
  // A constructor cannot use the fatal assertions, so the outcome goes into created and each test
  // checks it before going on.
  explicit SqliteDb(const char* file = "test.db") {
    fnODBCGetHandle(&handle, 0);
    path = TempDbPath(file);
    // The order matters: the second call adds the joined tables to the file the first one made,
    // and only then is it opened. The first failure skips the rest and leaves created false.
    created = fnODBCCreateDatabase(handle, kDatabaseSqlite, Tables().data(), path.c_str()) == 1 &&
              fnODBCCreateDatabase(handle, kDatabaseSqlite, JoinedTables().data(), path.c_str()) == 1 &&
              fnODBCOpenDatabase(handle, kDatabaseSqlite, path.c_str(), 0, u"test", 0) == 1;
  }
  // Runs after a failed setup too. The handle belongs to this object, so a test does not release
  // it itself.
  ~SqliteDb() {
    fnODBCCloseDatabase(handle, u"test", 0);
    fnODBCReleaseHandle(handle);
  }
  DbHandle handle = 0;
  std::u16string path;
  bool created = false;
};

inline CategoryRow Category(int32_t key, const char16_t* name, const char16_t* description = u"") {
  CategoryRow r{};
  r.key = key;
  // Shows up as 536870912 in the statement text that RecordsTest compares, so the two must change
  // together.
  r.modified = 0x20000000;
  CopyText(r.name, name);
  CopyText(r.description, description);
  CopyText(r.timestamp, u"20240101120000");
  return r;
}

inline int Insert(DbHandle h, CategoryRow& row) {
  // An empty list stands for every column, so the whole row is written.
  auto b = Bindings();
  return fnODBCProcessRecord(h, u"", kCategories, kOpInsert, Tables().data(), b.data(), nullptr, 0, 0, 0, &row,
                             nullptr);
}

inline int ReadCategory(DbHandle h, int32_t key, CategoryRow& row) {
  // Cleared before the read, because a key that is not found still returns 1; the caller sees the
  // miss by row.key being 0.
  row = CategoryRow{};
  auto b = Bindings();
  const WhereCondition w[] = {Where(1, kWhereEqual, key), End()};
  return fnODBCProcessRecord(h, u"", kCategories, kOpSelect, Tables().data(), b.data(), w, 0, 0, 0, &row, nullptr);
}

inline int CountCategories(DbHandle h, const WhereCondition* where = nullptr) {
  // Stays apart from a true count of 0, so a failed call cannot pass for an empty table.
  int32_t count = -1;
  auto b = Bindings({1});
  if (!fnODBCProcessRecord(h, u"", kCategories, kOpCount, Tables().data(), b.data(), where, 0, 0, 0, &count,
                           nullptr))
    return -1;
  return count;
}

}  // namespace dbtest
