// The database library against SQLite called directly, doing the same work on the farm's
// own tables (dbCategories, five columns, and dbAnimals, fifteen), for 10,000 and
// 100,000 rows: inserting every row in one transaction, updating each row by its key,
// reading each row by its key and reading all rows through a cursor. The direct side
// prepares each statement once, binds numbers as numbers and texts as UTF-16, and
// decodes what it reads into the same fixed-capacity records with the library's own
// decoder. Both write without waiting for the disk (synchronous off), so that what is
// compared is their own work. Each iteration runs both sides, in turn first, on files
// of their own; the counters give each side's processor time and the ratio library /
// direct. Goal: every ratio at most 1.2.
#include "db/records/AnimalRecords.h"
#include "db/schema/Schema.h"

#include "SqlText.h"
#include "Utf16.h"
#include "TWACODBC.h"

#include "Median.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Clears the whole field, then copies at most N - 1 characters, so the field always ends in a zero
// and longer text is cut: a field of 4 given "abcdef" holds "abc" and a zero. N comes from the
// array itself, so the capacity cannot be misstated. Each char is widened by itself, which is
// exact for the ASCII texts used here.
template <size_t N>
void SetText(char16_t (&field)[N], const std::string& text) {
  std::memset(field, 0, sizeof field);
  for (size_t i = 0; i < text.size() && i + 1 < N; ++i) field[i] = static_cast<char16_t>(text[i]);
}

// Row i gets the key i + 1, so the keys run from 1 to the row count without gaps; both sides'
// ReadEachByKey count on that. The round goes into MODIFIED and DESCRIPTION, so an update in a
// later round writes other values than the ones stored.
void Fill(CategoryRecord& r, int i, int round) {
  r = CategoryRecord{};
  r.AFID_CAT = i + 1;
  r.MODIFIED = 0x20000000 + round;
  SetText(r.NAME, "Category O'Brien " + std::to_string(i));
  SetText(r.DESCRIPTION, "A description of moderate length, with a quote ' in it, round " + std::to_string(round));
  SetText(r.TIMESTAMP, "20240101120000");
}

// Follows the same key rule as for categories; the record's type picks the overload, which lets
// the Write templates call Fill for either table. For i = 7 the key is 8, AFID_SPE 3, AFID_BRE 8,
// GENDER 1, AFID_MOTHER 3 and AFID_FATHER 2.
void Fill(AnimalRecord& r, int i, int round) {
  r = AnimalRecord{};
  r.AFID_ANI = i + 1;
  r.MODIFIED = 0x20000000 + round;
  r.AFID_SPE = 1 + i % 5;
  r.AFID_BRE = 1 + i % 17;
  SetText(r.NAME, "Animal " + std::to_string(i));
  SetText(r.USERREF, "Tag " + std::to_string(100000 + i));
  r.GENDER = static_cast<int16_t>(i % 3);
  r.FLAGS = 2;
  r.AFID_MOTHER = i / 2;
  r.AFID_FATHER = i / 3;
  SetText(r.ANINOTE, "Bought at the autumn sale; calm, good mother, check feet every spring. Round " +
                         std::to_string(round));
  r.GESTATION = 150;
  r.HEAT = 21;
  SetText(r.TIMESTAMP, "20240101120000");
}

// The process id in the name keeps two runs of the program at the same time from using each
// other's files.
std::string TempPath(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("acre-bench-" + std::to_string(getpid()) + "-" + name)).string();
}

// Walks TableList up to its end entry and ends the program on an unknown id. The reference points
// into TableList itself, and DirectSide keeps it, and pointers to its columns, for its whole life.
const TableDescriptor& Table(int id) {
  for (const TableDescriptor* t = TableList; t->id != kDescriptorListEnd; ++t)
    if (t->id == id) return *t;
  std::abort();
}

// Narrows one unit at a time up to the closing zero, which is exact for ASCII only. It serves the
// table and column names that go into the SQL text.
std::string Name(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out += static_cast<char>(*text);
  return out;
}

// A farm file made by the library, so that both sides have the same schema.
std::string NewFarmFile(const std::string& name) {
  const std::string path = TempPath(name);
  // A file left under this name would get in the way of making a new one; removing a file that
  // does not exist is no error.
  std::filesystem::remove(path);
  const std::u16string p(path.begin(), path.end());
  DbHandle h = 0;
  // The create call runs only once there is a handle. The handle is given back at once, because
  // each side opens the finished file through a connection of its own.
  if (!fnODBCGetHandle(&h, 0) || !fnODBCCreateDatabase(h, kDatabaseSqlite, TableList, p.c_str())) std::abort();
  fnODBCReleaseHandle(h);
  return path;
}

// ---- through the library ----

class LibrarySide {
 public:
  LibrarySide(int table, const std::string& path) : table_(table), path_(path) {
    const std::u16string p(path.begin(), path.end());
    if (!fnODBCGetHandle(&handle_, 0) ||
        !fnODBCOpenDatabase(handle_, kDatabaseSqlite, p.c_str(), kOpenSynchronousOff, u"bench", 0))
      std::abort();
    // The first column of the descriptor is taken as the key, as DirectSide does in its WHERE
    // clause.
    keyOrdinal_ = Table(table).columns[0].ordinal;
    // An update writes every column but the key, as the direct side's statement does;
    // the list is made once, as the direct side prepares its statements once.
    for (const ColumnDescriptor& c : Table(table).columns) {
      // The descriptor has a fixed number of column slots; an empty name marks the first unused
      // one.
      if (!c.name[0]) break;
      if (c.ordinal == keyOrdinal_) continue;
      ColumnBinding column{};
      column.ordinal = c.ordinal;
      updateColumns_.push_back(column);
    }
    // The calls take the list without a count, so a zeroed entry has to end it. The local arrays
    // have one slot more than the descriptor for the same reason.
    updateColumns_.push_back(ColumnBinding{});
  }
  ~LibrarySide() {
    fnODBCCloseDatabase(handle_, u"bench", 0);
    fnODBCReleaseHandle(handle_);
  }
  void Clear() {
    // An empty column list and no condition: the delete is for all rows. The buffer is sized from
    // the descriptor because the record type is not known here.
    ColumnBinding b[kDescriptorColumnSlots + 1] = {};
    std::vector<char> record(Table(table_).recordSize);
    fnODBCProcessRecord(handle_, u"", table_, kOpDelete, TableList, b, nullptr, 0, 0, 0, record.data(), nullptr);
  }
  // Inserts or updates rows 1 to `rows` inside one transaction. The commit belongs to the call, so
  // TimeWork counts its cost too, as it does on the direct side.
  template <class Record>
  void Write(int rows, int round, int op, Record& r) {
    fnODBCTransaction(handle_, kTransactionBegin);
    ColumnBinding b[kDescriptorColumnSlots + 1] = {};
    for (int i = 0; i < rows; ++i) {
      Fill(r, i, round);
      // The second, zeroed entry ends the condition list.
      WhereCondition byKey[2] = {};
      const WhereCondition* where = nullptr;
      ColumnBinding* columns = b;
      if (op == kOpUpdate) {
        byKey[0] = KeyIs(i + 1);
        where = byKey;
        columns = updateColumns_.data();
      } else {
        // An empty first entry asks for all columns. The library writes its list into `b`, so the
        // entry is emptied again before each row.
        b[0] = ColumnBinding{};  // every column, filled in by the library
      }
      if (!fnODBCProcessRecord(handle_, u"", table_, op, TableList, columns, where, 0, 0, 0, &r, nullptr)) std::abort();
    }
    fnODBCTransaction(handle_, kTransactionCommit);
  }
  // Needs a table that holds the keys 1 to `rows`; a missing one ends the program. The sum gives
  // the caller a result that depends on each row read.
  template <class Record>
  int64_t ReadEachByKey(int rows, Record& r) {
    int64_t sum = 0;
    for (int i = 0; i < rows; ++i) {
      ColumnBinding b[kDescriptorColumnSlots + 1] = {};
      const WhereCondition byKey[2] = {KeyIs(i + 1), {}};
      if (!fnODBCProcessRecord(handle_, u"", table_, kOpSelect, TableList, b, byKey, 0, 0, 0, &r, nullptr)) std::abort();
      sum += r.MODIFIED;
    }
    return sum;
  }
  template <class Record>
  int64_t ReadAll(Record& r) {
    ColumnBinding b[kDescriptorColumnSlots + 1] = {};
    QueryId q = 0;
    // The key's ordinal is the counterpart of ORDER BY in the direct side's statement. The call
    // hands back the query's id in `q`, which the fetches and the closing call below need.
    if (!fnODBCProcessRecord(handle_, u"", table_, kOpSelectCursor, TableList, b, nullptr, keyOrdinal_, 0, 0, &r, &q))
      std::abort();
    int got = 0;
    int64_t sum = 0;
    while (fnODBCGetQuery(handle_, q, b, &got) && got) sum += r.MODIFIED;
    fnODBCEndQuery(handle_, q);
    return sum;
  }

 private:
  WhereCondition KeyIs(int32_t key) const {
    WhereCondition w{};
    w.ordinal = keyOrdinal_;
    w.flags = kWhereEqual;
    w.valueKind = kValueInt32;
    w.value.int32 = key;
    return w;
  }
  int table_;
  std::string path_;
  DbHandle handle_ = 0;
  int16_t keyOrdinal_ = 0;
  std::vector<ColumnBinding> updateColumns_;
};

// ---- SQLite directly ----

class DirectSide {
 public:
  // The order of columns_ fixes everything that follows: the SQL text, the parameter numbers in
  // Write and the result columns in Decode. For a table T with columns A, B and C, the insert
  // reads "INSERT INTO T (A, B, C) VALUES(?, ?, ?)" and the update "UPDATE T SET B = ?, C = ?
  // WHERE A = ?".
  DirectSide(int table, const std::string& path) : table_(Table(table)) {
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) std::abort();
    sqlite3_busy_timeout(db_, 5000);
    sqlite3_exec(db_, "PRAGMA synchronous=0", nullptr, nullptr, nullptr);
    for (const ColumnDescriptor& c : table_.columns) {
      if (!c.name[0]) break;
      columns_.push_back(&c);
    }
    const std::string name = Name(table_.sqlName);
    std::string list, marks, sets;
    for (size_t i = 0; i < columns_.size(); ++i) {
      list += (i ? ", " : "") + Name(columns_[i]->name);
      marks += i ? ", ?" : "?";
      // Column 0 is the key and is not set, so the first entry is column 1 and commas start with
      // column 2.
      if (i) sets += (i > 1 ? ", " : "") + Name(columns_[i]->name) + " = ?";
    }
    const std::string key = Name(columns_[0]->name);
    insert_ = Prepare("INSERT INTO " + name + " (" + list + ") VALUES(" + marks + ")");
    update_ = Prepare("UPDATE " + name + " SET " + sets + " WHERE " + key + " = ?");
    select_ = Prepare("SELECT " + list + " FROM " + name + " WHERE " + key + " = ?");
    selectAll_ = Prepare("SELECT " + list + " FROM " + name + " ORDER BY " + key);
    deleteAll_ = Prepare("DELETE FROM " + name);
  }
  ~DirectSide() {
    // The statements go before the connection: sqlite3_close refuses to close while one of them is
    // still open.
    for (sqlite3_stmt* s : {insert_, update_, select_, selectAll_, deleteAll_}) sqlite3_finalize(s);
    sqlite3_close(db_);
  }
  void Clear() { Run(deleteAll_); }
  template <class Record>
  void Write(int rows, int round, int op, Record& r) {
    sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = op == kOpUpdate ? update_ : insert_;
    for (int i = 0; i < rows; ++i) {
      Fill(r, i, round);
      int index = 0;
      // Parameters count from 1. With the five columns of dbCategories an insert binds 1 to 5 to
      // columns 0 to 4; an update binds 1 to 4 to columns 1 to 4, and the key last, as 5, where
      // the WHERE clause has its mark.
      for (size_t c = op == kOpUpdate ? 1 : 0; c < columns_.size(); ++c) Bind(st, ++index, *columns_[c], &r);
      if (op == kOpUpdate) Bind(st, ++index, *columns_[0], &r);
      Run(st);
    }
    sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  }
  template <class Record>
  int64_t ReadEachByKey(int rows, Record& r) {
    int64_t sum = 0;
    for (int i = 0; i < rows; ++i) {
      sqlite3_bind_int64(select_, 1, i + 1);
      if (sqlite3_step(select_) != SQLITE_ROW) std::abort();
      Decode(select_, &r);
      // Only after decoding: the text pointers SQLite hands out end with the reset. Without the
      // reset the next key could not be bound.
      sqlite3_reset(select_);
      sum += r.MODIFIED;
    }
    return sum;
  }
  template <class Record>
  int64_t ReadAll(Record& r) {
    int64_t sum = 0;
    while (sqlite3_step(selectAll_) == SQLITE_ROW) {
      Decode(selectAll_, &r);
      sum += r.MODIFIED;
    }
    // Puts the statement back at its start, so the next round reads from the first row again.
    sqlite3_reset(selectAll_);
    return sum;
  }

 private:
  sqlite3_stmt* Prepare(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      std::fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(db_));
      std::abort();
    }
    return st;
  }
  // For statements that give no rows. The reset keeps the bound values, but Write binds all
  // parameters anew before each run.
  void Run(sqlite3_stmt* st) {
    if (sqlite3_step(st) != SQLITE_DONE) std::abort();
    sqlite3_reset(st);
  }
  static void Bind(sqlite3_stmt* st, int index, const ColumnDescriptor& c, const void* record) {
    const char* at = static_cast<const char*>(record) + c.recordOffset;
    if (c.type == kColumnInt32) {
      int32_t v;
      std::memcpy(&v, at, 4);
      sqlite3_bind_int64(st, index, v);
    } else if (c.type == kColumnInt16) {
      int16_t v;
      std::memcpy(&v, at, 2);
      sqlite3_bind_int64(st, index, v);
    } else {
      const auto* text = reinterpret_cast<const char16_t*>(at);
      // BoundedLength stops at the field's capacity, and SQLite wants bytes, not units: "Tag
      // 100007" has 10 units and is bound with 20 bytes.
      const size_t n = dblib::BoundedLength(text, c.size);
      // SQLITE_STATIC means SQLite keeps the pointer and makes no copy, so the record must stay
      // unchanged until the statement has run. Write keeps to this: it fills, binds and runs one
      // row before it fills the next.
      sqlite3_bind_text16(st, index, n ? text : u"", static_cast<int>(n * 2), SQLITE_STATIC);
    }
  }
  // The reverse of Bind. Result column i belongs to columns_[i] because both SELECT statements use
  // the same column list.
  void Decode(sqlite3_stmt* st, void* record) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
      const ColumnDescriptor& c = *columns_[i];
      char* at = static_cast<char*>(record) + c.recordOffset;
      const int col = static_cast<int>(i);
      if (c.type == kColumnInt32) {
        const int32_t v = sqlite3_column_int(st, col);
        std::memcpy(at, &v, 4);
      } else if (c.type == kColumnInt16) {
        const auto v = static_cast<int16_t>(sqlite3_column_int(st, col));
        std::memcpy(at, &v, 2);
      } else {
        auto* field = reinterpret_cast<char16_t*>(at);
        const unsigned char* text = sqlite3_column_text(st, col);
        // The capacity less one leaves room for the closing zero, and a NULL column gives an empty
        // text. The text is fetched before its byte count, so that the count is that of the UTF-8
        // form.
        const size_t n =
            text ? utf16::DecodeUtf8(text, static_cast<size_t>(sqlite3_column_bytes(st, col)), field, c.size - 1) : 0;
        // Clears the rest of the field, so nothing of the row read before stays behind a shorter
        // text: 10 units in a field of 256 leave 246 to clear.
        std::memset(field + n, 0, (c.size - n) * sizeof(char16_t));
      }
    }
  }

  const TableDescriptor& table_;
  sqlite3* db_ = nullptr;
  std::vector<const ColumnDescriptor*> columns_;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* update_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* selectAll_ = nullptr;
  sqlite3_stmt* deleteAll_ = nullptr;
};

// The processor time of this thread: on a shared machine the time a side waits for a
// processor is not its work.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

enum Work { kInsert, kUpdate, kSelectByKey, kCursor };

// One side's timed work; inserts start from an empty table, the others from a full one.
template <class Side, class Record>
double TimeWork(Side& side, Work work, int rows, int round, Record& r) {
  // Emptying the table comes before the clock starts, so the delete is not counted as insert work.
  if (work == kInsert) side.Clear();
  const double start = ThreadSeconds();
  switch (work) {
    case kInsert: side.Write(rows, round, kOpInsert, r); break;
    case kUpdate: side.Write(rows, round, kOpUpdate, r); break;
    // The sum is handed to DoNotOptimize so that the compiler cannot drop the reads as unused.
    case kSelectByKey: benchmark::DoNotOptimize(side.ReadEachByKey(rows, r)); break;
    case kCursor: benchmark::DoNotOptimize(side.ReadAll(r)); break;
  }
  return ThreadSeconds() - start;
}

// Record must be the type that belongs to `table`, since both sides reach its fields through the
// descriptor's offsets. The inner block closes both databases before their files are removed.
template <class Record>
void LibraryAgainstDirect(benchmark::State& state, int table, Work work) {
  const int rows = static_cast<int>(state.range(0));
  const std::string libraryPath = NewFarmFile("library.db");
  const std::string directPath = NewFarmFile("direct.db");
  auto record = std::make_unique<Record>();
  std::vector<double> library, direct, ratios;
  {
    LibrarySide lib(table, libraryPath);
    DirectSide raw(table, directPath);
    if (work != kInsert) {
      // The table is filled with round 0 while the timed rounds start at 1, so the first update
      // already changes each row.
      lib.Write(rows, 0, kOpInsert, *record);
      raw.Write(rows, 0, kOpInsert, *record);
    }
    int round = 0;
    for (auto _ : state) {
      ++round;
      double a = 0, b = 0;
      // In turn first, so that neither side always finds the caches warm.
      if (round % 2) {
        a = TimeWork(lib, work, rows, round, *record);
        b = TimeWork(raw, work, rows, round, *record);
      } else {
        b = TimeWork(raw, work, rows, round, *record);
        a = TimeWork(lib, work, rows, round, *record);
      }
      library.push_back(a);
      direct.push_back(b);
      // The ratio is taken within a round, where both sides ran one right after the other; the
      // median of these is reported, not the ratio of the two medians.
      ratios.push_back(a / b);
      // The time the benchmark library itself shows is the library side's alone; the direct side
      // appears only in the counters.
      state.SetIterationTime(a);
    }
  }
  std::filesystem::remove(libraryPath);
  std::filesystem::remove(directPath);
  state.counters["library_ms"] = Median(library) * 1e3;
  state.counters["direct_ms"] = Median(direct) * 1e3;
  state.counters["ratio"] = Median(ratios);
}

void Categories(benchmark::State& state, Work work) {
  LibraryAgainstDirect<CategoryRecord>(state, kTableCategories, work);
}
void Animals(benchmark::State& state, Work work) { LibraryAgainstDirect<AnimalRecord>(state, kTableAnimals, work); }

// Registers one kind of work for both row counts, which arrive as state.range(0). Six iterations
// are an even number, so each side goes first three times. UseManualTime makes the value given to
// SetIterationTime count.
#define LIBRARY_AGAINST_DIRECT(TABLE, NAME, WORK) \
  BENCHMARK_CAPTURE(TABLE, NAME, WORK)->Arg(10000)->Arg(100000)->Iterations(6)->UseManualTime()->Unit(benchmark::kMillisecond)

LIBRARY_AGAINST_DIRECT(Categories, Insert, kInsert);
LIBRARY_AGAINST_DIRECT(Categories, Update, kUpdate);
LIBRARY_AGAINST_DIRECT(Categories, SelectByKey, kSelectByKey);
LIBRARY_AGAINST_DIRECT(Categories, Cursor, kCursor);
LIBRARY_AGAINST_DIRECT(Animals, Insert, kInsert);
LIBRARY_AGAINST_DIRECT(Animals, Update, kUpdate);
LIBRARY_AGAINST_DIRECT(Animals, SelectByKey, kSelectByKey);
LIBRARY_AGAINST_DIRECT(Animals, Cursor, kCursor);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("Goal: every ratio (library / direct) at most 1.2.\n");
  return 0;
}
