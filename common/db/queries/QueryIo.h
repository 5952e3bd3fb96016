// Building blocks of the query functions: conditions, counts and deletes over the
// table list.
#pragma once

#include "TWACODBC.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

// column = value, with the value kind the statement is built with.
WhereCondition IntCondition(int16_t ordinal, int16_t valueKind, int32_t value, uint16_t flags = kWhereEqual);
inline WhereCondition UInt32Condition(int16_t ordinal, int32_t value, uint16_t flags = kWhereEqual) {
  return IntCondition(ordinal, kValueUInt32, value, flags);
}
inline WhereCondition Int32Condition(int16_t ordinal, int32_t value, uint16_t flags = kWhereEqual) {
  return IntCondition(ordinal, kValueInt32, value, flags);
}
// upper(column) = upper('text').
WhereCondition UpperTextCondition(int16_t ordinal, const char16_t* text);
// The join condition column = other column of the same descriptor.
WhereCondition JoinCondition(int16_t ordinal, int16_t otherOrdinal);

// The column passes the caller's test, which the engine runs before it fetches a row (see
// ColumnTest: it only narrows what a read fetches).
WhereCondition ColumnTestCondition(int16_t ordinal, const ColumnTest* test);

// Flags of the members of a parenthesised OR group.
constexpr uint16_t kOrGroupFirst = kWhereOpenGroup | kWhereEqual;
constexpr uint16_t kOrGroupLast = kWhereCloseGroup | kWhereEqual;

// A condition list with its end entry.
class Conditions {
 public:
  Conditions(std::initializer_list<WhereCondition> conditions);
  const WhereCondition* data() const { return items_.data(); }

 private:
  std::array<WhereCondition, 9> items_{};
};

// The ordinal of a column of a table of the table list.
int16_t TableOrdinal(int tableId, const char16_t* column);

// Counts the rows of a table that meet the conditions into *count (0 first).
int CountRows(DbHandle database, int tableId, const Conditions& conditions, int32_t* count);
// Deletes the rows of a table that meet the conditions.
int DeleteRows(DbHandle database, int tableId, const Conditions& conditions);

// Reads the bound columns of every row of a cursor over `tableId` of `list` into `row`,
// calling `take(*row)` for each, in the order of column `orderBy` (an ordinal; 0: the
// database's order). `conditions` ends with an all-zero entry. Returns the library's
// result.
template <class Record, class Take>
int ForEachRow(DbHandle database, TableDescriptor* list, int tableId, const WhereCondition* conditions,
               ColumnBinding* bindings, Record* row, Take take, int op = kOpSelectCursor, int orderBy = 0) {
  QueryId query = 0;
  if (!fnODBCProcessRecord(database, u"", tableId, op, list, bindings, conditions, orderBy, 0, 0, row, &query))
    return 0;
  int result = 1;
  for (;;) {
    int gotRow = 0;
    result = fnODBCGetQuery(database, query, bindings, &gotRow);
    if (!result || !gotRow) break;
    take(*row);
  }
  fnODBCEndQuery(database, query);
  return result;
}

template <class Record, class Take>
int ForEachRow(DbHandle database, TableDescriptor* list, int tableId, const Conditions& conditions,
               ColumnBinding* bindings, Record* row, Take take, int op = kOpSelectCursor, int orderBy = 0) {
  return ForEachRow(database, list, tableId, conditions.data(), bindings, row, take, op, orderBy);
}

// Trims (blanks at both ends) every text column of a record of `tableId` but those named.
void TrimRecordTexts(const TableDescriptor* list, int tableId, void* record,
                     std::initializer_list<const char16_t*> untrimmed);
// Trims only the named text columns.
void TrimNamedTexts(const TableDescriptor* list, int tableId, void* record, std::initializer_list<const char16_t*> names);

// Trims the same text columns of many records of one table (those named, or all but
// those named): the columns are looked up once, not once per record.
class TextTrimmer {
 public:
  enum Which { kNamed, kAllBut };
  TextTrimmer(const TableDescriptor* list, int tableId, Which which, std::initializer_list<const char16_t*> names);
  void operator()(void* record) const;

 private:
  std::vector<uint32_t> offsets_;
};
