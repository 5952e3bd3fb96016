// The common steps of every table's reader and writer; the per-table functions of
// RowAccess.h are thin wrappers over these.
#pragma once

#include "db/records/RecordBasics.h"
#include "core/PrivateHeap.h"

#include "TWACODBC.h"

#include <initializer_list>

// Text columns (by name) that a reader leaves untrimmed.
using UntrimmedColumns = std::initializer_list<const char16_t*>;

// Selects the row with `key` of table `tableId` of `list` into `record`, which the
// caller has cleared, and trims its text columns at both ends except `untrimmed`.
// Returns 1 when the select ran (key 0 in the record: no such row), 0 after a reported
// failure.
int SelectRowByKey(DbHandle database, TableDescriptor* list, int tableId, RecordId key, void* record,
                   UntrimmedColumns untrimmed);

// Stores `record` of table `tableId` of `list`: nothing for key 0 or MODIFIED 0, an
// insert of every column for kNewRow, else an update of the changed columns with the
// stored mask merged into MODIFIED (unless kWriteMaskOnly). Returns 1 on success or
// when there was nothing to write, 0 after a reported failure.
int WriteRowRecord(DbHandle database, TableDescriptor* list, int tableId, void* record);
// WriteRowRecord of a row that the caller read inside the transaction the write runs in
// (BEGIN IMMEDIATE: nobody else wrote it since): `storedMask`, the MODIFIED it read, is
// merged into an update's MODIFIED instead of being read again.
int WriteRowRecordOverStoredMask(DbHandle database, TableDescriptor* list, int tableId, void* record,
                                 int32_t storedMask);

// The record a reader fills: the slot's record, or a new one from `heap` stored in the
// slot. Null when neither is there.
template <class Record>
Record* SlotRecord(Record** slot, PrivateHeap* heap) {
  if (!slot) return nullptr;
  if (!*slot && heap) *slot = heap->New<Record>();
  return *slot;
}

template <class Record>
int ReadRow(DbHandle database, RecordId key, Record** slot, PrivateHeap* heap, TableDescriptor* list, int tableId,
            UntrimmedColumns untrimmed = {}) {
  Record* record = SlotRecord(slot, heap);
  if (!record) return 0;
  ClearRecord(*record);
  return SelectRowByKey(database, list, tableId, key, record, untrimmed);
}

template <class Record>
int WriteRow(DbHandle database, Record& record, bool clear, TableDescriptor* list, int tableId) {
  const int result = WriteRowRecord(database, list, tableId, &record);
  if (clear) ClearRecord(record);
  return result;
}
