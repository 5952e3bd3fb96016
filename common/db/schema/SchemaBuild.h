// Compile-time builders of the schema descriptors. Every column is made through one of
// the AF_* macros, which take the member's offset from the record type and check with a
// static_assert that the member has the column's type and capacity; a join copies the
// columns of its tables' descriptors, so it cannot disagree with them.
#pragma once

#include "TWACODBC.h"
#include "core/texts/TextTable.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace schema_build {

constexpr int16_t kKey = kRolePrimaryKey;
constexpr int16_t kMask = kRoleChangeMask;
constexpr int16_t kIndexed = kRoleIndexed;
constexpr int16_t kPlain = kRoleNone;
constexpr uint32_t kTimestampBit = 0x10000000;
constexpr int kMaxColumns = kDescriptorColumnSlots - 1;

template <size_t N>
constexpr void SetName(char16_t (&dest)[N], const char16_t* source) {
  size_t i = 0;
  for (; source[i] != 0; ++i) {
    if (i + 1 >= N) throw "name longer than its field";
    dest[i] = source[i];
  }
  for (; i < N; ++i) dest[i] = 0;
}

constexpr bool SameName(const char16_t* a, const char16_t* b) {
  size_t i = 0;
  for (; a[i] != 0 && a[i] == b[i]; ++i) {
  }
  return a[i] == b[i];
}

constexpr int CountColumns(const TableDescriptor& d) {
  int n = 0;
  while (n < kDescriptorColumnSlots && d.columns[n].name[0] != 0) ++n;
  return n;
}

// Member checks: the static_asserts fire at the column whose record member does not
// fit its declared type or size.
template <class Member>
consteval uint32_t Int32Size() {
  static_assert(std::is_same_v<Member, int32_t>, "an int32 column needs an int32_t member");
  return 4;
}
template <class Member>
consteval uint32_t Int16Size() {
  static_assert(std::is_same_v<Member, int16_t>, "an int16 column needs an int16_t member");
  return 2;
}
// An int16 column whose member is 32 bits wide: only its low 16 bits travel.
template <class Member>
consteval uint32_t WideInt16Size() {
  static_assert(std::is_same_v<Member, int32_t>, "a wide int16 column needs an int32_t member");
  return 4;
}
template <class Member, uint32_t Capacity>
consteval uint32_t TextSize() {
  static_assert(std::is_same_v<Member, char16_t[Capacity]>,
                "a text column needs a char16_t member of exactly its capacity");
  return Capacity;
}

constexpr ColumnDescriptor Column(int ordinal, const char16_t* name, int16_t type, int16_t role, uint32_t changeBit,
                                  size_t offset, uint32_t size) {
  ColumnDescriptor c{};
  SetName(c.name, name);
  c.ordinal = static_cast<int16_t>(ordinal);
  c.roleFlags = role;
  c.type = type;
  c.changeBit = changeBit;
  c.recordOffset = static_cast<uint32_t>(offset);
  c.size = size;
  return c;
}

// The column macros expect the record type to be named R where they are used.
#define AF_INT32(ordinal, NAME, role, bit)                                                            \
  ::schema_build::Column(ordinal, u"" #NAME, kColumnInt32, role, bit, offsetof(R, NAME), \
                         ::schema_build::Int32Size<decltype(R::NAME)>())
#define AF_INT16(ordinal, NAME, role, bit)                                                            \
  ::schema_build::Column(ordinal, u"" #NAME, kColumnInt16, role, bit, offsetof(R, NAME), \
                         ::schema_build::Int16Size<decltype(R::NAME)>())
#define AF_WIDE_INT16(ordinal, NAME, role, bit)                                                       \
  ::schema_build::Column(ordinal, u"" #NAME, kColumnInt16, role, bit, offsetof(R, NAME), \
                         ::schema_build::WideInt16Size<decltype(R::NAME)>())
#define AF_TEXT(ordinal, NAME, capacity, role, bit)                                                  \
  ::schema_build::Column(ordinal, u"" #NAME, kColumnText, role, bit, offsetof(R, NAME), \
                         ::schema_build::TextSize<decltype(R::NAME), capacity>())
#define AF_LONG_TEXT(ordinal, NAME, capacity, role, bit)                                             \
  ::schema_build::Column(ordinal, u"" #NAME, kColumnLongText, role, bit, offsetof(R, NAME), \
                         ::schema_build::TextSize<decltype(R::NAME), capacity>())
// Every table but dbOptions ends with the stored timestamp.
#define AF_TIMESTAMP(ordinal) AF_TEXT(ordinal, TIMESTAMP, 15, ::schema_build::kPlain, ::schema_build::kTimestampBit)

constexpr TableDescriptor Header(int32_t id, int32_t kind, TextId displayName, const char16_t* sqlName,
                                 size_t recordSize, uint32_t counterKey) {
  TableDescriptor d{};
  d.id = id;
  d.kind = kind;
  d.displayTextNumber = displayName.number;
  SetName(d.displayName, displayName.text);
  SetName(d.owner, u"dbo");
  SetName(d.sqlName, sqlName);
  d.recordSize = static_cast<uint32_t>(recordSize);
  d.counterOptionKey = counterKey;
  return d;
}

constexpr TableDescriptor Table(int32_t id, TextId displayName, const char16_t* sqlName, size_t recordSize,
                                uint32_t counterKey, std::initializer_list<ColumnDescriptor> columns) {
  TableDescriptor d = Header(id, kDescriptorTable, displayName, sqlName, recordSize, counterKey);
  if (columns.size() > kMaxColumns) throw "too many columns";
  int i = 0;
  for (const ColumnDescriptor& c : columns) d.columns[i++] = c;
  return d;
}

// The entry that ends a list.
constexpr TableDescriptor ListEnd() {
  TableDescriptor d{};
  d.id = kDescriptorListEnd;
  return d;
}

// The rules every table obeys: the key first with ordinal 1, MODIFIED second with
// ordinal 2, unique ordinals, every member inside the record, and TIMESTAMP last with
// the highest ordinal (except in dbOptions, which has none).
constexpr bool IsWellFormedTable(const TableDescriptor& d, bool hasTimestamp) {
  const int n = CountColumns(d);
  if (n < 3 || d.columns[0].ordinal != 1 || d.columns[0].roleFlags != kKey || d.columns[0].recordOffset != 0)
    return false;
  if (!SameName(d.columns[1].name, u"MODIFIED") || d.columns[1].ordinal != 2 || d.columns[1].roleFlags != kMask ||
      d.columns[1].recordOffset != 4)
    return false;
  int keys = 0;
  for (int i = 0; i < n; ++i) {
    const ColumnDescriptor& c = d.columns[i];
    if (c.roleFlags == kKey) ++keys;
    const uint32_t bytes = (c.type == kColumnText || c.type == kColumnLongText) ? c.size * 2 : c.size;
    if (c.recordOffset + bytes > d.recordSize) return false;
    for (int j = i + 1; j < n; ++j)
      if (d.columns[j].ordinal == c.ordinal) return false;
    if (hasTimestamp && c.ordinal >= d.columns[n - 1].ordinal && i != n - 1) return false;
  }
  if (hasTimestamp && (!SameName(d.columns[n - 1].name, u"TIMESTAMP") || d.columns[n - 1].changeBit != kTimestampBit))
    return false;
  return keys == 1;
}

// ---- Joins ----

constexpr TableDescriptor JoinHeader(int32_t id, const char16_t* displayName, const TableDescriptor& first,
                                     size_t recordSize) {
  return Header(id, kDescriptorJoin, TextId{0, displayName}, first.sqlName, recordSize, 0);
}

constexpr void AppendJoinColumn(TableDescriptor& join, const TableDescriptor& table, const ColumnDescriptor& c,
                                size_t partOffset, int ordinal) {
  const int slot = CountColumns(join);
  if (slot >= kMaxColumns) throw "too many join columns";
  ColumnDescriptor j = c;
  SetName(j.sourceTable, table.sqlName);
  j.ordinal = static_cast<int16_t>(ordinal);
  j.roleFlags = kPlain;
  j.changeBit = 0;
  j.recordOffset = static_cast<uint32_t>(c.recordOffset + partOffset);
  join.columns[slot] = j;
}

// All columns of `table` in its descriptor order, each with its own ordinal plus `ordinalAdd`.
constexpr void AppendAll(TableDescriptor& join, const TableDescriptor& table, size_t partOffset, int ordinalAdd) {
  for (int i = 0; i < CountColumns(table); ++i)
    AppendJoinColumn(join, table, table.columns[i], partOffset, table.columns[i].ordinal + ordinalAdd);
}

// All columns of `table` in the order of the record members, numbered from `firstOrdinal`.
constexpr void AppendInRecordOrder(TableDescriptor& join, const TableDescriptor& table, size_t partOffset,
                                   int firstOrdinal) {
  const int n = CountColumns(table);
  uint32_t after = 0;
  bool first = true;
  for (int k = 0; k < n; ++k) {
    int next = -1;
    for (int i = 0; i < n; ++i) {
      const uint32_t offset = table.columns[i].recordOffset;
      if ((first || offset > after) && (next < 0 || offset < table.columns[next].recordOffset)) next = i;
    }
    AppendJoinColumn(join, table, table.columns[next], partOffset, firstOrdinal + k);
    after = table.columns[next].recordOffset;
    first = false;
  }
}

// The named columns of `table` in the order given, numbered from `firstOrdinal`.
constexpr void AppendNamed(TableDescriptor& join, const TableDescriptor& table, size_t partOffset, int firstOrdinal,
                           std::initializer_list<const char16_t*> names) {
  int ordinal = firstOrdinal;
  for (const char16_t* name : names) {
    int found = -1;
    for (int i = 0; i < CountColumns(table); ++i)
      if (SameName(table.columns[i].name, name)) found = i;
    if (found < 0) throw "no such column";
    AppendJoinColumn(join, table, table.columns[found], partOffset, ordinal++);
  }
}

// `source` without the column named `name` of table `sqlName`; the others keep their
// ordinals.
constexpr TableDescriptor WithoutColumn(TableDescriptor source, const char16_t* sqlName, const char16_t* name) {
  TableDescriptor d = source;
  const int n = CountColumns(source);
  for (int i = 0; i < kDescriptorColumnSlots; ++i) d.columns[i] = ColumnDescriptor{};
  int out = 0;
  bool dropped = false;
  for (int i = 0; i < n; ++i) {
    const ColumnDescriptor& c = source.columns[i];
    if (SameName(c.name, name) && SameName(c.sourceTable, sqlName)) {
      dropped = true;
      continue;
    }
    d.columns[out++] = c;
  }
  if (!dropped) throw "no such column";
  return d;
}

}  // namespace schema_build
