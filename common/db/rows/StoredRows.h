// The stored rows of a table, record by record: the cursor, its bindings and its row
// buffer stay here, so a caller handles records only.
#pragma once

#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include <memory>
#include <vector>

// Binds `columns` (ordinals) in the order given; the binding after the last stays zero.
inline void BindStoredColumns(ColumnBinding* bindings, const std::vector<int16_t>& columns) {
  int bound = 0;
  for (const int16_t ordinal : columns) bindings[bound++].ordinal = ordinal;
}

// Calls `take(Record&)` with every row of `tableId` that meets `conditions`, in the order
// of column `orderBy` (an ordinal; 0: the database's order). The record is the cursor's
// buffer, filled again for the next row (texts as stored, untrimmed). With `columns`
// (ordinals) only those are read and the rest of the record stays zero. Returns the
// library's result: 0 after a failure, which the handle keeps.
template <class Record, class Take>
int ForEachStoredRow(DbHandle database, int tableId, const Conditions& conditions, Take take, int orderBy = 0,
                     const std::vector<int16_t>& columns = {}) {
  auto row = std::make_unique<Record>();
  ColumnBinding bindings[kDescriptorColumnSlots + 1] = {};
  BindStoredColumns(bindings, columns);
  return ForEachRow(database, TableList, tableId, conditions, bindings, row.get(), take, kOpSelectCursor, orderBy);
}

// Calls `take(JoinRecord&)` with every row of join `joinId` that meets `conditions`, as
// ForEachStoredRow does for a table. With `columns` (ordinals of the join) only those
// are read and the rest of the record stays zero; `distinct` gives equal rows once.
template <class JoinRecord, class Take>
int ForEachStoredJoinRow(DbHandle database, int joinId, const Conditions& conditions, Take take,
                         const std::vector<int16_t>& columns = {}, bool distinct = false) {
  auto row = std::make_unique<JoinRecord>();
  ColumnBinding bindings[kDescriptorColumnSlots + 1] = {};
  BindStoredColumns(bindings, columns);
  return ForEachRow(database, JoinList, joinId, conditions, bindings, row.get(), take,
                    distinct ? kOpSelectDistinctCursor : kOpSelectCursor);
}
