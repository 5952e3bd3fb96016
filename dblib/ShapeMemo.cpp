#include "ShapeMemo.h"

#include <cstddef>
#include <cstring>
#include <utility>

namespace dblib {
namespace {

// The descriptor's owner and SQL names lie next to each other; the shapes read nothing
// else of its head.
constexpr size_t kNamesOffset = offsetof(TableDescriptor, owner);
constexpr size_t kNamesBytes = offsetof(TableDescriptor, sqlName) + sizeof(TableDescriptor::sqlName) - kNamesOffset;
static_assert(offsetof(TableDescriptor, sqlName) == kNamesOffset + sizeof(TableDescriptor::owner));

const unsigned char* NamesOf(const TableDescriptor& table) {
  return reinterpret_cast<const unsigned char*>(&table) + kNamesOffset;
}

// The columns up to the first one without a name (the end of the list).
size_t ColumnCount(const TableDescriptor& table) {
  size_t n = 0;
  while (n < kDescriptorColumnSlots && table.columns[n].name[0]) ++n;
  return n;
}

// Whole columns are compared: cheaper than picking out the fields, and a change to any
// of them only costs one build.
void TakeContent(const TableDescriptor& table, std::vector<unsigned char>& out) {
  const size_t columns = ColumnCount(table);
  out.resize(kNamesBytes + columns * sizeof(ColumnDescriptor));
  std::memcpy(out.data(), NamesOf(table), kNamesBytes);
  std::memcpy(out.data() + kNamesBytes, table.columns, columns * sizeof(ColumnDescriptor));
}

bool SameContent(const TableDescriptor& table, const std::vector<unsigned char>& kept) {
  if (std::memcmp(kept.data(), NamesOf(table), kNamesBytes) != 0) return false;
  const size_t columns = (kept.size() - kNamesBytes) / sizeof(ColumnDescriptor);
  if (std::memcmp(kept.data() + kNamesBytes, table.columns, columns * sizeof(ColumnDescriptor)) != 0) return false;
  // The kept columns all have names: the list must end where it ended.
  return columns == kDescriptorColumnSlots || !table.columns[columns].name[0];
}

uint64_t HashKey(const std::vector<int64_t>& key) {
  uint64_t h = key.size() * 0xff51afd7ed558ccdull;
  for (const int64_t v : key) {
    h = (h ^ static_cast<uint64_t>(v)) * 0x9e3779b97f4a7c15ull;
    h ^= h >> 32;
  }
  return h;
}

}  // namespace

uint64_t ShapeMemo::VersionOf(const TableDescriptor& table) {
  // Rows are mostly written one table at a time: the last descriptor comes first.
  Snapshot* snapshot = lastTable_ == &table ? lastSnapshot_ : nullptr;
  if (!snapshot) {
    auto found = descriptors_.find(&table);
    if (found == descriptors_.end()) {
      if (descriptors_.size() >= kMaxDescriptors) descriptors_.clear();
      found = descriptors_.emplace(&table, Snapshot{}).first;
    }
    snapshot = &found->second;
    lastTable_ = &table;
    lastSnapshot_ = snapshot;
  }
  if (snapshot->version != 0 && SameContent(table, snapshot->content)) return snapshot->version;
  // A new or changed descriptor: shapes remembered under its old version are never found
  // again, as versions are not reused.
  TakeContent(table, snapshot->content);
  snapshot->version = ++lastVersion_;
  return snapshot->version;
}

const ShapeMemo::Known* ShapeMemo::Find(const TableDescriptor& table, int op, int dialect, const char16_t* prefix,
                                        const ColumnBinding* bindings, const WhereCondition* conditions,
                                        int orderBy1, int orderBy2, int orderBy3) {
  // Every list goes in with its length first, so that no two inputs share a key.
  key_.clear();
  key_.push_back(static_cast<int64_t>(VersionOf(table)));
  key_.push_back(op);
  key_.push_back(dialect);
  const size_t prefixAt = key_.size();
  key_.push_back(0);
  for (const char16_t* p = prefix; p && *p; ++p) key_.push_back(*p);
  key_[prefixAt] = static_cast<int64_t>(key_.size() - prefixAt - 1);
  const size_t ordinalsAt = key_.size();
  key_.push_back(0);
  for (const ColumnBinding* b = bindings; b && b->ordinal != 0; ++b) key_.push_back(b->ordinal);
  key_[ordinalsAt] = static_cast<int64_t>(key_.size() - ordinalsAt - 1);
  const size_t conditionsAt = key_.size();
  key_.push_back(0);
  for (const WhereCondition* w = conditions; w && w->ordinal != 0; ++w) {
    // Only a column value (a join) is part of the statement; other values are bound.
    key_.push_back((int64_t{static_cast<uint16_t>(w->ordinal)} << 32) | (int64_t{w->flags} << 16) |
                   static_cast<uint16_t>(w->valueKind));
    key_.push_back(w->valueKind == kValueColumn ? w->value.column : 0);
  }
  key_[conditionsAt] = static_cast<int64_t>(key_.size() - conditionsAt - 1);
  key_.push_back(orderBy1);
  key_.push_back(orderBy2);
  key_.push_back(orderBy3);
  keyHash_ = HashKey(key_);
  const auto found = shapes_.find(keyHash_);
  if (found == shapes_.end() || found->second.key != key_) return nullptr;
  return &found->second.known;
}

void ShapeMemo::Remember(std::shared_ptr<const SqlShape> shape, uint64_t hash) {
  auto found = shapes_.find(keyHash_);
  if (found == shapes_.end()) {
    if (shapes_.size() >= kMaxShapes) shapes_.clear();
    found = shapes_.emplace(keyHash_, Entry{}).first;
  }
  // Another key of the same hash (not seen in practice) takes the place of the one kept.
  found->second.key = key_;
  found->second.known = Known{std::move(shape), hash};
}

}  // namespace dblib
