// Reading a cursor's rows as the database holds them, for a reader that keeps the values
// in a form of its own (a long list's texts): each column is handed over once, a number
// as it is and a text as its UTF-8 bytes, instead of first being decoded into the fixed
// UTF-16 fields of a record and then copied out of them again.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

// One column of a fetched row: `number` for a column read as a number, `text` and
// `bytes` (UTF-8, not terminated; null for NULL) for one read as text.
struct QueryColumn {
  int64_t number;
  const unsigned char* text;
  int32_t bytes;
};

// Hands one row to its reader; the columns are valid during the call only.
typedef void (*ODBCRowReader)(void* context, const QueryColumn* columns, int count);

// At most this many columns are read per row.
inline constexpr int kMaxQueryColumns = 64;

// Fetches the next row of cursor `query` of a SQLite handle and hands its columns to
// `reader`: `kinds` has one letter per column of the cursor's column list, in its order,
// 'n' read as a number (as fnODBCGetQuery reads an integer column) or 't' as text.
// *gotRow is 0 after the last row. 1 on success, 0 on failure (the handle's error says
// why), -1 on an ODBC handle, whose rows are read into records with fnODBCGetQuery.
TWACODBC_API int fnODBCGetQueryColumns(DbHandle handle, QueryId query, const char* kinds, ODBCRowReader reader,
                                       void* context, int* gotRow);
