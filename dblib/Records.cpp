// Reading and writing rows: fnODBCProcessRecord and the cursors (fnODBCStartQuery,
// fnODBCGetQuery, fnODBCEndQuery). Fetched values go straight into the caller's record
// through the completed column list.
#include "Database.h"
#include "Odbc.h"
#include "QueryColumns.h"
#include "OdbcApi.h"
#include "SqlParams.h"
#include "SqlText.h"
#include "SqliteApi.h"
#include "StatementBuilder.h"
#include "TWACMisc.h"
#include "TWACODBCReadOnly.h"
#include "Utf16.h"

#include <cstring>
#include <string>
#include <vector>

namespace dblib {
namespace {

// Cursor numbers run from 1, which leaves 0 to mean no cursor. GetQueryOn and EndQueryOn index the
// slots with query - 1 unchecked, so their exported callers must pass this test first.
bool ValidQuery(QueryId query) { return query >= 1 && query <= kMaxQueriesPerHandle; }

// Copying bytes lets `address` point at a field that is not aligned for T. T sets how much is
// written: Store<int16_t> changes 2 bytes and leaves its neighbours alone.
template <typename T>
void Store(void* address, T value) {
  std::memcpy(address, &value, sizeof value);
}

int FailFetch(ConnectionRecord* rec, const char16_t* why) {
  SetError(rec, kDbErrGeneric, why);
  return 0;
}

// The lowest free cursor slot (0-based), or -1 with the error set.
int FreeSlot(ConnectionRecord* rec) {
  // Finding a slot does not reserve it: a slot counts as free while its statement is null, so the
  // caller takes it by storing one there.
  for (int i = 0; i < kMaxQueriesPerHandle; ++i) {
    if (!rec->statements[i]) return i;
  }
  SetError(rec, kDbErrGeneric, u"All 10 cursors of this connection are in use.");
  return -1;
}

// Opens a cursor in the lowest free slot; *query receives its number.
int StartQueryOn(ConnectionRecord* rec, QueryId* query, ColumnBinding* bindings, std::u16string_view sql) {
  *query = 0;
  const int slot = FreeSlot(rec);
  if (slot < 0) return 0;
  if (!rec->isOpen || !rec->connection) return FailNotOpen(rec);
  if (rec->mode == 0) {
    const SqliteApi* api = Sqlite();
    if (!api || !api->prepare_v2) {
      SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
      return 0;
    }
    auto* db = static_cast<sqlite3*>(rec->connection);
    const std::string& utf8 = StatementUtf8(sql);
    sqlite3_stmt* stmt = nullptr;
    // The length counts the terminator, so SQLite need not copy the text to end it. A text with
    // nothing but blanks or comments prepares without an error and yields no statement; that is a
    // failure here, since a null in the slot would read as free.
    if (api->prepare_v2(db, utf8.c_str(), static_cast<int>(utf8.size() + 1), &stmt, nullptr) != kSqliteOk || !stmt) {
      SetSqliteError(rec, db);
      if (stmt && api->finalize) api->finalize(stmt);
      return 0;
    }
    // Nothing has run yet on SQLite: the first fetch takes the first step, so errors of execution
    // show up there. An ODBC statement is executed below, before its cursor number is handed out.
    rec->statements[slot] = stmt;
    // The flag may still be set from the slot's previous cursor; left so, the new one would report
    // its end at the first fetch.
    rec->queryDone[slot] = false;
    *query = slot + 1;
    return 1;
  }
  SQLHSTMT stmt = SQL_NULL_HSTMT;
  if (!SQL_SUCCEEDED(Odbc().SQLAllocHandle(SQL_HANDLE_STMT, rec->connection, &stmt))) {
    SetOdbcError(rec, SQL_HANDLE_DBC, rec->connection);
    return 0;
  }
  // SQLExecDirectW takes a pointer to writable text, hence the copy of the view. Its length is
  // given in characters, not bytes.
  std::u16string text(sql);
  if (!SQL_SUCCEEDED(Odbc().SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()),
                                           static_cast<SQLINTEGER>(text.size())))) {
    // The diagnostics belong to the statement handle, so they are read before it is freed.
    SetOdbcError(rec, SQL_HANDLE_STMT, stmt);
    Odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return 0;
  }
  SQLUSMALLINT column = 0;
  // Only fixed-length columns are bound, and they are numbered as if they stood before all
  // variable-length ones. For a list of fixed A, variable B, fixed C, A is bound as column 1 and C
  // as 2, and FetchOdbc reads B as 3. The select list must have that order.
  for (ColumnBinding* b = bindings; b && b->ordinal != 0; ++b) {
    if (b->variableLength) continue;
    ++column;
    // SQLBindCol wants the buffer size in bytes, while a wide column's length is in characters: 20
    // becomes 40. The driver keeps the addresses of the value and of fetchedLength and writes to
    // them at every SQLFetch, so the bindings and the record must stay in place while the cursor
    // is open.
    const SQLLEN bytes = b->cType == kCTypeWChar ? b->length * 2 : b->length;
    if (!SQL_SUCCEEDED(
            Odbc().SQLBindCol(stmt, column, b->cType, b->value, bytes, reinterpret_cast<SQLLEN*>(&b->fetchedLength)))) {
      SetOdbcError(rec, SQL_HANDLE_STMT, stmt);
      OdbcDropStatement(stmt);
      return 0;
    }
  }
  rec->statements[slot] = stmt;
  *query = slot + 1;
  return 1;
}

// Opens a cursor in the lowest free slot over the shape of the statement last built,
// with its values bound.
int StartPreparedQuery(ConnectionRecord* rec, QueryId* query) {
  *query = 0;
  const int slot = FreeSlot(rec);
  if (slot < 0) return 0;
  bool unavailable = false;
  sqlite3_stmt* stmt = CachedStatement(rec, *rec->params, &unavailable);
  if (!stmt) {
    // An error already set for the connection is kept; the general message only fills in when
    // there is none.
    if (rec->lastError == 0) SetError(rec, kDbErrGeneric, u"The statement is empty.");
    return 0;
  }
  rec->statements[slot] = stmt;
  rec->queryDone[slot] = false;
  *query = slot + 1;
  return 1;
}

// Size in bytes of a fixed-length field, used to blank it for a NULL. Numbers have the size of
// their type whatever `length` says; a wide field of length 20 takes 40 bytes.
int FieldBytes(int16_t cType, intptr_t length) {
  switch (cType) {
    case kCTypeLong: return 4;
    case kCTypeShort: return 2;
    case kCTypeDouble:
    case kCTypeBigInt: return 8;
    case kCTypeWChar: return static_cast<int>(length * 2);
    default: return static_cast<int>(length);
  }
}

// Grows a variable-length buffer so that it holds `needed` units plus headroom.
bool EnsureCapacity(ColumnBinding& b, int64_t needed, size_t unitSize) {
  auto** buffer = static_cast<void**>(b.value);
  // Equality grows the buffer too, which keeps one unit for a terminator: with a capacity of 5000,
  // 4999 units fit as they are, and 5000 bring a new buffer of 9096.
  if (needed > 0 && needed >= *b.capacity) {
    const int64_t capacity = needed + 4096;
    // The new buffer is allocated before the old one is freed, so a failure leaves the caller's
    // buffer and capacity as they were. The old content is not carried over, and pointers to the
    // old buffer are dead after a growth.
    void* grown = fnTWACMisc_Alloc(static_cast<size_t>(capacity) * unitSize);
    if (!grown) return false;
    fnTWACMisc_Free(*buffer);
    *buffer = grown;
    *b.capacity = static_cast<int32_t>(capacity);
  }
  return true;
}

// Blanks the whole capacity, not just the last value's length, and keeps the buffer for later
// rows. A buffer not allocated yet stays null.
void ClearVariable(ColumnBinding& b, size_t unitSize) {
  void* buffer = *static_cast<void**>(b.value);
  if (buffer && *b.capacity > 0) std::memset(buffer, 0, static_cast<size_t>(*b.capacity) * unitSize);
}

// The length goes to the binding and, where the caller gave one, to its 32-bit indicator. Text is
// counted in characters without the terminator. A NULL is recorded as 0, so it cannot be told from
// an empty value.
void SetIndicator(ColumnBinding& b, int64_t length) {
  b.fetchedLength = length;
  if (b.indicator) *b.indicator = static_cast<int32_t>(length);
}

// Stores column `i` (from 0) of the current row. SQLite converts to the type asked for, so a NULL
// number arrives as 0; the number cases leave the indicator alone. Text and binary go on below the
// switch.
int ReadSqliteColumn(ConnectionRecord* rec, const SqliteApi& api, sqlite3_stmt* stmt, int i, ColumnBinding& b) {
  switch (b.cType) {
    case kCTypeLong: Store<int32_t>(b.value, api.column_int(stmt, i)); return 1;
    case kCTypeShort: Store<int16_t>(b.value, static_cast<int16_t>(api.column_int(stmt, i))); return 1;
    case kCTypeDouble: Store<double>(b.value, api.column_double(stmt, i)); return 1;
    case kCTypeBigInt: Store<int64_t>(b.value, api.column_int64(stmt, i)); return 1;
    case kCTypeWChar:
    case kCTypeBinary: break;
    default: return 0;
  }
  // The text is asked for before its size: column_text may convert the value, and column_bytes
  // then gives the size of the converted form.
  const unsigned char* text = api.column_text(stmt, i);
  const int bytes = text ? api.column_bytes(stmt, i) : 0;
  const bool wide = b.cType == kCTypeWChar;
  if (!b.variableLength) {
    if (b.length <= 0) return 1;
    const size_t capacity = static_cast<size_t>(b.length);
    if (wide) {
      auto* field = static_cast<char16_t*>(b.value);
      // The field keeps its terminator: at most capacity - 1 characters.
      const size_t n = text ? utf16::DecodeUtf8(text, static_cast<size_t>(bytes), field, capacity - 1) : 0;
      // The rest of the field is zeroed so that nothing of a longer previous value stays behind: 5
      // characters in a field of 20 are followed by 15 zeros.
      std::memset(field + n, 0, (capacity - n) * sizeof(char16_t));
      SetIndicator(b, static_cast<int64_t>(n));
    } else {
      // A binary field has no terminator and may be filled to its last byte; a longer value is
      // cut. For a NULL n is 0, and the copy from a null pointer is skipped.
      const size_t n = std::min(static_cast<size_t>(bytes), capacity);
      if (n) std::memcpy(b.value, text, n);
      std::memset(static_cast<char*>(b.value) + n, 0, capacity - n);
      SetIndicator(b, static_cast<int64_t>(n));
    }
    return 1;
  }
  if (!b.capacity) return 0;
  const size_t unit = wide ? sizeof(char16_t) : 1;
  if (!text || bytes == 0) {
    ClearVariable(b, unit);
    SetIndicator(b, 0);
    return 1;
  }
  // The UTF-8 byte count serves as the upper bound for the characters: a sequence of 2 bytes
  // becomes one UTF-16 unit, one of 4 bytes becomes two. The capacity is then above `bytes`, which
  // leaves room for the terminator.
  if (!EnsureCapacity(b, bytes, unit)) return FailFetch(rec, u"Out of memory reading a value.");
  void* buffer = *static_cast<void**>(b.value);
  const size_t capacity = static_cast<size_t>(*b.capacity);
  if (wide) {
    auto* out = static_cast<char16_t*>(buffer);
    const size_t n = utf16::DecodeUtf8(text, static_cast<size_t>(bytes), out, capacity - 1);
    out[n] = 0;
    SetIndicator(b, static_cast<int64_t>(n));
  } else {
    // The extra byte is the terminator SQLite puts behind column_text; the indicator below leaves
    // it out.
    const size_t n = std::min(static_cast<size_t>(bytes) + 1, capacity);
    std::memcpy(buffer, text, n);
    SetIndicator(b, bytes);
  }
  return 1;
}

// Steps the SQLite cursor in `slot` to its next row: 1 with *gotRow set to 1 when a row
// came, 1 with *gotRow untouched at the end, 0 after a failure (the handle's error says
// why). A cursor at its end stays there: stepping it again would start the statement over.
int StepSqliteCursor(ConnectionRecord* rec, const SqliteApi& api, int slot, int* gotRow) {
  if (rec->queryDone[slot]) return 1;
  if (rec->rowLimited && rec->rowsLeft <= 0) {
    SetError(rec, kDbErrReadLimit, u"The read was stopped: it returned more rows than its limit.");
    return 0;
  }
  const int rc = api.step(static_cast<sqlite3_stmt*>(rec->statements[slot]));
  if (rc == kSqliteDone || rc == kSqliteOk) {
    rec->queryDone[slot] = true;
    return 1;
  }
  if (rc != kSqliteRow) {
    SetSqliteError(rec, static_cast<sqlite3*>(rec->connection));
    return 0;
  }
  *gotRow = 1;
  // The allowance belongs to the connection, so rows of all its SQLite cursors draw on the same
  // count.
  if (rec->rowLimited) --rec->rowsLeft;
  return 1;
}

int FetchSqlite(ConnectionRecord* rec, int slot, ColumnBinding* bindings, int* gotRow) {
  const SqliteApi* api = Sqlite();
  if (!api || !api->step || !api->column_int || !api->column_int64 || !api->column_double || !api->column_text ||
      !api->column_bytes) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  // *gotRow must be 0 on entry, as the step leaves it alone at the end of the rows. When a column
  // fails after the step, it is already 1 and the record partly filled, so callers must test the
  // result first.
  if (!StepSqliteCursor(rec, *api, slot, gotRow)) return 0;
  if (!*gotRow) return 1;
  auto* stmt = static_cast<sqlite3_stmt*>(rec->statements[slot]);
  int i = 0;
  // SQLite columns are read in list order, fixed and variable-length alike, unlike the ODBC
  // numbering.
  for (ColumnBinding* b = bindings; b && b->ordinal != 0; ++b, ++i) {
    if (!ReadSqliteColumn(rec, *api, stmt, i, *b)) return 0;
  }
  return 1;
}

int ReadOdbcVariable(ConnectionRecord* rec, SQLHSTMT stmt, SQLUSMALLINT column, ColumnBinding& b) {
  const bool wide = b.cType == kCTypeWChar;
  const size_t unit = wide ? sizeof(char16_t) : 1;
  char probe[2] = {};
  SQLLEN length = 0;
  // A first call with no room only asks for the length in bytes. SQL_SUCCESS_WITH_INFO is a normal
  // answer here, as the value counts as truncated.
  SQLRETURN rc = Odbc().SQLGetData(stmt, column, b.cType, probe, 0, &length);
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO && rc != SQL_NO_DATA) {
    SetOdbcError(rec, SQL_HANDLE_STMT, stmt);
    return 0;
  }
  if (rc == SQL_NO_DATA || length == SQL_NULL_DATA || length == 0) {
    ClearVariable(b, unit);
    SetIndicator(b, 0);
    return 1;
  }
  // ODBC reports bytes, the capacity of a wide buffer counts characters: 10 bytes are 5 units.
  const int64_t units = wide && length > 0 ? length / 2 : length;
  if (units > 0 && units >= *b.capacity && !EnsureCapacity(b, units, unit))
    return FailFetch(rec, u"Out of memory reading a value.");
  void* buffer = *static_cast<void**>(b.value);
  rc = Odbc().SQLGetData(stmt, column, b.cType, buffer, static_cast<SQLLEN>(*b.capacity) * static_cast<SQLLEN>(unit),
                         &length);
  // With the buffer sized beforehand, SQL_SUCCESS_WITH_INFO would mean a value cut short, so here
  // only plain success is accepted.
  if (rc != SQL_SUCCESS) {
    SetOdbcError(rec, SQL_HANDLE_STMT, stmt);
    return 0;
  }
  SetIndicator(b, wide && length > 0 ? length / 2 : length);
  return 1;
}

int FetchOdbc(ConnectionRecord* rec, SQLHSTMT stmt, ColumnBinding* bindings, int* gotRow) {
  const SQLRETURN rc = Odbc().SQLFetch(stmt);
  if (rc == SQL_NO_DATA) return 1;
  if (!SQL_SUCCEEDED(rc)) {
    SetOdbcError(rec, SQL_HANDLE_STMT, stmt);
    return 0;
  }
  *gotRow = 1;
  SQLUSMALLINT column = 0;
  for (ColumnBinding* b = bindings; b && b->ordinal != 0; ++b) {
    if (b->variableLength) continue;
    ++column;
    // The driver wrote fetchedLength during SQLFetch, in bytes or as the NULL mark; SetIndicator
    // replaces it with the length in the column's own units.
    if (b->fetchedLength == SQL_NULL_DATA) {
      // A NULL leaves the bound buffer untouched; give it the empty value instead of the
      // previous row's.
      std::memset(b->value, 0, static_cast<size_t>(FieldBytes(b->cType, b->length)));
      SetIndicator(*b, 0);
    } else {
      SetIndicator(*b, b->cType == kCTypeWChar ? b->fetchedLength / 2 : b->fetchedLength);
    }
  }
  // Variable-length columns come after the bound ones and in rising order, because many drivers
  // allow SQLGetData only that way. `column` goes on from the last fixed column.
  for (ColumnBinding* b = bindings; b && b->ordinal != 0; ++b) {
    if (!b->variableLength) continue;
    if (b->cType != kCTypeWChar && b->cType != kCTypeBinary) return 0;
    if (!ReadOdbcVariable(rec, stmt, ++column, *b)) return 0;
  }
  return 1;
}

int GetQueryOn(ConnectionRecord* rec, QueryId query, ColumnBinding* bindings, int* gotRow) {
  void* stmt = rec->statements[query - 1];
  if (!stmt) {
    SetError(rec, kDbErrGeneric, u"The cursor is not open.");
    return 0;
  }
  if (rec->mode == 0) return FetchSqlite(rec, query - 1, bindings, gotRow);
  return FetchOdbc(rec, stmt, bindings, gotRow);
}

int EndQueryOn(ConnectionRecord* rec, QueryId query) {
  void* stmt = rec->statements[query - 1];
  if (!stmt) return 0;
  if (rec->mode == 0) {
    const SqliteApi* api = Sqlite();
    if (!api || !api->finalize) return 0;
    // The slot is emptied before the release, so it is free again even when the release reports an
    // error. An ODBC slot is emptied only after both of its calls succeeded.
    rec->statements[query - 1] = nullptr;
    if (ReleaseCachedStatement(rec, static_cast<sqlite3_stmt*>(stmt)) != kSqliteOk) {
      SetSqliteError(rec, static_cast<sqlite3*>(rec->connection));
      return 0;
    }
    return 1;
  }
  if (!SQL_SUCCEEDED(Odbc().SQLFreeStmt(stmt, SQL_UNBIND)) ||
      !SQL_SUCCEEDED(Odbc().SQLFreeHandle(SQL_HANDLE_STMT, stmt))) {
    SetOdbcError(rec, SQL_HANDLE_STMT, stmt);
    return 0;
  }
  rec->statements[query - 1] = nullptr;
  return 1;
}

}  // namespace
}  // namespace dblib

using namespace dblib;

// Builds the statement for one table operation and runs it, through the prepared statements where
// the connection allows it, else as text. A cursor is only opened, a single row is read at once
// into the bound fields, and a write is executed. A single-row read that finds no row still
// returns 1.
int fnODBCProcessRecord(DbHandle handle, const char16_t* tablePrefix, int tableId, int op, TableDescriptor* tables,
                        ColumnBinding* bindings, const WhereCondition* conditions, int orderBy1, int orderBy2,
                        int orderBy3, void* record, QueryId* query) {
  // Cleared before any check, so a caller never sees an old cursor number after a failure.
  if (query && (op == kOpSelectCursor || op == kOpSelectDistinctCursor)) *query = 0;
  auto* table = const_cast<TableDescriptor*>(FindTable(tables, tableId));
  if (!table) return 0;
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  if (op < kOpSelect || op > kOpDropColumn) {
    SetError(rec, kDbErrGeneric, u"Unknown record operation.");
    return 0;
  }
  // A single-row read without a column list reads every column.
  std::vector<ColumnBinding> allColumns;
  const bool singleRow = op == kOpSelect || op == kOpCount || op == kOpMax || op == kOpCountDistinct;
  if (!bindings && op == kOpSelect) {
    // The extra entry leaves room for the end mark, the ordinal 0 at which the column loops stop.
    // The list lives only for this call, which is enough for a single row; a cursor needs one that
    // outlives it and must bring its own.
    allColumns.resize(kDescriptorColumnSlots + 1);
    bindings = allColumns.data();
  }
  const bool cursor = op == kOpSelectCursor || op == kOpSelectDistinctCursor;
  const bool prepared = CanRunPrepared(rec);
  BuildStatement(rec, tablePrefix, *table, op, bindings, conditions, orderBy1, orderBy2, orderBy3, record,
                 prepared);
  if (!rec->isOpen) return FailNotOpen(rec);
  if (prepared && singleRow) {
    // The statement prepared for the same shape before, with this call's values.
    bool unavailable = false;
    sqlite3_stmt* stmt = CachedStatement(rec, *rec->params, &unavailable);
    if (stmt) {
      int slot = FreeSlot(rec);
      if (slot < 0) {
        ReleaseCachedStatement(rec, stmt);
        return 0;
      }
      // GetQueryOn finds its statement through a slot, so this one borrows a slot for a single
      // fetch and gives it back below.
      rec->statements[slot] = stmt;
      rec->queryDone[slot] = false;
      int gotRow = 0;
      const int result = GetQueryOn(rec, slot + 1, bindings, &gotRow);
      rec->statements[slot] = nullptr;
      ReleaseCachedStatement(rec, stmt);
      return result;
    }
    // A null statement with `unavailable` unset is a final failure; with it set, the operation
    // goes on as text.
    if (!unavailable) return 0;
  }
  if (cursor) {
    if (!query) {
      SetError(rec, kDbErrGeneric, u"No place for the cursor number was given.");
      return 0;
    }
    if (!bindings) {
      SetError(rec, kDbErrGeneric, u"A cursor needs a column list.");
      return 0;
    }
    if (prepared) return StartPreparedQuery(rec, query);
  }
  if (singleRow || cursor || !prepared) {
    // The statement runs as its text.
    if (!MakeSqlText(rec)) {
      // A statement cut short must never run.
      SetError(rec, kDbErrGeneric, u"Out of memory building the statement; it was not run.");
      return 0;
    }
    const std::u16string_view sql = SqlText(rec);
    if (cursor) return StartQueryOn(rec, query, bindings, sql);
    if (singleRow) {
      QueryId q = 0;
      if (!StartQueryOn(rec, &q, bindings, sql)) return 0;
      int gotRow = 0;
      const int result = GetQueryOn(rec, q, bindings, &gotRow);
      // EndQueryOn can set an error of its own; the code left by the fetch is the one the caller
      // must see.
      const int32_t error = rec->lastError;
      EndQueryOn(rec, q);
      rec->lastError = error;
      return result;
    }
  }
  // A negative result means the write still has to run as text. 0 is a failure and is not tried
  // again.
  int result = prepared ? RunCachedWrite(rec, *rec->params) : -1;
  if (result < 0) {
    if (!MakeSqlText(rec)) {
      SetError(rec, kDbErrGeneric, u"Out of memory building the statement; it was not run.");
      return 0;
    }
    result = ExecuteStatement(rec, SqlText(rec), false);
  }
  // Only a successful change of rows marks the descriptor; the other operations leave the mark as
  // it is.
  if (result && (op == kOpUpdate || op == kOpInsert || op == kOpDelete)) table->written = 1;
  return result;
}

int fnODBCStartQuery(DbHandle handle, QueryId* query, ColumnBinding* bindings, const char16_t* statement) {
  if (!query) return 0;
  *query = 0;
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec) return 0;
  // The statement given, or else the one last built on the handle.
  if (!statement && !MakeSqlText(rec)) {
    SetError(rec, kDbErrGeneric, u"Out of memory building the statement; it was not run.");
    return 0;
  }
  const std::u16string_view sql = statement ? std::u16string_view(statement) : SqlText(rec);
  // `bindings` matters here only for ODBC, which binds the columns now; a SQLite cursor takes its
  // list at each fetch.
  return StartQueryOn(rec, query, bindings, sql);
}

// On ODBC, pass the list the cursor was started with, since the driver fills the fields and
// lengths bound then.
int fnODBCGetQuery(DbHandle handle, QueryId query, ColumnBinding* bindings, int* gotRow) {
  if (gotRow) *gotRow = 0;
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec || !ValidQuery(query) || !gotRow) return 0;
  return GetQueryOn(rec, query, bindings, gotRow);
}

// A view of the cursor's current row that owns nothing; it lives on the stack of
// fnODBCGetQueryColumns.
struct QueryRow {
  const SqliteApi* api;
  sqlite3_stmt* stmt;
  int columns;
};

int64_t fnODBCRowNumber(const QueryRow* row, int column) {
  if (!row || column < 0 || column >= row->columns) return 0;
  return row->api->column_int64(row->stmt, column);
}

// The bytes belong to SQLite and last until the cursor moves on or the column is converted again,
// so the reader copies what it wants to keep.
QueryColumn fnODBCRowText(const QueryRow* row, int column) {
  if (!row || column < 0 || column >= row->columns) return {nullptr, 0};
  const unsigned char* text = row->api->column_text(row->stmt, column);
  return {text, text ? row->api->column_bytes(row->stmt, column) : 0};
}

// Shares the stepping with fnODBCGetQuery, so the end mark and the row limit hold for both.
// `columns` is the bound the row functions check against and must not exceed the statement's own
// column count.
int fnODBCGetQueryColumns(DbHandle handle, QueryId query, int columns, ODBCRowReader reader, void* context,
                          int* gotRow) {
  if (gotRow) *gotRow = 0;
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec || !ValidQuery(query) || !gotRow || !reader) return 0;
  if (rec->mode != 0) return -1;
  if (columns < 0) return FailFetch(rec, u"The columns to read are not valid.");
  const int slot = query - 1;
  auto* stmt = static_cast<sqlite3_stmt*>(rec->statements[slot]);
  if (!stmt) return FailFetch(rec, u"The cursor is not open.");
  const SqliteApi* api = Sqlite();
  if (!api || !api->step || !api->column_int64 || !api->column_text || !api->column_bytes) {
    SetError(rec, kDbErrSqliteMissing, kSqliteFunctionsMissing);
    return 0;
  }
  if (!StepSqliteCursor(rec, *api, slot, gotRow)) return 0;
  if (!*gotRow) return 1;
  const QueryRow row{api, stmt, columns};
  reader(context, &row);
  return 1;
}

// Ending a cursor that is not open returns 0 and sets no error.
int fnODBCEndQuery(DbHandle handle, QueryId query) {
  ConnectionRecord* rec = FindConnection(handle);
  if (!rec || !ValidQuery(query)) return 0;
  return EndQueryOn(rec, query);
}
