/*
 * Runs a cursor that hands rows to a reader callback, and turns a column's UTF-8 into the text a
 * fixed-size record field would hold.
 */
#include "db/rows/ColumnReads.h"

#include <algorithm>

#include "Utf16.h"

int ForEachColumnRow(DbHandle database, TableDescriptor* list, int id, const WhereCondition* conditions,
                     ColumnBinding* bindings, void* record, ODBCRowReader reader, void* context) {
  // The list must end with a zero ordinal, or this count runs past it.
  int columns = 0;
  while (bindings[columns].ordinal != 0) ++columns;
  QueryId query = 0;
  if (!fnODBCProcessRecord(database, u"", id, kOpSelectCursor, list, bindings, conditions, 0, 0, 0, record, &query))
    return 0;
  int result = 1;
  for (;;) {
    int gotRow = 0;
    result = fnODBCGetQueryColumns(database, query, columns, reader, context, &gotRow);
    if (result != 1 || !gotRow) break;
  }
  // Reached after a failed fetch too, so a query that was opened is ended on each path.
  fnODBCEndQuery(database, query);
  return result;
}

QString ColumnFieldText(const QueryColumn& column, size_t capacity, ColumnBlanks blanks) {
  if (!column.text || column.bytes <= 0 || capacity < 2) return {};
  // UTF-8 never takes fewer bytes than the UTF-16 units it decodes to.
  QString text(qsizetype(std::min(size_t(column.bytes), capacity - 1)), Qt::Uninitialized);
  auto* units = reinterpret_cast<char16_t*>(text.data());
  size_t end = utf16::DecodeUtf8(column.text, size_t(column.bytes), units, size_t(text.size()));
  // The cut to capacity comes before the trimming: with capacity 4, " abcd" is first cut to " ab"
  // and then gives "ab", not "abc".
  end = size_t(std::find(units, units + end, u'\0') - units);
  size_t first = 0;
  if (blanks == ColumnBlanks::kTrimmed) {
    while (first < end && units[first] == u' ') ++first;
    while (end > first && units[end - 1] == u' ') --end;
  }
  if (first == 0) {
    text.truncate(qsizetype(end));
    return text;
  }
  return text.mid(qsizetype(first), qsizetype(end - first));
}
