// The one write of an editor's OK for a record kind without rows hanging off it: a new
// row is inserted under the table's next key, a stored one updated in the columns that
// changed.
#pragma once

#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/DbError.h"
#include "db/rows/KeyCounters.h"
#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <cstdint>

// The write of an editor's OK: a new row (`isNew`) gets its key from the table's
// counter and is inserted; a stored one is updated in the columns `changes` finds, or not
// written when there are none. `entered` gets the key, change bits and time stamp.
// After a failed write `stored` is unchanged (and a new `entered` keeps key 0) and the
// failure answered; else `stored` holds what was written and *written tells whether
// anything was.
template <class Record>
DbResult SaveEnteredRow(DbHandle database, int tableId, bool isNew, Record& stored, Record& entered,
                        int32_t (*changes)(const Record&, const Record&), int (*write)(DbHandle, Record&, bool),
                        bool* written);

template <class Record>
DbResult SaveEnteredRow(DbHandle database, int tableId, bool isNew, Record& stored, Record& entered,
                        int32_t (*changes)(const Record&, const Record&), int (*write)(DbHandle, Record&, bool),
                        bool* written) {
  *written = false;
  const TableDescriptor& table = FarmTable(tableId);
  if (isNew) {
    SetRecordKey(table, entered, NewRecordId(database, tableId, 1));
    entered.MODIFIED = kNewRow;
  } else {
    const int32_t changed = changes(stored, entered);
    if (changed == 0) return DbSuccess();
    entered.MODIFIED = changed | kChangedTimestamp;
  }
  GetNowTimestamp(entered.TIMESTAMP);
  if (!write(database, entered, false)) {
    if (isNew) SetRecordKey(table, entered, 0);
    return DbLastFailure(database);
  }
  stored = entered;
  *written = true;
  return DbSuccess();
}
