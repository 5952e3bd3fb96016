// Reading a cursor's rows as the database holds them, for a reader that keeps the values
// in a form of its own (a long list's texts): each column the reader asks for is handed
// over once, a number as it is and a text as its UTF-8 bytes, instead of first being
// decoded into the fixed UTF-16 fields of a record and then copied out of them again.
// The reader asks only for the columns it needs, so a row that its first test leaves out
// costs the reads of that test's columns only.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

// A text column of a fetched row: UTF-8, not terminated; `text` null for NULL.
struct QueryColumn {
  const unsigned char* text;
  int32_t bytes;
};

// A fetched row; valid during the reader's call only.
struct QueryRow;

// Hands one row to its reader.
typedef void (*ODBCRowReader)(void* context, const QueryRow* row);

// Column `column` (from 0, in the order of the cursor's column list) of the row, read as
// a number as fnODBCGetQuery reads an integer column; 0 for a column outside the row.
TWACODBC_API int64_t fnODBCRowNumber(const QueryRow* row, int column);
// The same column read as text; a null text for a column outside the row.
TWACODBC_API QueryColumn fnODBCRowText(const QueryRow* row, int column);

// Fetches the next row of cursor `query` of a SQLite handle, whose column list has
// `columns` columns, and hands it to `reader`. *gotRow is 0 after the last row. 1 on
// success, 0 on failure (the handle's error says why), -1 on an ODBC handle, whose rows
// are read into records with fnODBCGetQuery.
TWACODBC_API int fnODBCGetQueryColumns(DbHandle handle, QueryId query, int columns, ODBCRowReader reader,
                                       void* context, int* gotRow);
