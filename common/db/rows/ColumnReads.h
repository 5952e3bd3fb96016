// Reading a cursor's rows column by column (fnODBCGetQueryColumns) for a list that keeps
// the values in a form of its own, and the texts of such columns made exactly as a
// record's fixed field would hold them, so that the list shows what the record path
// shows.
#pragma once

#include <QString>

#include <cstddef>

#include "TWACODBC.h"

#include "QueryColumns.h"

// Opens a cursor on `id` of `list` with the column list `bindings` and the `conditions`
// (`record`: a record of the row's shape, which another engine's cursor reads into), and
// hands each row to `reader`, which reads the columns it needs with fnODBCRowNumber and
// fnODBCRowText. 1 after the last row; 0 after a failed open or fetch (the rows handed on
// so far stay); -1 on another engine than SQLite, before any row: read the rows into
// records there.
int ForEachColumnRow(DbHandle database, TableDescriptor* list, int id, const WhereCondition* conditions,
                     ColumnBinding* bindings, void* record, ODBCRowReader reader, void* context);

enum class ColumnBlanks { kTrimmed, kKept };

// The column's UTF-8 decoded by the library's own rule into at most capacity - 1
// units, ended at a NUL, and (kTrimmed) with blanks (U+0020) taken off both ends.
QString ColumnFieldText(const QueryColumn& column, size_t capacity, ColumnBlanks blanks = ColumnBlanks::kTrimmed);
