// The database access library: rows of fixed-layout records read and written over
// SQLite (loaded at run time) or ODBC, with every SQL statement built from static table
// descriptors that the caller passes in.
//
// Calling order: fnODBCGetHandle (mode 0 = SQLite), fnODBCOpenDatabase (or
// fnODBCCreateDatabase for a new file, then open), any number of fnODBCProcessRecord /
// fnODBCGetQuery / fnODBCEndQuery, fnODBCGetLastError after a 0 result,
// fnODBCCloseDatabase, fnODBCReleaseHandle. Results are 1 for success and 0 for failure
// unless said otherwise. Texts are terminated UTF-16 (char16_t).
//
// One handle is used by one thread at a time; a thread that talks to a database opens a
// handle of its own.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(TWACODBC_BUILD)
#define TWACODBC_API extern "C" __attribute__((visibility("default")))
#else
#define TWACODBC_API extern "C"
#endif

// Names one connection of the library; 0 is never handed out.
typedef int32_t DbHandle;
// A cursor number 1 to 10 of a handle; 0 = none.
typedef int32_t QueryId;

enum : int32_t { kMaxQueriesPerHandle = 10, kDbMessageCapacity = 1024 };

// The engine of an open database; it selects the SQL dialect.
enum DatabaseType : int32_t {
  kDatabaseNone = 0,
  kDatabaseAccess = 1,
  kDatabaseDb2 = 2,
  kDatabaseFoxPro = 3,
  kDatabaseSqlite = 4,
  kDatabasePostgres = 5,
};

// The last-error code of a handle (fnODBCGetLastError).
enum DbErrorCode : int32_t {
  kDbErrNone = 0,
  kDbErrGeneric = 1,
  kDbErrTableExists = 2,
  kDbErrNoSuchTable = 3,
  kDbErrDuplicateKey = 4,
  kDbErrUnsupportedDriver = 5,
  kDbErrDuplicateColumn = 6,
  kDbErrDataSourceNotFound = 7,
  kDbErrSqliteMissing = 8,
  kDbErrConnectionLost = 9,
  kDbErrReferenceViolated = 10,
  kDbErrCannotConnect = 11,
  kDbErrNoData = 100,
};

// The operation of fnODBCProcessRecord.
enum RecordOp : int32_t {
  kOpSelect = 1,                // first matching row into the record
  kOpSelectCursor = 2,          // rows through a cursor
  kOpCount = 3,                 // COUNT of the first bound column into an int32
  kOpUpdate = 4,
  kOpInsert = 5,
  kOpDelete = 6,
  kOpAddColumn = 7,
  kOpMax = 8,                   // MAX of the first bound column into an int32
  kOpSelectDistinctCursor = 9,
  kOpCountDistinct = 10,        // COUNT (DISTINCT first bound column) into an int32
  kOpDropColumn = 11,
};

// fnODBCOpenDatabase flags (SQLite only).
enum : int32_t { kOpenJournalOff = 0x1, kOpenSynchronousOff = 0x2 };

// fnODBCTransaction actions.
enum : int32_t { kTransactionBegin = 0, kTransactionCommit = 1, kTransactionRollback = 2 };

// ---- Descriptors (the caller's static schema data) ----

// Column types (ColumnDescriptor::type).
enum ColumnType : int16_t {
  kColumnInt32 = 0,
  kColumnInt16 = 1,
  kColumnText = 2,
  kColumnLongText = 3,
  kColumnDouble = 4,       // written "%f"
  kColumnMemo = 5,         // long text
  kColumnInt64 = 6,        // read only
  kColumnTextBlank = 7,    // text; an empty value is written as one blank
  kColumnDouble7 = 8,      // written "%.7f"
  kColumnDouble8 = 9,      // written "%.8f"
  kColumnBinary = 10,
};

// Column role flags (ColumnDescriptor::roleFlags).
enum : int16_t { kRoleNone = 0, kRoleChangeMask = 2, kRolePrimaryKey = 4, kRoleIndexed = 8 };

// Descriptor kinds (TableDescriptor::kind).
enum : int32_t { kDescriptorJoin = 0, kDescriptorTable = 1 };

enum : int32_t { kDescriptorColumnSlots = 113, kDescriptorListEnd = -1 };

struct ColumnDescriptor {
  char16_t sourceTable[33];  // empty in tables; in a join the table the column comes from
  char16_t name[33];         // empty ends the column list
  int16_t ordinal;           // from 1, unique within the descriptor
  int16_t roleFlags;         // kRole*
  int16_t type;              // ColumnType
  uint32_t changeBit;        // the change-mask bit of the column (farm layer)
  int16_t variableLength;    // non-zero: the record holds a pointer to an allocated buffer
  uint32_t recordOffset;     // offsetof the member (or the buffer pointer) in the row record
  uint32_t size;             // fixed: width in bytes, or text capacity in characters with the
                             // terminator; variable-length: offset of the int32 capacity
  uint32_t indicatorOffset;  // offset of an int32 that receives the fetched length; 0 = none
};

// One table, old layout or join. A descriptor list ends with an entry whose id is -1.
struct TableDescriptor {
  int32_t id;
  int32_t kind;               // kDescriptorTable or kDescriptorJoin
  int32_t displayTextNumber;
  char16_t displayName[30];
  char16_t owner[5];          // qualifies names on DB2 and PostgreSQL
  char16_t sqlName[32];       // may hold several names, each ended by a zero, then an empty one
  uint32_t recordSize;
  uint32_t counterOptionKey;
  uint32_t keysHandedOut;     // run time
  uint32_t keyCounter;        // run time
  uint32_t written;           // run time: set to 1 by a successful update, insert or delete
  ColumnDescriptor columns[kDescriptorColumnSlots];  // the first empty name ends them
};

// A join is a table descriptor of kind kDescriptorJoin.
typedef TableDescriptor JoinDescriptor;

// ---- Column lists ----

// C types of a completed binding (ColumnBinding::cType).
enum : int16_t {
  kCTypeLong = 4,
  kCTypeShort = 5,
  kCTypeDouble = 8,
  kCTypeWChar = -8,
  kCTypeBinary = -2,
  kCTypeBigInt = -25,
};

// One entry of a column list; the list ends with an entry whose ordinal is 0. The caller
// sets the ordinals (or passes an all-zero list, meaning every column, with room for
// every column plus the end entry); the library completes the rest. The same completed
// list is passed to every fetch of a cursor, and the record it points into stays in place
// until the cursor is ended.
struct ColumnBinding {
  int16_t ordinal;
  int16_t variableLength;
  int16_t cType;
  void* value;               // record + record offset
  union {
    intptr_t length;         // fixed: the column size
    int32_t* capacity;       // variable-length: the record's capacity int32
  };
  int32_t* indicator;        // record + indicator offset, or null
  int64_t fetchedLength;     // the entry's own indicator, used when `indicator` is null
};

// Condition flags (WhereCondition::flags).
enum : uint16_t {
  kWhereEqual = 0x1,
  kWhereNotEqual = 0x2,
  kWhereGreaterEqual = 0x4,
  kWhereLessEqual = 0x8,
  kWhereGreater = 0x10,
  kWhereLess = 0x20,
  kWhereLike = 0x40,
  kWhereIsNull = 0x80,
  kWhereUpper = 0x400,       // compare through upper() on both sides
  kWhereJoin = 0x800,        // join condition; the value names the other column (kValueColumn)
  kWhereOuterJoin = 0x1000,
  kWhereOpenGroup = 0x2000,  // opens a parenthesised OR group before this condition
  kWhereCloseGroup = 0x4000, // closes the group after it
  kWhereTest = 0x8000,       // the column's stored text passes the caller's test (kValueTest)
};

// Value kinds (WhereCondition::valueKind).
enum : int16_t {
  kValueInt16 = 1,
  kValueUInt16 = 2,
  kValueInt32 = 3,
  kValueUInt32 = 4,
  kValueText = 5,
  kValueDouble = 6,
  kValueColumn = 7,          // the ordinal of another column of the same descriptor
  kValueTest = 8,            // a ColumnTest (kWhereTest)
};

// A caller's test of one column's stored value that a SQLite read runs on each row before
// fetching it, so that the rows it fails are not fetched at all: a whole number stored as
// one goes to `passesNumber`, any other value to `passesText` as its UTF-8 bytes (null
// text for NULL); a value whose function is null passes. It only narrows a read: another
// engine, or a statement run as its text, passes every row, so the caller still tests
// each row it fetches. The test must outlive the cursor and must not throw.
struct ColumnTest {
  int (*passesText)(void* context, const unsigned char* text, int bytes);
  int (*passesNumber)(void* context, int64_t value);
  void* context;
};

// One condition; the list ends with an entry whose ordinal is 0.
struct WhereCondition {
  int16_t ordinal;
  uint16_t flags;
  int16_t valueKind;
  union {
    int16_t int16;
    uint16_t uint16;
    int32_t int32;
    uint32_t uint32;
    const char16_t* text;
    double real;
    int16_t column;
    const ColumnTest* test;
  } value;
};

// ---- Exports ----

// Closes the database of the handle; the handle stays and can be opened again.
// `sourceFile` and `line` name the caller for its own records and are not read.
TWACODBC_API int fnODBCCloseDatabase(DbHandle handle, const char16_t* sourceFile, int line);
// Creates a new database file with every table of `tables` and leaves it closed.
TWACODBC_API int fnODBCCreateDatabase(DbHandle handle, int databaseType, const TableDescriptor* tables,
                                      const char16_t* path);
// Creates one table (and its indexes) of the open database; 1 also when the id is not listed.
TWACODBC_API int fnODBCCreateTable(DbHandle handle, const TableDescriptor* tables, int tableId);
// Drops a table and makes it again, empty.
TWACODBC_API int fnODBCEmptyTable(DbHandle handle, int databaseType, const TableDescriptor* table);
TWACODBC_API int fnODBCEndQuery(DbHandle handle, QueryId query);
// Creates a handle: mode 0 SQLite, any other value ODBC. On a 0 result a handle that was
// handed out in *out must still be released.
TWACODBC_API int fnODBCGetHandle(DbHandle* out, int mode);
// The handle's last DbErrorCode (-1 for an unknown handle); its message goes into
// `buffer` (cut to capacity - 1 characters) and *sqlOut receives the last statement text
// built on the handle (valid until the next statement).
TWACODBC_API int fnODBCGetLastError(DbHandle handle, char16_t* buffer, int capacity, const char16_t** sqlOut);
// Fetches the next row of a cursor into the record; *gotRow is 0 after the last row.
TWACODBC_API int fnODBCGetQuery(DbHandle handle, QueryId query, ColumnBinding* bindings, int* gotRow);
TWACODBC_API int fnODBCOpenDatabase(DbHandle handle, int databaseType, const char16_t* path, int openFlags,
                                    const char16_t* sourceFile, int line);
TWACODBC_API int fnODBCOpenDatabaseByDSN(DbHandle handle, const char16_t* dataSource, const char16_t* user,
                                         const char16_t* password);
// Builds and runs one statement of `op` over table (or join) `tableId` of `tables`.
// `record` is the row record (for Count, Max and CountDistinct an int32); `query`
// receives the cursor of kOpSelectCursor / kOpSelectDistinctCursor.
TWACODBC_API int fnODBCProcessRecord(DbHandle handle, const char16_t* tablePrefix, int tableId, int op,
                                     TableDescriptor* tables, ColumnBinding* bindings,
                                     const WhereCondition* conditions, int orderBy1, int orderBy2, int orderBy3,
                                     void* record, QueryId* query);
// Always 1. Callers end their cursors and close the database first.
TWACODBC_API int fnODBCReleaseHandle(DbHandle handle);
// Tests that the ODBC driver manager can be set up.
TWACODBC_API int fnODBCSetup(void);
// Opens a cursor over the statement last built on the handle (SQLite) or over
// `statement` (ODBC).
TWACODBC_API int fnODBCStartQuery(DbHandle handle, QueryId* query, ColumnBinding* bindings,
                                  const char16_t* statement);
// Begins (kTransactionBegin), commits or rolls back a transaction on the open database.
TWACODBC_API int fnODBCTransaction(DbHandle handle, int action);

// Progress of a snapshot: pages copied and pages in all; a 0 answer stops the copy.
typedef int (*ODBCSnapshotProgress)(void* context, int pagesDone, int pagesTotal);
// Writes a consistent copy of the open SQLite database into a new file at
// `destinationPath` (an existing file there is replaced), page by page through the
// engine, so writers on other connections neither disturb nor are disturbed by it.
// `progress` may be null. 0 on failure or when stopped; the caller deletes the file then.
TWACODBC_API int fnODBCSnapshotDatabase(DbHandle handle, const char16_t* destinationPath,
                                        ODBCSnapshotProgress progress, void* context);
// Checks the open SQLite database file page by page (the engine's integrity check):
// 1 when it is sound, 0 with the first fault as the handle's error message.
TWACODBC_API int fnODBCCheckDatabase(DbHandle handle);
