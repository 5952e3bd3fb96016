// Placeholder exports until the library's modules land: every call fails.
#include "TWACODBC.h"

// The parameters stay unnamed in this stub and the others that read none of them, so the
// signatures still match the header without unused-parameter warnings.
int fnODBCCloseDatabase(DbHandle, const char16_t*, int) { return 0; }
int fnODBCCreateDatabase(DbHandle, int, const TableDescriptor*, const char16_t*) { return 0; }
int fnODBCCreateTable(DbHandle, const TableDescriptor*, int) { return 0; }
int fnODBCEmptyTable(DbHandle, int, const TableDescriptor*) { return 0; }
int fnODBCEndQuery(DbHandle, QueryId) { return 0; }
// Stores 0, the number the header reserves as never handed out, so a caller that ignores the
// result holds no leftover value.
int fnODBCGetHandle(DbHandle* out, int) {
  if (out) *out = 0;
  return 0;
}
// Answers -1, the header's code for an unknown handle, which fits because fnODBCGetHandle here
// hands none out. A buffer with room becomes an empty text.
int fnODBCGetLastError(DbHandle, char16_t* buffer, int capacity, const char16_t** sqlOut) {
  if (buffer && capacity > 0) buffer[0] = 0;
  if (sqlOut) *sqlOut = nullptr;
  return -1;
}
// Clears *gotRow as well, so a fetch loop that tests only the flag ends at once.
int fnODBCGetQuery(DbHandle, QueryId, ColumnBinding*, int* gotRow) {
  if (gotRow) *gotRow = 0;
  return 0;
}
int fnODBCOpenDatabase(DbHandle, int, const char16_t*, int, const char16_t*, int) { return 0; }
int fnODBCOpenDatabaseByDSN(DbHandle, const char16_t*, const char16_t*, const char16_t*) { return 0; }
int fnODBCProcessRecord(DbHandle, const char16_t*, int, int, TableDescriptor*, ColumnBinding*,
                        const WhereCondition*, int, int, int, void*, QueryId*) {
  return 0;
}
// Returns 1 even here, as the header promises for every release.
int fnODBCReleaseHandle(DbHandle) { return 1; }
int fnODBCSetup(void) { return 0; }
int fnODBCStartQuery(DbHandle, QueryId* query, ColumnBinding*, const char16_t*) {
  if (query) *query = 0;
  return 0;
}
int fnODBCTransaction(DbHandle, int) { return 0; }
