// Change masks and keys of row records, worked out from the table's descriptor rather
// than typed by hand, so they always agree with the columns the writer sends.
#pragma once

#include "db/records/RecordBasics.h"

#include "TWACODBC.h"

#include <cstdint>

// The change bits of the columns of `table` whose values differ between the two
// records. The key, MODIFIED and TIMESTAMP never count: an update marks its timestamp
// with kChangedTimestamp itself. Texts compare up to their terminator; a 16-bit column
// held in a 32-bit member compares only the 16 bits that are stored.
int32_t ChangedColumnBits(const TableDescriptor& table, const void* edited, const void* stored);

template <class Record>
[[nodiscard]] int32_t ChangedColumns(const TableDescriptor& table, const Record& edited, const Record& stored) {
  return ChangedColumnBits(table, &edited, &stored);
}

// The key of a record of `table`, read at its key column.
RecordId RecordKeyAt(const TableDescriptor& table, const void* record);
void SetRecordKeyAt(const TableDescriptor& table, void* record, RecordId key);

template <class Record>
[[nodiscard]] RecordId RecordKey(const TableDescriptor& table, const Record& record) {
  return RecordKeyAt(table, &record);
}
template <class Record>
void SetRecordKey(const TableDescriptor& table, Record& record, RecordId key) {
  SetRecordKeyAt(table, &record, key);
}

// The descriptor of farm table `tableId` (one of TableId's tables).
const TableDescriptor& FarmTable(int tableId);
