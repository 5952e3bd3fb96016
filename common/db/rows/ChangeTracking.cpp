/*
 * Turns a change mask into the list of columns an update writes, and produces and formats stored
 * timestamps. Column choice rests on the table descriptor's change bits and role flags; the
 * functions share no state and work in buffers the caller supplies.
 */
#include "db/rows/ChangeTracking.h"

#include "db/records/RecordBasics.h"
#include "db/schema/Schema.h"

#include "core/texts/TextUtil.h"

#include <algorithm>
#include <string>

int BuildChangedColumnList(const TableDescriptor* list, ColumnBinding* bindings, int capacity, int tableId,
                           int32_t mask) {
  if (!bindings || capacity <= 0) return 0;
  std::fill(bindings, bindings + capacity, ColumnBinding{});
  const TableDescriptor* table = FindDescriptor(list, tableId);
  if (!table) return 0;
  const uint32_t bits = static_cast<uint32_t>(mask);
  int used = 0;
  const int columns = ColumnCount(*table);
  // Stopping at capacity - 1 leaves at least one cleared entry after the list: with capacity 5, at
  // most four columns are filled in.
  for (int i = 0; i < columns && used < capacity - 1; ++i) {
    const ColumnDescriptor& column = table->columns[i];
    const bool isMask = column.roleFlags == kRoleChangeMask;
    // A column with change bit 0 is taken only if it is the change mask itself, which keeps the
    // key out.
    const bool take = (bits & kWriteMaskOnly) ? isMask : ((column.changeBit & bits) != 0 || (column.changeBit == 0 && isMask));
    if (take) bindings[used++].ordinal = column.ordinal;
  }
  return used;
}

// The same stamp as the text utilities' timestamp: one source of "now".
void GetNowTimestamp(char16_t* buffer) { GetTimestampText(buffer); }

int FormatStoredTimestamp(const char16_t* timestamp, char16_t* buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  std::fill(buffer, buffer + capacity, u'\0');
  if (!timestamp || !timestamp[0]) return 0;
  size_t length = 0;
  while (timestamp[length]) ++length;
  // Positions of the stored text that are missing in a short timestamp show as nothing.
  auto part = [&](size_t from, size_t count) {
    std::u16string piece;
    for (size_t i = from; i < from + count && i < length; ++i) piece.push_back(timestamp[i]);
    return piece;
  };
  std::u16string shown = part(0, 4) + u"-" + part(4, 2) + u"-" + part(6, 2);
  // Only a 14-digit stamp gets a time; one of 12 digits still shows the date alone.
  if (length == 14) shown += u" " + part(8, 2) + u":" + part(10, 2) + u":" + part(12, 2);
  return CopyText(shown.c_str(), buffer, capacity, 0);
}
