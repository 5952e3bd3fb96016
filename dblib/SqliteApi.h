// SQLite, loaded at run time from "libsqlite3.so.0": the entry points the library uses,
// bound by name. A missing entry point stays null and each use tests its own pointer.
#pragma once

#include "Connection.h"

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct sqlite3_value;
struct sqlite3_backup;
struct sqlite3_vfs;

namespace dblib {

inline constexpr int kSqliteOk = 0;
inline constexpr int kSqliteRow = 100;
inline constexpr int kSqliteDone = 101;
inline constexpr int kSqliteNull = 5;
inline constexpr int kSqliteInteger = 1;
inline constexpr int kSqliteUtf8 = 1;
inline constexpr int kSqliteDeterministic = 0x800;
// A function that statements may call, but not the schema's triggers and views.
inline constexpr int kSqliteDirectOnly = 0x80000;
// The function that runs a caller's ColumnTest on a column (kWhereTest), and the
// type its pointer is bound with: only a pointer bound by the library as that type
// reaches a test, never a value that SQL text or a database file can make.
inline constexpr char16_t kSqliteColumnTest[] = u"acre_column_test";
inline constexpr char kSqliteColumnTestPointer[] = "ColumnTest";
inline constexpr int kSqliteBusy = 5;
inline constexpr int kSqliteLocked = 6;
inline constexpr int kSqliteInterrupt = 9;
inline constexpr int kSqliteReadOnly = 8;
// The extended codes of kSqliteReadOnly the library tells apart: a hot journal that a
// connection open for reading only cannot roll back, and a database file that was
// removed or replaced since it was opened.
inline constexpr int kSqliteReadOnlyRollback = kSqliteReadOnly | (3 << 8);
inline constexpr int kSqliteReadOnlyDbMoved = kSqliteReadOnly | (4 << 8);
inline constexpr int kSqliteIoErr = 10;
inline constexpr int kSqliteCantOpen = 14;
inline constexpr int kSqliteTooBig = 18;
inline constexpr int kSqliteLimitLength = 0;
// How long a connection waits for another connection's lock before a write fails.
inline constexpr int kBusyTimeoutMs = 5000;
// The same for a read-only connection (kOpenReadOnly).
inline constexpr int kReadOnlyBusyTimeoutMs = 500;
inline constexpr int kSqliteOpenReadOnly = 0x1;
inline constexpr int kSqliteOpenReadWrite = 0x2;
inline constexpr int kSqliteOpenCreate = 0x4;
// A connection without its own lock: each handle (and so each connection) is used by one
// thread at a time, as the handle's own state already requires, so the engine need not
// take a lock around every call (a long read makes several calls per row).
inline constexpr int kSqliteOpenNoMutex = 0x8000;
// A database whose name is a symbolic link is not opened (the VFS tells the engine of a
// link at the last name only, PlainFileVfs.h).
inline constexpr int kSqliteOpenNoFollow = 0x01000000;

struct SqliteApi {
  // The functions of the engine that the statements, cursors and error texts need.
  const char* (*libversion)();
  int (*open)(const char*, sqlite3**);
  int (*close)(sqlite3*);
  int (*errcode)(sqlite3*);
  void (*free)(void*);
  const char* (*errmsg)(sqlite3*);
  int (*prepare_v2)(sqlite3*, const char*, int, sqlite3_stmt**, const char**);
  int (*step)(sqlite3_stmt*);
  int (*column_int)(sqlite3_stmt*, int);
  int64_t (*column_int64)(sqlite3_stmt*, int);
  const unsigned char* (*column_text)(sqlite3_stmt*, int);
  double (*column_double)(sqlite3_stmt*, int);
  int (*column_bytes)(sqlite3_stmt*, int);
  int (*exec)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);
  int (*finalize)(sqlite3_stmt*);
  // What the busy timeout, upper() and backups need besides.
  int (*column_type)(sqlite3_stmt*, int);
  int (*busy_timeout)(sqlite3*, int);
  int (*create_function_v2)(sqlite3*, const char*, int, int, void*,
                            void (*)(sqlite3_context*, int, sqlite3_value**),
                            void (*)(sqlite3_context*, int, sqlite3_value**), void (*)(sqlite3_context*),
                            void (*)(void*));
  const unsigned char* (*value_text)(sqlite3_value*);
  int (*value_bytes)(sqlite3_value*);
  int (*value_type)(sqlite3_value*);
  void (*result_text)(sqlite3_context*, const char*, int, void (*)(void*));
  void (*result_null)(sqlite3_context*);
  void (*result_error_nomem)(sqlite3_context*);
  int (*changes)(sqlite3*);
  sqlite3_backup* (*backup_init)(sqlite3*, const char*, sqlite3*, const char*);
  int (*backup_step)(sqlite3_backup*, int);
  int (*backup_finish)(sqlite3_backup*);
  int (*backup_remaining)(sqlite3_backup*);
  int (*backup_pagecount)(sqlite3_backup*);
  // Running a statement prepared once with new values.
  int (*bind_int64)(sqlite3_stmt*, int, int64_t);
  int (*bind_double)(sqlite3_stmt*, int, double);
  int (*bind_text16)(sqlite3_stmt*, int, const void*, int, void (*)(void*));
  int (*reset)(sqlite3_stmt*);
  int (*clear_bindings)(sqlite3_stmt*);
  // Opens through the library's own VFS, and read-only opens.
  int (*open_v2)(const char*, sqlite3**, int, const char*);
  // Stopping a read that runs past its time (fnODBCSetReadLimits).
  void (*progress_handler)(sqlite3*, int, int (*)(void*), void*);
  // The connections' own VFS (PlainFileVfs.h) and the longest value a read may meet.
  sqlite3_vfs* (*vfs_find)(const char*);
  int (*vfs_register)(sqlite3_vfs*, int);
  int (*limit)(sqlite3*, int, int);
  // Tests of the caller run on a column while the engine reads (kWhereTest).
  int (*bind_pointer)(sqlite3_stmt*, int, void*, const char*, void (*)(void*));
  void* (*value_pointer)(sqlite3_value*, const char*);
  void (*result_int)(sqlite3_context*, int);
  int64_t (*value_int64)(sqlite3_value*);
  // Telling a change refused on a database this connection may only read from the
  // other refusals of the engine, and which file it was.
  int (*extended_errcode)(sqlite3*);
  const char* (*db_filename)(sqlite3*, const char*);
  int (*db_readonly)(sqlite3*, const char*);
};

// Whether the loaded engine runs the caller's column tests (kWhereTest).
bool HasColumnTests();

// The bound entry points, or null before the library is loaded.
const SqliteApi* Sqlite();

// Loads the library once per process. On failure the record (when given) gets error 8
// and the message "Unable to load SQLite DLL".
bool LoadSqliteLibrary(ConnectionRecord* rec);

// Opens (or creates) the SQLite file at the UTF-8 path with a busy timeout and upper(),
// through the VFS that opens only plain files and the side files a database may use
// (PlainFileVfs.h), never through a link at its name, and only the file the record
// requires when it requires one; with `readOnly` an existing file only, for reading,
// with the short busy timeout unless `waitLong`. The record keeps the file opened. On
// failure records the engine's error (or error 8) and returns null.
sqlite3* OpenSqliteFile(ConnectionRecord* rec, const char16_t* path, bool readOnly = false, bool waitLong = false);

// Whether the connection `db` may change its database. One that may only read it (opened
// with kOpenReadOnly, or a file the engine could open for reading only) records the
// refusal of a change as a refused statement does (kDbErrReadOnly, with its cause).
bool MayChangeDatabase(ConnectionRecord* rec, sqlite3* db);

// Records the last error of the record's SQLite connection (code and message mapped to a
// DbErrorCode); a database file refused by the open of `database` (when given) is named.
void SetSqliteError(ConnectionRecord* rec, sqlite3* db, std::u16string_view database = {});

// The UTF-8 text of a statement.
std::string StatementUtf8(std::u16string_view sql);

// Runs exactly one statement (UTF-16 text) through prepare and step; anything after the
// first statement is refused before it runs. Records the error and returns 0 on failure.
int RunSqliteStatement(ConnectionRecord* rec, std::u16string_view sql);

struct SqlParams;

// Whether the connection can run statements prepared from a shape (an open SQLite file
// with every function binding needs).
bool CanRunPrepared(const ConnectionRecord* rec);
// Looks up the shape of `params` (the known one, else the one just built) among the
// connection's prepared statements, by its hash and then its whole text; when found,
// `params` gets the kept shape and its statement.
bool FindPreparedShape(ConnectionRecord* rec, SqlParams& params);
// The statement of `params` (its shape) prepared once per connection and kept, with the
// values bound; null when it cannot be used (the error is recorded, or with
// `*unavailable` set when the engine lacks what it needs). While one is lent out (a cursor
// still reads it) the same shape gets a statement of its own. Give it back with
// ReleaseCachedStatement after use.
sqlite3_stmt* CachedStatement(ConnectionRecord* rec, const SqlParams& params, bool* unavailable);
// Gives back a statement a cursor or read used: a kept one is reset for its next run,
// any other finalized. Answers the engine's code for the statement's last step.
int ReleaseCachedStatement(ConnectionRecord* rec, sqlite3_stmt* stmt);
// The shape of `params` prepared for a cursor of its own, with the values bound; null
// with the error recorded (or none for a shape that holds no statement).
sqlite3_stmt* PrepareWithValues(ConnectionRecord* rec, const SqlParams& params);
// Runs a write through its cached statement; -1 when that cannot be used (run the text).
int RunCachedWrite(ConnectionRecord* rec, const SqlParams& params);
// Finalizes the kept statements of a connection (before it closes).
void ClearStatementCache(ConnectionRecord* rec);

}  // namespace dblib
