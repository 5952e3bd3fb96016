// The library's record of one handle, the process-wide handle list and the last-error
// store. Internal to the library.
#pragma once

#include "TWACODBC.h"
#include "TWACODBCDatabaseFile.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace dblib {

struct SqlParams;
struct StatementCache;
class ShapeMemo;

struct ConnectionRecord {
  int32_t id;
  int32_t mode;                 // 0 SQLite, otherwise ODBC
  void* environment;            // ODBC environment (ODBC mode)
  void* connection;             // ODBC connection, or the SQLite connection while open
  void* statements[kMaxQueriesPerHandle];  // cursor slots for QueryId 1 to 10
  int32_t databaseType;
  int32_t lastError;
  int32_t sqlCapacity;          // in characters
  char16_t* sqlBuffer;          // the last statement built
  char16_t message[kDbMessageCapacity];
  ConnectionRecord* previous;
  ConnectionRecord* next;
  int32_t sqlLength;            // characters in sqlBuffer
  bool sqlOverflow;             // the last statement could not be built whole
  bool errorSet;                // an error was recorded since the last clearing
  bool isOpen;                  // a database is open on the connection
  bool queryDone[kMaxQueriesPerHandle];  // the cursor has passed its last row
  SqlParams* params;            // the values of the last statement built (SQLite)
  StatementCache* cache;   // statements prepared once and run again (SQLite)
  ShapeMemo* shapes;       // the shapes built on the handle, found again by what they are built from
  // The read limits of fnODBCSetReadLimits (0: none): the moment (steady clock, in
  // nanoseconds) after which statements are stopped, the rows the cursors may still
  // return, and whether a statement was stopped for its time.
  int64_t readDeadline;
  const std::atomic<bool>* readStop;  // set by another thread: stop as at the deadline
  int64_t rowsLeft;
  bool rowLimited;
  bool readTimedOut;
  bool valueLimited;  // values (and rows) longer than a limit fail the read
  // The side file the last failure refused (kDbErrSideFileRefused, TWACODBCSideFiles.h):
  // what is wrong with it, its owner and its path.
  int32_t refusedFlaw;
  int64_t refusedOwner;
  char16_t refusedPath[kDbMessageCapacity];
  // The file every open of the handle's SQLite database must reach
  // (fnODBCRequireDatabaseFile), and the file of the database open now.
  bool fileRequired;
  DbFileIdentity requiredFile;
  bool fileKnown;
  DbFileIdentity openFile;
  // What stood in the way of the change the last failure refused (kDbErrReadOnly), as the
  // kernel answered then (permissions::KernelChangeRefusal), and the database's path.
  int32_t readOnlyError;
  bool readOnlyInFolder;
  int64_t readOnlyOwner;
  char16_t readOnlyPath[kDbMessageCapacity];
  // The database's path when the last failure was kDbErrBusy: another connection held a
  // lock the statement waited for until its wait ran out.
  char16_t busyPath[kDbMessageCapacity];
};

// Finds the record of `handle` under the list lock; with `clearError` its last error and
// message are cleared. Null for an unknown handle.
ConnectionRecord* FindConnection(DbHandle handle, bool clearError = true);

// Sets the last error and message (cut to 1023 characters).
void SetError(ConnectionRecord* rec, int code, std::u16string_view message);
void ClearError(ConnectionRecord* rec);

// Appends `text` to the record's message without going past its capacity.
void FormatMessage(char16_t* buffer, int capacity, std::u16string_view text);

// Message of an unusable SQLite library.
inline constexpr std::u16string_view kSqliteFunctionsMissing =
    u"SQLite Driver functions not loaded so unable to query error code.";

// Fails a call on a handle whose database is not open.
int FailNotOpen(ConnectionRecord* rec);

}  // namespace dblib
