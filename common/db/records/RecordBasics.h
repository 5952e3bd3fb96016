// The row records of the farm tables: one plain record per table, one member per
// column. Every record starts with its key and MODIFIED and ends its columns with
// TIMESTAMP; working members that are never stored may follow TIMESTAMP (the module
// that uses them adds them there). Texts are zero-terminated UTF-16 arrays whose size
// is the column's capacity including the terminator.
//
// Records are cleared by assigning `{}` and copied by assignment. The largest ones are
// over 130 KB: keep them on the heap, never on the stack.
#pragma once

#include <cstdint>
#include <memory>

// The key of a row; 0 means "no record".
using RecordId = int32_t;

// Bits of MODIFIED besides the column change bits.
constexpr int32_t kChangedTimestamp = 0x10000000;
constexpr int32_t kNewRow = 0x20000000;
constexpr int32_t kWriteMaskOnly = 0x40000000;

// Stored timestamp "YYYYMMDDhhmmss" and its terminator.
constexpr int kTimestampCapacity = 15;

// Clears a record in place (every member zero, working members included) without a
// temporary copy on the stack.
template <class Record>
void ClearRecord(Record& record) {
  std::destroy_at(&record);
  std::construct_at(&record);
}
