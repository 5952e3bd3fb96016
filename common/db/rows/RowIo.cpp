#include "db/rows/RowIo.h"

#include "db/rows/ChangeTracking.h"
#include "db/DbError.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"

#include <cstring>

namespace {

constexpr char16_t kRowIoModule[] = u"ACFMDB";

const ColumnDescriptor* MaskColumn(const TableDescriptor& table) {
  const int n = ColumnCount(table);
  for (int i = 0; i < n; ++i)
    if (table.columns[i].roleFlags == kRoleChangeMask) return &table.columns[i];
  return nullptr;
}

int32_t Int32At(const void* record, uint32_t offset) {
  int32_t value;
  std::memcpy(&value, static_cast<const char*>(record) + offset, sizeof value);
  return value;
}

void SetInt32At(void* record, uint32_t offset, int32_t value) {
  std::memcpy(static_cast<char*>(record) + offset, &value, sizeof value);
}

// The MODIFIED stored for `key`: the reader's select reduced to the one column, so the
// merge needs no second record. 1 with *stored set (0 when there is no such row), or 0
// after a reported failure.
int ReadStoredMask(DbHandle database, TableDescriptor* list, int tableId, const ColumnDescriptor& mask, RecordId key,
                   int32_t* stored) {
  // The library writes the value at the column's record offset of the buffer it is given.
  alignas(8) unsigned char buffer[16] = {};
  if (mask.recordOffset + sizeof(int32_t) > sizeof buffer) return 0;
  ColumnBinding bindings[2] = {};
  bindings[0].ordinal = mask.ordinal;
  const Conditions conditions = {Int32Condition(1, key)};
  if (!fnODBCProcessRecord(database, u"", tableId, kOpSelect, list, bindings, conditions.data(), 0, 0, 0, buffer, nullptr)) {
    LogDbFailure(database, kRowIoModule, __LINE__);
    return 0;
  }
  *stored = Int32At(buffer, mask.recordOffset);
  return 1;
}

}  // namespace

int SelectRowByKey(DbHandle database, TableDescriptor* list, int tableId, RecordId key, void* record,
                   UntrimmedColumns untrimmed) {
  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  const Conditions conditions = {Int32Condition(1, key)};
  if (!fnODBCProcessRecord(database, u"", tableId, kOpSelect, list, bindings, conditions.data(), 0, 0, 0, record, nullptr)) {
    LogDbFailure(database, kRowIoModule, __LINE__);
    return 0;
  }
  TrimRecordTexts(list, tableId, record, untrimmed);
  return 1;
}

namespace {

// WriteRowRecord, with the stored mask of an update given (not null) or read.
int WriteRowRecordMerging(DbHandle database, TableDescriptor* list, int tableId, void* record,
                          const int32_t* storedMask) {
  const TableDescriptor* table = FindDescriptor(list, tableId);
  if (!table) return 0;
  const ColumnDescriptor* maskColumn = MaskColumn(*table);
  if (!maskColumn) return 0;
  const RecordId key = Int32At(record, table->columns[0].recordOffset);
  int32_t mask = Int32At(record, maskColumn->recordOffset);
  if (key == 0) return 1;

  ColumnBinding bindings[kDescriptorColumnSlots] = {};
  if (mask & kNewRow) {
    if (!fnODBCProcessRecord(database, u"", tableId, kOpInsert, list, bindings, nullptr, 0, 0, 0, record, nullptr)) {
      LogDbFailure(database, kRowIoModule, __LINE__);
      return 0;
    }
    return 1;
  }
  if (mask == 0) return 1;

  // The columns come from the caller's mask, before the stored history is merged in.
  BuildChangedColumnList(list, bindings, ColumnCount(*table) + 1, tableId, mask);
  if (!(mask & kWriteMaskOnly)) {
    int32_t stored = storedMask ? *storedMask : 0;
    if (storedMask || ReadStoredMask(database, list, tableId, *maskColumn, key, &stored)) {
      mask |= stored;
      SetInt32At(record, maskColumn->recordOffset, mask);
    }
  }
  const Conditions conditions = {Int32Condition(1, key)};
  if (!fnODBCProcessRecord(database, u"", tableId, kOpUpdate, list, bindings, conditions.data(), 0, 0, 0, record, nullptr)) {
    LogDbFailure(database, kRowIoModule, __LINE__);
    return 0;
  }
  return 1;
}

}  // namespace

int WriteRowRecord(DbHandle database, TableDescriptor* list, int tableId, void* record) {
  return WriteRowRecordMerging(database, list, tableId, record, nullptr);
}

int WriteRowRecordOverStoredMask(DbHandle database, TableDescriptor* list, int tableId, void* record,
                                 int32_t storedMask) {
  return WriteRowRecordMerging(database, list, tableId, record, &storedMask);
}
