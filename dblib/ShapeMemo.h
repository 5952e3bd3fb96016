// The shapes a connection has built, remembered by what they are built from, so that a
// statement written the same way again takes its shape as it is and only gathers its
// values. A shape follows from the operation, the dialect, the column list's ordinals,
// the conditions' columns, operators and value kinds, the order and the descriptor's
// names and types - never from the values. The descriptor is recognised by its content,
// compared whole on every use, so that a descriptor changed in place or another one at a
// reused address gets shapes of its own.
#pragma once

#include "SqlParams.h"
#include "TWACODBC.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace dblib {

class ShapeMemo {
 public:
  struct Known {
    std::shared_ptr<const SqlShape> shape;
    uint64_t hash;
  };

  // The shape remembered for these inputs, or null; the inputs stay noted for Remember.
  const Known* Find(const TableDescriptor& table, int op, int dialect, const char16_t* prefix,
                    const ColumnBinding* bindings, const WhereCondition* conditions, int orderBy1, int orderBy2,
                    int orderBy3);
  // Remembers the shape built for the inputs of the last Find.
  void Remember(std::shared_ptr<const SqlShape> shape, uint64_t hash);

 private:
  // What a descriptor's shapes depend on, as it was when they were built.
  struct Snapshot {
    std::vector<unsigned char> content;
    uint64_t version = 0;  // from 1, unique within the memo: a changed descriptor gets a new one
  };
  uint64_t VersionOf(const TableDescriptor& table);

  // Past these, everything is forgotten and built again: a farm uses far fewer.
  static constexpr size_t kMaxShapes = 512;
  static constexpr size_t kMaxDescriptors = 256;

  std::unordered_map<const TableDescriptor*, Snapshot> descriptors_;  // nodes stay in place
  const TableDescriptor* lastTable_ = nullptr;
  Snapshot* lastSnapshot_ = nullptr;
  uint64_t lastVersion_ = 0;
  std::vector<int64_t> key_;  // the inputs of the last Find; kept for its capacity
  uint64_t keyHash_ = 0;
  struct Entry {
    std::vector<int64_t> key;
    Known known;
  };
  std::unordered_map<uint64_t, Entry> shapes_;
};

}  // namespace dblib
