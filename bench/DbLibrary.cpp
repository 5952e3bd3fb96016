// The database library against SQLite called directly, doing the same work: 10,000 rows
// inserted in one transaction, then read back through a cursor into the same records.
#include "TWACODBC.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 10000;

struct Row {
  int32_t key;
  int32_t modified;
  char16_t name[51];
  char16_t description[256];
  char16_t timestamp[15];
};

template <size_t N>
void CopyText(char16_t (&field)[N], std::u16string_view text) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, text.data(), std::min(text.size(), N - 1) * sizeof(char16_t));
}

TableDescriptor* Tables() {
  static std::vector<TableDescriptor> list = [] {
    std::vector<TableDescriptor> t(2);
    TableDescriptor& d = t[0];
    d.id = 2;
    d.kind = kDescriptorTable;
    CopyText(d.owner, u"dbo");
    CopyText(d.sqlName, u"dbCategories");
    d.recordSize = sizeof(Row);
    struct Col {
      const char16_t* name;
      int16_t role, type;
      uint32_t offset, size;
    };
    const Col cols[] = {{u"AFID_CAT", kRolePrimaryKey, kColumnInt32, offsetof(Row, key), 4},
                        {u"MODIFIED", kRoleChangeMask, kColumnInt32, offsetof(Row, modified), 4},
                        {u"NAME", kRoleIndexed, kColumnText, offsetof(Row, name), 51},
                        {u"DESCRIPTION", 0, kColumnText, offsetof(Row, description), 256},
                        {u"TIMESTAMP", 0, kColumnText, offsetof(Row, timestamp), 15}};
    for (int i = 0; i < 5; ++i) {
      ColumnDescriptor& c = d.columns[i];
      CopyText(c.name, cols[i].name);
      c.ordinal = static_cast<int16_t>(i + 1);
      c.roleFlags = cols[i].role;
      c.type = cols[i].type;
      c.recordOffset = cols[i].offset;
      c.size = cols[i].size;
    }
    t[1].id = kDescriptorListEnd;
    return t;
  }();
  return list.data();
}

Row MakeRow(int i) {
  Row r{};
  r.key = i + 1;
  r.modified = 0x20000000;
  const std::string n = "Animal O'Brien " + std::to_string(i);
  CopyText(r.name, std::u16string(n.begin(), n.end()));
  CopyText(r.description, u"A description of moderate length, with a quote ' and an umlaut ü.");
  CopyText(r.timestamp, u"20240101120000");
  return r;
}

std::string Path(const char* name) {
  return (std::filesystem::temp_directory_path() / ("acre-bench-" + std::to_string(getpid()) + name)).string();
}

std::map<std::string, double> g_seconds;  // mean seconds per iteration by benchmark

// ---- through the library ----

struct LibraryDb {
  LibraryDb() {
    path = Path("-lib.db");
    std::filesystem::remove(path);
    const std::u16string p(path.begin(), path.end());
    fnODBCGetHandle(&handle, 0);
    if (!fnODBCCreateDatabase(handle, kDatabaseSqlite, Tables(), p.c_str()) ||
        !fnODBCOpenDatabase(handle, kDatabaseSqlite, p.c_str(), 0, u"bench", 0)) {
      std::fprintf(stderr, "cannot create %s\n", path.c_str());
      std::exit(1);
    }
  }
  ~LibraryDb() {
    fnODBCCloseDatabase(handle, u"bench", 0);
    fnODBCReleaseHandle(handle);
    std::filesystem::remove(path);
  }
  void InsertAll() {
    fnODBCTransaction(handle, kTransactionBegin);
    std::vector<ColumnBinding> b(6);
    for (int i = 0; i < kRows; ++i) {
      Row r = MakeRow(i);
      b.assign(6, ColumnBinding{});
      if (!fnODBCProcessRecord(handle, u"", 2, kOpInsert, Tables(), b.data(), nullptr, 0, 0, 0, &r, nullptr)) std::abort();
    }
    fnODBCTransaction(handle, kTransactionCommit);
  }
  void DeleteAll() {
    std::vector<ColumnBinding> b(6);
    Row r{};
    fnODBCProcessRecord(handle, u"", 2, kOpDelete, Tables(), b.data(), nullptr, 0, 0, 0, &r, nullptr);
  }
  int ReadAll() {
    std::vector<ColumnBinding> b(6);
    Row r{};
    QueryId q = 0;
    if (!fnODBCProcessRecord(handle, u"", 2, kOpSelectCursor, Tables(), b.data(), nullptr, 1, 0, 0, &r, &q)) std::abort();
    int got = 0, n = 0;
    while (fnODBCGetQuery(handle, q, b.data(), &got) && got) {
      benchmark::DoNotOptimize(r);
      ++n;
    }
    fnODBCEndQuery(handle, q);
    return n;
  }
  std::string path;
  DbHandle handle = 0;
};

// ---- SQLite directly ----

struct RawDb {
  RawDb() {
    path = Path("-raw.db");
    std::filesystem::remove(path);
    sqlite3_open(path.c_str(), &db);
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db,
                 "CREATE TABLE dbCategories (AFID_CAT INTEGER CONSTRAINT PrimaryKey PRIMARY KEY, MODIFIED INTEGER, "
                 "NAME TEXT, DESCRIPTION TEXT, TIMESTAMP TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "CREATE INDEX Ix_dbCategories_NAME ON dbCategories (NAME);", nullptr, nullptr, nullptr);
  }
  ~RawDb() {
    sqlite3_close(db);
    std::filesystem::remove(path);
  }
  void InsertAll() {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO dbCategories (AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP) "
                       "VALUES(?, ?, ?, ?, ?)",
                       -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      Row r = MakeRow(i);
      sqlite3_bind_int(st, 1, r.key);
      sqlite3_bind_int(st, 2, r.modified);
      sqlite3_bind_text16(st, 3, r.name, -1, SQLITE_STATIC);
      sqlite3_bind_text16(st, 4, r.description, -1, SQLITE_STATIC);
      sqlite3_bind_text16(st, 5, r.timestamp, -1, SQLITE_STATIC);
      if (sqlite3_step(st) != SQLITE_DONE) std::abort();
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  void DeleteAll() { sqlite3_exec(db, "DELETE FROM dbCategories", nullptr, nullptr, nullptr); }
  template <size_t N>
  static void Fetch(sqlite3_stmt* st, int col, char16_t (&field)[N]) {
    const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(st, col));
    const size_t n = std::min(static_cast<size_t>(sqlite3_column_bytes16(st, col)) / 2, N - 1);
    if (text) std::memcpy(field, text, n * sizeof(char16_t));
    std::memset(field + n, 0, (N - n) * sizeof(char16_t));
  }
  int ReadAll() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT AFID_CAT, MODIFIED, NAME, DESCRIPTION, TIMESTAMP FROM dbCategories ORDER BY AFID_CAT",
                       -1, &st, nullptr);
    Row r{};
    int n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
      r.key = sqlite3_column_int(st, 0);
      r.modified = sqlite3_column_int(st, 1);
      Fetch(st, 2, r.name);
      Fetch(st, 3, r.description);
      Fetch(st, 4, r.timestamp);
      benchmark::DoNotOptimize(r);
      ++n;
    }
    sqlite3_finalize(st);
    return n;
  }
  std::string path;
  sqlite3* db = nullptr;
};

template <typename Db>
void Insert(benchmark::State& state) {
  Db db;
  for (auto _ : state) {
    state.PauseTiming();
    db.DeleteAll();
    state.ResumeTiming();
    db.InsertAll();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

template <typename Db>
void Read(benchmark::State& state) {
  Db db;
  db.InsertAll();
  for (auto _ : state) {
    if (db.ReadAll() != kRows) state.SkipWithError("rows missing");
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Keeps each run's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.iterations == 0) continue;
      std::string name = r.benchmark_name();
      name = name.substr(0, name.find("/iterations"));
      g_seconds[name] = r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

BENCHMARK(Insert<LibraryDb>)->Name("Insert10000/Library")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Insert<RawDb>)->Name("Insert10000/RawSqlite")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(Read<LibraryDb>)->Name("Read10000/Library")->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(Read<RawDb>)->Name("Read10000/RawSqlite")->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  for (const char* what : {"Insert10000", "Read10000"}) {
    const double lib = g_seconds[std::string(what) + "/Library"];
    const double raw = g_seconds[std::string(what) + "/RawSqlite"];
    if (lib > 0 && raw > 0)
      std::printf("%s: library %.2f ms, raw SQLite %.2f ms, ratio %.2f\n", what, lib * 1e3, raw * 1e3, lib / raw);
  }
  return 0;
}
