/*
 * Works out which columns differ between two records, and reads or sets a record's key, by the
 * offsets, types and sizes in the table's descriptor. Records arrive as untyped pointers, so the
 * caller must pass the descriptor that matches them; nothing here can detect a mismatch.
 */
#include "db/rows/ColumnChanges.h"

#include "db/schema/Schema.h"

#include <cstring>
#include <stdexcept>
#include <string_view>

namespace {

const unsigned char* At(const void* record, const ColumnDescriptor& column) {
  return static_cast<const unsigned char*>(record) + column.recordOffset;
}

template <class Value>
Value Read(const void* record, const ColumnDescriptor& column) {
  Value value;
  // Copying the bytes avoids reading through a cast pointer, which would need the right alignment
  // and type at that offset.
  std::memcpy(&value, At(record, column), sizeof value);
  return value;
}

// The size counts UTF-16 units here and bounds the scan, so a full field without a terminator is
// still read correctly. What follows a terminator is ignored.
std::u16string_view TextAt(const void* record, const ColumnDescriptor& column) {
  const auto* text = reinterpret_cast<const char16_t*>(At(record, column));
  size_t length = 0;
  while (length < column.size && text[length] != 0) ++length;
  return {text, length};
}

bool Differs(const void* edited, const void* stored, const ColumnDescriptor& column) {
  switch (column.type) {
    case kColumnInt16:
      // Only the low 16 bits count: 65541 (0x10005) and 5 compare as equal.
      if (column.size == 4)
        return static_cast<int16_t>(Read<int32_t>(edited, column)) !=
               static_cast<int16_t>(Read<int32_t>(stored, column));
      return Read<int16_t>(edited, column) != Read<int16_t>(stored, column);
    case kColumnInt32:
      return Read<int32_t>(edited, column) != Read<int32_t>(stored, column);
    case kColumnText:
    case kColumnLongText:
    case kColumnTextBlank:
      return TextAt(edited, column) != TextAt(stored, column);
    default:
      // Farm tables hold no other column types; compare the bytes should one appear.
      return std::memcmp(At(edited, column), At(stored, column), column.size) != 0;
  }
}

const ColumnDescriptor& KeyColumn(const TableDescriptor& table) {
  const ColumnDescriptor& key = table.columns[0];
  if (key.roleFlags != kRolePrimaryKey || key.type != kColumnInt32)
    throw std::logic_error("a farm table starts with its 32-bit key");
  return key;
}

}  // namespace

int32_t ChangedColumnBits(const TableDescriptor& table, const void* edited, const void* stored) {
  int32_t bits = 0;
  for (int i = 0; i < ColumnCount(table); ++i) {
    const ColumnDescriptor& column = table.columns[i];
    // A column without a change bit has nothing to add to the mask.
    if (column.changeBit == 0 || column.changeBit == static_cast<uint32_t>(kChangedTimestamp)) continue;
    if (column.roleFlags == kRolePrimaryKey || column.roleFlags == kRoleChangeMask) continue;
    // Columns may share a bit, as a reminder's DATE and TIME do; a difference in either one sets
    // it.
    if (Differs(edited, stored, column)) bits |= static_cast<int32_t>(column.changeBit);
  }
  return bits;
}

RecordId RecordKeyAt(const TableDescriptor& table, const void* record) {
  return Read<int32_t>(record, KeyColumn(table));
}

void SetRecordKeyAt(const TableDescriptor& table, void* record, RecordId key) {
  std::memcpy(static_cast<unsigned char*>(record) + KeyColumn(table).recordOffset, &key, sizeof key);
}

const TableDescriptor& FarmTable(int tableId) {
  const TableDescriptor* table = FindDescriptor(TableList, tableId);
  if (!table) throw std::logic_error("not a farm table");
  return *table;
}
