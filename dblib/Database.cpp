// Opening and closing databases, transactions, and statements that return no rows.
#include "Database.h"

#include "Odbc.h"
#include "PlainFileVfs.h"
#include "SqlText.h"
#include "SqliteApi.h"
#include "TWACODBCDatabaseFile.h"
#include "TWACODBCReadOnly.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace dblib {

// An empty slot answers 1, so callers can go through all slots without looking first.
int FreeQuerySlot(ConnectionRecord* rec, int index) {
  void* stmt = rec->statements[index];
  if (!stmt) return 1;
  int result = 1;
  if (rec->mode == 0) {
    const SqliteApi* api = Sqlite();
    if (!api || !api->finalize) return 0;
    // SQLite may report the statement's last failed run when it is released, so a bad answer does
    // not mean it is still held. The slot is emptied either way, which keeps it from being
    // released twice.
    if (ReleaseCachedStatement(rec, static_cast<sqlite3_stmt*>(stmt)) != kSqliteOk) result = 0;
  } else {
    OdbcDropStatement(stmt);
  }
  rec->statements[index] = nullptr;
  return result;
}

namespace {

int64_t SteadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Asked by the engine every few thousand steps of a statement: nonzero stops it.
int StopPastDeadline(void* context) {
  auto* rec = static_cast<ConnectionRecord*>(context);
  const bool stopped = rec->readStop && rec->readStop->load(std::memory_order_relaxed);
  // A deadline of 0 means no time limit: with only a stop flag given, the statement runs on until
  // another thread sets it.
  if (!stopped && (rec->readDeadline == 0 || SteadyNanoseconds() < rec->readDeadline)) return 0;
  rec->readTimedOut = true;
  return 1;
}

// Fewer steps would read the clock more often, more steps would let a statement run further past
// its deadline.
constexpr int kStepsBetweenClockChecks = 4000;

// Resets the record only, not the engine. A handler still installed there finds no flag and no
// deadline and lets statements run.
void ClearReadLimits(ConnectionRecord* rec) {
  rec->readDeadline = 0;
  rec->readStop = nullptr;
  rec->rowsLeft = 0;
  rec->rowLimited = false;
  rec->readTimedOut = false;
  rec->valueLimited = false;
}

}  // namespace

// The order matters: cursors first, then the cached statements, then the connection, because
// SQLite refuses to close while prepared statements remain. The file set by
// fnODBCRequireDatabaseFile is kept, as it binds later opens too.
void CloseDatabaseOf(ConnectionRecord* rec) {
  ClearReadLimits(rec);
  for (int i = 0; i < kMaxQueriesPerHandle; ++i) FreeQuerySlot(rec, i);
  if (!rec->isOpen) return;
  if (rec->mode == 0) {
    ClearStatementCache(rec);
    const SqliteApi* api = Sqlite();
    if (api && api->close) api->close(static_cast<sqlite3*>(rec->connection));
    rec->connection = nullptr;
    rec->isOpen = false;
    rec->fileKnown = false;
  } else {
    OdbcDisconnect(rec);
  }
}

int ExecuteStatement(ConnectionRecord* rec, std::u16string_view sql, bool acceptNoData) {
  // "No data" is an ODBC answer, so acceptNoData has no use on the SQLite side.
  if (rec->mode == 0) return RunSqliteStatement(rec, sql);
  return RunOdbcStatement(rec, sql, acceptNoData);
}

}  // namespace dblib

using namespace dblib;

int fnODBCOpenDatabase(DbHandle handle, int databaseType, const char16_t* path, int openFlags, const char16_t*,
                       int) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (!path) path = u"";
  switch (databaseType) {
    case kDatabaseSqlite: {
      if (rec->mode != 0) {
        SetError(rec, kDbErrGeneric, u"This handle was made for ODBC.");
        return 0;
      }
      // Opening again replaces the previous database of the handle.
      CloseDatabaseOf(rec);
      sqlite3* db = OpenSqliteFile(rec, path, (openFlags & kOpenReadOnly) != 0, (openFlags & kOpenWaitLong) != 0);
      if (!db) return 0;
      rec->connection = db;
      rec->isOpen = true;
      if (openFlags & kOpenJournalOff) RunSqliteStatement(rec, u"PRAGMA main.journal_mode=off");
      if (openFlags & kOpenSynchronousOff) RunSqliteStatement(rec, u"PRAGMA synchronous=0");
      ClearError(rec);
      rec->databaseType = kDatabaseSqlite;
      return 1;
    }
    case kDatabaseAccess:
      CloseDatabaseOf(rec);
      return ConnectWithDrivers(rec, kAccessDrivers, u";DBQ=" + std::u16string(path) + u";DRIVERID=25");
    case kDatabaseFoxPro:
      CloseDatabaseOf(rec);
      return ConnectWithDrivers(rec, kFoxProDrivers,
                                u";SourceType=DBF;SourceDB=" + std::u16string(path) + u";Exclusive=No");
    // Each case above closes the previous database itself, so an unknown type leaves it open and
    // untouched.
    default: {
      const std::u16string message = u"Database Driver '" + IntText(databaseType) + u"' is Unsupported";
      SetError(rec, kDbErrUnsupportedDriver, message);
      std::printf("Database Driver '%d' is Unsupported\n", databaseType);
      return 0;
    }
  }
}

int fnODBCGetReadOnlyCause(DbHandle handle, DbReadOnlyCause* cause) {
  if (cause) *cause = DbReadOnlyCause{};
  // Looks the handle up without clearing: the default would wipe the very error being asked about.
  const ConnectionRecord* rec = FindConnection(handle, false);
  // ClearError leaves the read-only fields as they were, so they may stem from an older failure.
  // Only these two codes vouch for them.
  if (!rec || !cause || (rec->lastError != kDbErrReadOnly && rec->lastError != kDbErrJournalLeft)) return 0;
  cause->error = rec->readOnlyError;
  cause->inFolder = rec->readOnlyInFolder ? 1 : 0;
  cause->owner = rec->readOnlyOwner;
  FormatMessage(cause->path, kDbMessageCapacity, rec->readOnlyPath);
  return 1;
}

int fnODBCGetBusyDatabase(DbHandle handle, char16_t* path, int capacity) {
  if (path && capacity > 0) path[0] = 0;
  const ConnectionRecord* rec = FindConnection(handle, false);
  if (!rec || !path || capacity <= 0 || rec->lastError != kDbErrBusy || !rec->busyPath[0]) return 0;
  FormatMessage(path, capacity, rec->busyPath);
  return 1;
}

int fnODBCMayChange(DbHandle handle) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (rec->mode != 0 || !rec->isOpen) return FailNotOpen(rec);
  return MayChangeDatabase(rec, static_cast<sqlite3*>(rec->connection)) ? 1 : 0;
}

int fnODBCRequireDatabaseFile(DbHandle handle, const DbFileIdentity* file) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  // Null lifts the requirement. A database already open is not checked here; the rule is for the
  // opens that follow.
  rec->fileRequired = file != nullptr;
  rec->requiredFile = file ? *file : DbFileIdentity{};
  return 1;
}

void fnODBCCloseBesideDatabases(int fd) { dblib::CloseBesideOpenDatabases(fd); }

int fnODBCGetDatabaseFile(DbHandle handle, DbFileIdentity* file) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec || !file) return 0;
  if (rec->mode != 0 || !rec->isOpen || !rec->fileKnown) {
    SetError(rec, kDbErrGeneric, u"No SQLite database of a known file is open on this handle.");
    return 0;
  }
  *file = rec->openFile;
  return 1;
}

int fnODBCCloseDatabase(DbHandle handle, const char16_t*, int) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  CloseDatabaseOf(rec);
  // FindConnection cleared the error on entry, so one found here was recorded during the closing.
  return rec->lastError == 0 ? 1 : 0;
}

int fnODBCTransaction(DbHandle handle, int action) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  // The action is also the index into kSql below, so this range test must hold before it, and the
  // texts must keep the order begin, commit, rollback.
  if (action < kTransactionBegin || action > kTransactionRollback) {
    SetError(rec, kDbErrGeneric, u"Unknown transaction action.");
    return 0;
  }
  if (rec->mode != 0) return OdbcTransaction(rec, action);
  // IMMEDIATE takes the write lock at the start, so a database locked by another writer is
  // reported at the begin and not halfway through the changes.
  static constexpr std::u16string_view kSql[] = {u"BEGIN IMMEDIATE", u"COMMIT", u"ROLLBACK"};
  return RunSqliteStatement(rec, kSql[action]);
}

// Each successful call replaces all earlier limits, so zeros and a null `stop` lift them. Only the
// pointer to the flag is kept: it must outlive the limits, which end with the next such call or
// the closing of the database.
int fnODBCSetReadLimits(DbHandle handle, int32_t milliseconds, int32_t rows, const std::atomic<bool>* stop,
                        int32_t valueBytes) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (rec->mode != 0 || !rec->isOpen) {
    SetError(rec, kDbErrGeneric, u"Read limits need an open SQLite database.");
    return 0;
  }
  const SqliteApi* api = Sqlite();
  // Only the functions the requested limits need are demanded, and before anything is reset, so a
  // refused call leaves the earlier limits in force.
  if (((milliseconds > 0 || stop) && (!api || !api->progress_handler)) || (valueBytes > 0 && (!api || !api->limit))) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  ClearReadLimits(rec);
  auto* db = static_cast<sqlite3*>(rec->connection);
  if (milliseconds > 0 || stop) {
    // Widened before multiplying: 1500 ms become 1,500,000,000 ns, but from 2148 ms on the product
    // would overflow 32 bits.
    if (milliseconds > 0) rec->readDeadline = SteadyNanoseconds() + int64_t(milliseconds) * 1000000;
    rec->readStop = stop;
    api->progress_handler(db, kStepsBetweenClockChecks, StopPastDeadline, rec);
  } else if (api && api->progress_handler) {
    // Takes away the handler an earlier call may have installed, so the engine no longer calls
    // back for nothing.
    api->progress_handler(db, 0, nullptr, nullptr);
  }
  // The engine lowers a larger value to the most it was built for: no limit of ours.
  if (api && api->limit) api->limit(db, kSqliteLimitLength, valueBytes > 0 ? valueBytes : INT32_MAX);
  rec->valueLimited = valueBytes > 0;
  // Kept apart from the count, because rowsLeft at 0 can mean either no limit or a limit used up.
  rec->rowLimited = rows > 0;
  rec->rowsLeft = rows;
  return 1;
}
