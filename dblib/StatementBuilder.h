// Builds SQL statements from table descriptors, column lists and condition lists into
// the handle's statement buffer, in the dialect of the handle's database type.
#pragma once

#include "Connection.h"

#include <string>
#include <string_view>

namespace dblib {

// The statement buffer of a handle.
void ClearSql(ConnectionRecord* rec);
// Appends text (with `doubleQuotes` every single quote written twice). Returns false when
// the buffer could not grow; the statement is then marked as cut and must not run.
bool AppendSql(ConnectionRecord* rec, std::u16string_view text, bool doubleQuotes = false);
inline std::u16string_view SqlText(const ConnectionRecord* rec) {
  return rec->sqlBuffer ? std::u16string_view(rec->sqlBuffer, static_cast<size_t>(rec->sqlLength))
                        : std::u16string_view();
}

// The descriptor with `id` in a list ended by id -1, or null.
const TableDescriptor* FindTable(const TableDescriptor* list, int id);
// The column of `table` with `ordinal`, or null.
const ColumnDescriptor* FindColumn(const TableDescriptor& table, int ordinal);

// The C type a fetch uses for a column type.
int16_t CTypeOf(int columnType);

// The word after a column's name in CREATE TABLE and ADD COLUMN (with its leading blank),
// empty for types that have none.
std::u16string ColumnTypeWord(const ColumnDescriptor& column, int databaseType);

// Builds the statement of `op` into the handle's buffer and completes `bindings`.
// Returns false when the statement could not be built whole (the buffer could not grow).
bool BuildStatement(ConnectionRecord* rec, const char16_t* tablePrefix, const TableDescriptor& table, int op,
                    ColumnBinding* bindings, const WhereCondition* conditions, int orderBy1, int orderBy2,
                    int orderBy3, void* record);

}  // namespace dblib
