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
// Makes the text of the statement last built (its literals in place of the '?') into the
// buffer, once; false when the buffer could not hold it whole (it must not run then).
bool MakeSqlText(ConnectionRecord* rec);
// The buffer's text: call MakeSqlText first for a statement built by BuildStatement.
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

// Builds the statement of `op` into the handle's parameters (its shape and values) and
// completes `bindings`; its text is made only when MakeSqlText asks for it. With
// `lookUpPrepared` the same shape prepared before on the connection is looked up (by
// its hash, then its text) and used with its statement.
void BuildStatement(ConnectionRecord* rec, const char16_t* tablePrefix, const TableDescriptor& table, int op,
                    ColumnBinding* bindings, const WhereCondition* conditions, int orderBy1, int orderBy2,
                    int orderBy3, void* record, bool lookUpPrepared);

}  // namespace dblib
