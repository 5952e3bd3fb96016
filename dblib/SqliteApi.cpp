// Loading SQLite at run time, opening its files with the connection settings every
// connection gets, running single statements and mapping its errors.
#include "SqliteApi.h"

#include "TWACODBCReadOnly.h"

#include "JournalRemoval.h"
#include "Permissions.h"
#include "PlainFileVfs.h"
#include "SideFiles.h"
#include "SqlParams.h"
#include "SqlText.h"
#include "UnicodeUpper.h"
#include "Utf16.h"

#include <sqlite3.h>  // the engine's VFS record only: its functions come through the table

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace dblib {
namespace {

SqliteApi g_api{};
std::atomic<bool> g_loaded{false};
std::mutex g_loadLock;

template <typename Fn>
void Bind(void* module, Fn& fn, const char* name) {
  fn = reinterpret_cast<Fn>(dlsym(module, name));
}

// SQLITE_TRANSIENT: the engine copies the result text.
void (*const kTransient)(void*) = reinterpret_cast<void (*)(void*)>(-1);

// upper(x): the simple Unicode upper-case mapping, the same in every locale.
void SqlUpper(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const SqliteApi& api = g_api;
  if (argc != 1 || api.value_type(argv[0]) == kSqliteNull) {
    api.result_null(ctx);
    return;
  }
  const unsigned char* text = api.value_text(argv[0]);
  const int bytes = api.value_bytes(argv[0]);
  if (!text) {
    api.result_error_nomem(ctx);
    return;
  }
  std::string out;
  unicode_upper::AppendUpperUtf8(std::string_view(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes)),
                                 out);
  api.result_text(ctx, out.data(), static_cast<int>(out.size()), kTransient);
}

// acre_column_test(test, value): 1 when the caller's test passes the value. A test not
// bound by the library (NULL, or anything SQL text can make) and a value whose text could
// not be had pass: the test only narrows a read.
void SqlColumnTest(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  const SqliteApi& api = g_api;
  const auto* test =
      argc == 2 ? static_cast<const ColumnTest*>(api.value_pointer(argv[0], kSqliteColumnTestPointer)) : nullptr;
  const int type = test ? api.value_type(argv[1]) : 0;
  if (test && type == kSqliteInteger && test->passesNumber) {
    api.result_int(ctx, test->passesNumber(test->context, api.value_int64(argv[1])) ? 1 : 0);
    return;
  }
  if (!test || !test->passesText) {
    api.result_int(ctx, 1);
    return;
  }
  const bool isNull = type == kSqliteNull;
  const unsigned char* text = isNull ? nullptr : api.value_text(argv[1]);
  if (!isNull && !text) {
    api.result_int(ctx, 1);
    return;
  }
  api.result_int(ctx, test->passesText(test->context, text, isNull ? 0 : api.value_bytes(argv[1])) ? 1 : 0);
}

bool HasConnectionFunctions(const SqliteApi& api) {
  return api.open && api.close && api.busy_timeout && api.create_function_v2 && api.value_text &&
         api.value_bytes && api.value_type && api.result_text && api.result_null && api.result_error_nomem;
}

}  // namespace

const SqliteApi* Sqlite() { return g_loaded.load(std::memory_order_acquire) ? &g_api : nullptr; }

bool HasColumnTests() {
  const SqliteApi* api = Sqlite();
  return api && api->bind_pointer && api->value_pointer && api->result_int && api->value_int64;
}

bool LoadSqliteLibrary(ConnectionRecord* rec) {
  if (g_loaded.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> lock(g_loadLock);
  if (g_loaded.load(std::memory_order_relaxed)) return true;
  void* module = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    if (rec) SetError(rec, kDbErrSqliteMissing, u"Unable to load SQLite DLL");
    return false;
  }
  SqliteApi& a = g_api;
  Bind(module, a.libversion, "sqlite3_libversion");
  Bind(module, a.open, "sqlite3_open");
  Bind(module, a.close, "sqlite3_close");
  Bind(module, a.errcode, "sqlite3_errcode");
  Bind(module, a.free, "sqlite3_free");
  Bind(module, a.errmsg, "sqlite3_errmsg");
  Bind(module, a.prepare_v2, "sqlite3_prepare_v2");
  Bind(module, a.step, "sqlite3_step");
  Bind(module, a.column_int, "sqlite3_column_int");
  Bind(module, a.column_int64, "sqlite3_column_int64");
  Bind(module, a.column_text, "sqlite3_column_text");
  Bind(module, a.column_double, "sqlite3_column_double");
  Bind(module, a.column_bytes, "sqlite3_column_bytes");
  Bind(module, a.exec, "sqlite3_exec");
  Bind(module, a.finalize, "sqlite3_finalize");
  Bind(module, a.column_type, "sqlite3_column_type");
  Bind(module, a.busy_timeout, "sqlite3_busy_timeout");
  Bind(module, a.create_function_v2, "sqlite3_create_function_v2");
  Bind(module, a.value_text, "sqlite3_value_text");
  Bind(module, a.value_bytes, "sqlite3_value_bytes");
  Bind(module, a.value_type, "sqlite3_value_type");
  Bind(module, a.result_text, "sqlite3_result_text");
  Bind(module, a.result_null, "sqlite3_result_null");
  Bind(module, a.result_error_nomem, "sqlite3_result_error_nomem");
  Bind(module, a.changes, "sqlite3_changes");
  Bind(module, a.backup_init, "sqlite3_backup_init");
  Bind(module, a.backup_step, "sqlite3_backup_step");
  Bind(module, a.backup_finish, "sqlite3_backup_finish");
  Bind(module, a.backup_remaining, "sqlite3_backup_remaining");
  Bind(module, a.backup_pagecount, "sqlite3_backup_pagecount");
  Bind(module, a.bind_int64, "sqlite3_bind_int64");
  Bind(module, a.bind_double, "sqlite3_bind_double");
  Bind(module, a.bind_text16, "sqlite3_bind_text16");
  Bind(module, a.reset, "sqlite3_reset");
  Bind(module, a.clear_bindings, "sqlite3_clear_bindings");
  Bind(module, a.open_v2, "sqlite3_open_v2");
  Bind(module, a.progress_handler, "sqlite3_progress_handler");
  Bind(module, a.vfs_find, "sqlite3_vfs_find");
  Bind(module, a.vfs_register, "sqlite3_vfs_register");
  Bind(module, a.limit, "sqlite3_limit");
  Bind(module, a.bind_pointer, "sqlite3_bind_pointer");
  Bind(module, a.value_pointer, "sqlite3_value_pointer");
  Bind(module, a.result_int, "sqlite3_result_int");
  Bind(module, a.value_int64, "sqlite3_value_int64");
  Bind(module, a.extended_errcode, "sqlite3_extended_errcode");
  Bind(module, a.db_filename, "sqlite3_db_filename");
  Bind(module, a.db_readonly, "sqlite3_db_readonly");
  // The module stays loaded for the rest of the process.
  g_loaded.store(true, std::memory_order_release);
  return true;
}

constexpr std::u16string_view kChangeRefused =
    u"The database may only be read here; the change was refused and nothing was written.";

// Records the failure `code` (kDbErrReadOnly, kDbErrJournalLeft) of the connection `db`,
// which may only read its database, with `message` and what the kernel answers now of
// the database's file, when it is still the file the connection opened, and its folder.
static void SetReadOnlyError(ConnectionRecord* rec, sqlite3* db, int32_t code, std::u16string_view message) {
  const SqliteApi& api = g_api;
  const char* path = api.db_filename ? api.db_filename(db, "main") : nullptr;
  permissions::ChangeRefusal refusal;
  if (path && *path) {
    const int file = ::open(path, O_PATH | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (file >= 0 && ::fstat(file, &info) == 0 && S_ISREG(info.st_mode) &&
        (!rec->fileKnown ||
         IsRequiredDbFile(WithBirthTime(DbFileIdentityOf(info), file, "", AT_EMPTY_PATH), rec->openFile))) {
      const std::string_view whole(path);
      const size_t slash = whole.rfind('/');
      const std::string folderPath(slash == std::string_view::npos ? std::string_view(".")
                                                                   : whole.substr(0, slash == 0 ? 1 : slash));
      const int folder = ::open(folderPath.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
      refusal = permissions::KernelChangeRefusal(file, folder);
      if (folder >= 0) ::close(folder);
    }
    if (file >= 0) ::close(file);
  }
  rec->readOnlyError = refusal.error;
  rec->readOnlyInFolder = refusal.inFolder;
  rec->readOnlyOwner = refusal.error ? int64_t(refusal.owner) : -1;
  rec->readOnlyPath[0] = 0;
  if (path) FormatMessage(rec->readOnlyPath, kDbMessageCapacity, utf16::FromUtf8(path));
  SetError(rec, code, message);
}

bool MayChangeDatabase(ConnectionRecord* rec, sqlite3* db) {
  const SqliteApi& api = g_api;
  if (!api.db_readonly || api.db_readonly(db, "main") != 1) return true;
  SetReadOnlyError(rec, db, kDbErrReadOnly, kChangeRefused);
  return false;
}

void SetSqliteError(ConnectionRecord* rec, sqlite3* db, std::u16string_view database) {
  const SqliteApi* api = Sqlite();
  if (!api || !api->errcode || !api->errmsg) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return;
  }
  const int code = api->errcode(db);
  SideFileRefusal sideFile;
  const bool sideFileRefused = TakeSideFileRefusal(&sideFile);
  switch (TakePlainFileRefusal()) {
    case FileRefusal::None: break;
    case FileRefusal::NotPlainFile:
      SetError(rec, kDbErrNotPlainFile, u"A file of the database is not a plain file and was not opened.");
      return;
    case FileRefusal::Link:
      SetError(rec, kDbErrNotPlainFile,
               u"The database's file " + std::u16string(database) +
                   u" is a symbolic link; no database is opened through a link at its name, and it was not "
                   u"followed.");
      return;
    case FileRefusal::NotRequiredFile:
      SetError(rec, kDbErrNotRequiredFile,
               u"The database's file " + std::u16string(database) +
                   u" is not the file this database was opened as before: another file took its name. It was not "
                   u"opened.");
      return;
  }
  // What the engine makes of a file it could not open: it cannot open the database, an
  // I/O error (the shared memory, a journal it could not empty), or a read-only database
  // (a hot journal a read-only connection cannot roll back). Another failure after a
  // refusal the engine got over is not the refusal's.
  if (sideFileRefused && (code == kSqliteCantOpen || code == kSqliteIoErr || code == kSqliteReadOnly)) {
    SetSideFileError(rec, sideFile);
    return;
  }
  if (code == kSqliteReadOnly) {
    const int extended = api->extended_errcode ? api->extended_errcode(db) : code;
    if (extended == kSqliteReadOnlyRollback) {
      SetReadOnlyError(rec, db, kDbErrJournalLeft,
                       u"A change to the database was cut short and left its journal, which a connection that "
                       u"may only read the database cannot roll back.");
      return;
    }
    if (extended != kSqliteReadOnlyDbMoved) {
      SetReadOnlyError(rec, db, kDbErrReadOnly, kChangeRefused);
      return;
    }
  }
  const char* msg = api->errmsg(db);
  int error = (code == 12 || code == 16) ? kDbErrNoData : kDbErrGeneric;
  if (code == kSqliteBusy || code == kSqliteLocked) {
    error = kDbErrBusy;
    const char* path = api->db_filename ? api->db_filename(db, "main") : nullptr;
    rec->busyPath[0] = 0;
    if (path) FormatMessage(rec->busyPath, kDbMessageCapacity, utf16::FromUtf8(path));
  }
  if (code == kSqliteInterrupt && rec->readTimedOut) {
    SetError(rec, kDbErrReadLimit, u"The read was stopped: it ran longer than its limit.");
    return;
  }
  if (code == kSqliteTooBig && rec->valueLimited) {
    SetError(rec, kDbErrReadLimit, u"The read was stopped: it met a value longer than its limit.");
    return;
  }
  std::u16string text = msg ? utf16::FromUtf8(msg) : std::u16string();
  if (text.size() > kDbMessageCapacity) text.resize(kDbMessageCapacity);
  if (error == kDbErrGeneric) {
    constexpr std::u16string_view kExists = u" already exists";
    if (StartsWithNoCase(text, u"duplicate column name:")) error = kDbErrDuplicateColumn;
    else if (StartsWithNoCase(text, u"table ") && text.size() > kExists.size() && EndsWithNoCase(text, kExists))
      error = kDbErrTableExists;
    else if (StartsWithNoCase(text, u"no such table: ")) error = kDbErrNoSuchTable;
  }
  std::u16string message;
  if (text.empty()) {
    message = u"<SQL Error " + IntText(code) + u">";
  } else {
    message = u"Native Error=" + IntText(code) + u", Msg=" + text;
  }
  SetError(rec, error, message);
}

// The longest database path the engine opens through the VFS `vfsName` (null: the
// default one): the VFS's longest path less the "-journal" the engine must be able to
// put after it, since it refuses a database whose journal it could not name. 0 when
// it cannot be told.
static size_t LongestDatabasePath(const SqliteApi& api, const char* vfsName) {
  const sqlite3_vfs* vfs = api.vfs_find ? api.vfs_find(vfsName) : nullptr;
  constexpr size_t kJournalSuffix = sizeof("-journal") - 1;
  return vfs && size_t(vfs->mxPathname) > kJournalSuffix ? size_t(vfs->mxPathname) - kJournalSuffix : 0;
}

sqlite3* OpenSqliteFile(ConnectionRecord* rec, const char16_t* path, bool readOnly, bool waitLong) {
  if (!LoadSqliteLibrary(rec)) return nullptr;
  const SqliteApi& api = g_api;
  if (!HasConnectionFunctions(api)) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return nullptr;
  }
  if (api.libversion) (void)api.libversion();
  sqlite3* db = nullptr;
  const std::string utf8 = utf16::ToUtf8(path);
  // Every connection checks the files it opens, a read-only one and one that writes alike.
  const char* vfs = PlainFileVfsName(api);
  if (!api.open_v2 || !vfs) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return nullptr;
  }
  // Before the first connection that may write: both programs end journals alike.
  if (!readOnly) (void)EmptyJournalsThatCannotBeRemoved(api);
  const int flags = (readOnly ? kSqliteOpenReadOnly : kSqliteOpenReadWrite | kSqliteOpenCreate) | kSqliteOpenNoMutex |
                    kSqliteOpenNoFollow;
  // Ones that no error followed.
  (void)TakePlainFileRefusal();
  ForgetSideFileRefusal();
  rec->fileKnown = false;
  DatabaseFileScope file(rec->fileRequired ? &rec->requiredFile : nullptr);
  const int opened = api.open_v2(utf8.c_str(), &db, flags, vfs);
  if (opened != kSqliteOk) {
    SetSqliteError(rec, db, path);
    // The engine itself says no more than that it cannot open the file.
    const size_t longest = LongestDatabasePath(api, vfs);
    if ((opened & 0xff) == kSqliteCantOpen && longest > 0 && utf8.size() > longest)
      SetError(rec, kDbErrGeneric,
               u"The database's path has " + IntText(int64_t(utf8.size())) +
                   u" bytes; the database engine opens no database whose path has more than " +
                   IntText(int64_t(longest)) + u" bytes.");
    api.close(db);
    return nullptr;
  }
  rec->fileKnown = file.Opened(&rec->openFile);
  // The main and the reminders program share farm files: wait for the other's write
  // instead of failing the user's.
  api.busy_timeout(db, readOnly && !waitLong ? kReadOnlyBusyTimeoutMs : kBusyTimeoutMs);
  if (api.create_function_v2(db, "upper", 1, kSqliteUtf8 | kSqliteDeterministic, nullptr, SqlUpper, nullptr,
                             nullptr, nullptr) != kSqliteOk) {
    SetSqliteError(rec, db);
    api.close(db);
    return nullptr;
  }
  if (HasColumnTests()) {
    static const std::string kColumnTestName = utf16::ToUtf8(kSqliteColumnTest);
    if (api.create_function_v2(db, kColumnTestName.c_str(), 2, kSqliteUtf8 | kSqliteDirectOnly, nullptr, SqlColumnTest,
                               nullptr, nullptr, nullptr) != kSqliteOk) {
      SetSqliteError(rec, db);
      api.close(db);
      return nullptr;
    }
  }
  return db;
}

std::string StatementUtf8(std::u16string_view sql) {
  // Not a per-thread buffer: the first use of one in a thread takes the program loader's
  // lock, which another thread loading plug-ins can hold for milliseconds.
  std::string utf8;
  utf16::AppendUtf8(sql, utf8);
  return utf8;
}

// Refuses text after the first statement.
static bool OnlyOneStatement(ConnectionRecord* rec, const char* tail) {
  for (const char* p = tail; p && *p; ++p) {
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';') {
      SetError(rec, kDbErrGeneric, u"The statement text holds more than one statement and was not run.");
      return false;
    }
  }
  return true;
}

// Statements prepared once per connection, found by the hash of their shape. The oldest
// goes when the cache is full.
struct StatementCache {
  static constexpr size_t kCapacity = 256;
  struct Entry {
    std::shared_ptr<const SqlShape> shape;
    sqlite3_stmt* statement;
  };
  std::unordered_map<uint64_t, Entry> entries;
  std::deque<uint64_t> order;  // oldest first
  // Kept statements handed out and not given back yet: an open cursor or a single-row
  // read is stepping them, so nobody else may reset or rebind them.
  std::vector<sqlite3_stmt*> lent;

  bool IsLent(sqlite3_stmt* stmt) const { return std::find(lent.begin(), lent.end(), stmt) != lent.end(); }
  // Drops a statement from the cache: finalized at once, or, while it is lent, by the
  // one who gives it back.
  void Forget(const SqliteApi& api, sqlite3_stmt* stmt) {
    if (const auto it = std::find(lent.begin(), lent.end(), stmt); it != lent.end()) {
      lent.erase(it);
    } else {
      api.finalize(stmt);
    }
  }
};

namespace {

bool HasBindFunctions(const SqliteApi* api) {
  return api && api->prepare_v2 && api->finalize && api->bind_int64 && api->bind_double && api->bind_text16 &&
         api->reset && api->step;
}

// Binds the values in order; on failure records the error.
bool BindValues(ConnectionRecord* rec, const SqliteApi& api, sqlite3_stmt* stmt, const SqlParams& params) {
  int index = 0;
  for (const SqlParam& p : params.values) {
    ++index;
    int rc = kSqliteOk;
    switch (p.kind) {
      case SqlParam::kInteger: rc = api.bind_int64(stmt, index, p.integer); break;
      case SqlParam::kReal: rc = api.bind_double(stmt, index, p.real); break;
      case SqlParam::kTest:
        // The test outlives the run (the caller's, for the cursor's life).
        rc = api.bind_pointer(stmt, index, const_cast<void*>(p.test), kSqliteColumnTestPointer, nullptr);
        break;
      case SqlParam::kText:
        // An empty text is bound as text, never as NULL. The arena outlives the run.
        rc = api.bind_text16(stmt, index, p.length ? params.arena.data() + p.offset : u"",
                             static_cast<int>(p.length * sizeof(char16_t)), nullptr);
        break;
    }
    if (rc != kSqliteOk) {
      SetSqliteError(rec, static_cast<sqlite3*>(rec->connection));
      return false;
    }
  }
  return true;
}

// Prepares the shape of `params`; null with the error recorded (or, for text that
// holds no statement, without one).
sqlite3_stmt* PrepareShape(ConnectionRecord* rec, const SqliteApi& api, const SqlParams& params) {
  auto* db = static_cast<sqlite3*>(rec->connection);
  const std::string& shape = StatementUtf8(params.shape->text);
  const char* tail = nullptr;
  sqlite3_stmt* stmt = nullptr;
  if (api.prepare_v2(db, shape.c_str(), static_cast<int>(shape.size() + 1), &stmt, &tail) != kSqliteOk) {
    SetSqliteError(rec, db);
    return nullptr;
  }
  if (stmt && !OnlyOneStatement(rec, tail)) {
    api.finalize(stmt);
    return nullptr;
  }
  return stmt;
}

}  // namespace

bool FindPreparedShape(ConnectionRecord* rec, SqlParams& params) {
  if (!rec->cache) return false;
  const auto found = rec->cache->entries.find(params.hash);
  if (found == rec->cache->entries.end()) return false;
  // A known shape is the very one kept with its statement, unless either was replaced.
  if (found->second.shape != params.shape) {
    const std::u16string& text = params.shape ? params.shape->text : params.built.text;
    if (found->second.shape->text != text) return false;
  }
  params.shape = found->second.shape;
  params.statement = found->second.statement;
  return true;
}

bool CanRunPrepared(const ConnectionRecord* rec) {
  return rec->mode == 0 && rec->isOpen && rec->connection && HasBindFunctions(Sqlite());
}

sqlite3_stmt* CachedStatement(ConnectionRecord* rec, const SqlParams& params, bool* unavailable) {
  *unavailable = false;
  const SqliteApi* api = Sqlite();
  if (!CanRunPrepared(rec) || !params.shape) {
    *unavailable = true;
    return nullptr;
  }
  auto* stmt = static_cast<sqlite3_stmt*>(params.statement);
  if (stmt && rec->cache->IsLent(stmt)) {
    // A cursor of the same shape is still open: this run gets a statement of its own.
    stmt = PrepareWithValues(rec, params);
    *unavailable = !stmt && rec->lastError == 0;
    return stmt;
  }
  if (!stmt) {
    stmt = PrepareShape(rec, *api, params);
    if (!stmt) {
      *unavailable = rec->lastError == 0;
      return nullptr;
    }
    if (!rec->cache) rec->cache = new StatementCache;
    StatementCache& cache = *rec->cache;
    if (cache.entries.size() >= StatementCache::kCapacity) {
      const auto oldest = cache.entries.find(cache.order.front());
      cache.Forget(*api, oldest->second.statement);
      cache.entries.erase(oldest);
      cache.order.pop_front();
    }
    // A shape of the same hash but another text (never seen in practice) takes the
    // place of the one kept.
    if (const auto kept = cache.entries.find(params.hash); kept != cache.entries.end()) {
      cache.Forget(*api, kept->second.statement);
      kept->second = {params.shape, stmt};
    } else {
      cache.entries.emplace(params.hash, StatementCache::Entry{params.shape, stmt});
      cache.order.push_back(params.hash);
    }
  }
  rec->cache->lent.push_back(stmt);
  if (!BindValues(rec, *api, stmt, params)) {
    ReleaseCachedStatement(rec, stmt);
    return nullptr;
  }
  return stmt;
}

sqlite3_stmt* PrepareWithValues(ConnectionRecord* rec, const SqlParams& params) {
  const SqliteApi* api = Sqlite();
  sqlite3_stmt* stmt = PrepareShape(rec, *api, params);
  if (!stmt) return nullptr;
  if (!BindValues(rec, *api, stmt, params)) {
    api->finalize(stmt);
    return nullptr;
  }
  return stmt;
}

int ReleaseCachedStatement(ConnectionRecord* rec, sqlite3_stmt* stmt) {
  const SqliteApi* api = Sqlite();
  if (StatementCache* cache = rec->cache) {
    if (const auto it = std::find(cache->lent.begin(), cache->lent.end(), stmt); it != cache->lent.end()) {
      cache->lent.erase(it);
      // The next run binds every value again: the old bindings need no clearing.
      return api->reset(stmt);
    }
  }
  return api->finalize(stmt);
}

int RunCachedWrite(ConnectionRecord* rec, const SqlParams& params) {
  bool unavailable = false;
  sqlite3_stmt* stmt = CachedStatement(rec, params, &unavailable);
  if (!stmt) return unavailable ? -1 : 0;
  const SqliteApi* api = Sqlite();
  int rc = api->step(stmt);
  while (rc == kSqliteRow) rc = api->step(stmt);
  int result = 1;
  if (rc != kSqliteDone) {
    SetSqliteError(rec, static_cast<sqlite3*>(rec->connection));
    result = 0;
  }
  ReleaseCachedStatement(rec, stmt);
  return result;
}

void ClearStatementCache(ConnectionRecord* rec) {
  // The last statement's text stays readable: its shape is shared, not the cache's.
  if (rec->params) rec->params->statement = nullptr;
  if (!rec->cache) return;
  const SqliteApi* api = Sqlite();
  for (auto& [hash, entry] : rec->cache->entries) {
    if (api && api->finalize) api->finalize(entry.statement);
  }
  delete rec->cache;
  rec->cache = nullptr;
}

int RunSqliteStatement(ConnectionRecord* rec, std::u16string_view sql) {
  const SqliteApi* api = Sqlite();
  auto* db = static_cast<sqlite3*>(rec->connection);
  if (!api || !api->prepare_v2 || !api->step || !api->finalize) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  if (!rec->isOpen || !db) return FailNotOpen(rec);
  const std::string& utf8 = StatementUtf8(sql);
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  if (api->prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size() + 1), &stmt, &tail) != kSqliteOk) {
    SetSqliteError(rec, db);
    return 0;
  }
  // One call writes one statement: text after it (a second statement) is refused.
  if (!OnlyOneStatement(rec, tail)) {
    api->finalize(stmt);
    return 0;
  }
  if (!stmt) return 1;  // only blanks or a comment
  int rc = api->step(stmt);
  while (rc == kSqliteRow) rc = api->step(stmt);
  if (rc != kSqliteDone) {
    SetSqliteError(rec, db);
    api->finalize(stmt);
    return 0;
  }
  api->finalize(stmt);
  return 1;
}

}  // namespace dblib
