// The stored rows of a table, record by record: the cursor, its bindings and its row
// buffer stay here, so a caller handles records only.
#pragma once

#include "db/QueryIo.h"
#include "db/Schema.h"

#include <memory>

// Calls `take(Record&)` with every row of `tableId` that meets `conditions`, in the order
// of column `orderBy` (an ordinal; 0: the database's order). The record is the cursor's
// buffer, filled again for the next row (texts as stored, untrimmed). Returns the
// library's result: 0 after a failure, which the handle keeps.
template <class Record, class Take>
int ForEachStoredRow(DbHandle database, int tableId, const Conditions& conditions, Take take, int orderBy = 0) {
  auto row = std::make_unique<Record>();
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  return ForEachRow(database, TableList, tableId, conditions, bindings, row.get(), take, kOpSelectCursor, orderBy);
}
