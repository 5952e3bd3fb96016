// Farms made by a benchmark through the program's own row writers.
#pragma once

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/schema/Schema.h"

#include "TWACODBC.h"

#include <QString>

// Stores `record` as a new row of `tableId` under the next key of its counter.
template <class Record>
bool StoreNewBenchRow(DbHandle db, int tableId, Record& record, int (*write)(DbHandle, Record&)) {
  SetRecordKey(FarmTable(tableId), record, NewRecordId(db, tableId, 0));
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(db, record) == 1;
}
template <class Record>
bool StoreNewBenchRow(DbHandle db, int tableId, Record& record, int (*write)(DbHandle, Record&, bool)) {
  SetRecordKey(FarmTable(tableId), record, NewRecordId(db, tableId, 0));
  record.MODIFIED = kNewRow;
  GetNowTimestamp(record.TIMESTAMP);
  return write(db, record, false) == 1;
}

// A new empty farm of the current tables at `path`, open, its key counters loaded; 0
// when it could not be made.
inline DbHandle NewBenchFarm(const QString& path) {
  const auto* file = reinterpret_cast<const char16_t*>(path.utf16());
  DbHandle db = 0;
  if (fnODBCGetHandle(&db, 0) != 1) return 0;
  if (fnODBCCreateDatabase(db, kDatabaseSqlite, TableList, file) != 1 ||
      fnODBCOpenDatabase(db, kDatabaseSqlite, file, 0, u"bench", __LINE__) != 1) {
    fnODBCReleaseHandle(db);
    return 0;
  }
  LoadKeyCounters(db);
  return db;
}
