// Many records made one after the other and kept together, as the rows of a long list:
// no heap block per record, no copy as the store grows, and a record stays where it was
// made until the store goes. Past a first small block the memory comes in blocks of one
// huge page, asked for as such where the system offers them: touching fresh memory page
// by page is what costs most when thousands of rows are made at once.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <class T>
class BlockStore {
 public:
  BlockStore() = default;
  BlockStore(const BlockStore&) = delete;
  BlockStore& operator=(const BlockStore&) = delete;
  ~BlockStore() {
    for (Block& block : blocks_) {
      for (size_t i = 0; i < block.used; ++i) block.records[i].~T();
      std::free(block.records);
    }
  }

  // A new record, made from `args`.
  template <class... Args>
  T& add(Args&&... args) {
    if (blocks_.empty() || blocks_.back().used == blocks_.back().capacity) grow();
    Block& block = blocks_.back();
    T* record = new (block.records + block.used) T(std::forward<Args>(args)...);
    ++block.used;
    records_.push_back(record);
    return *record;
  }
  // The records in the order they were made.
  const std::vector<T*>& records() const { return records_; }
  size_t size() const { return records_.size(); }

 private:
  static constexpr size_t kFirstRecords = 64;
  static constexpr size_t kHugePage = size_t(2) << 20;
  static_assert(alignof(T) <= alignof(std::max_align_t) && sizeof(T) <= kHugePage);

  struct Block {
    T* records;
    size_t used;
    size_t capacity;
  };

  void grow() {
    blocks_.reserve(blocks_.size() + 1);
    const bool first = blocks_.empty();
    const size_t bytes = first ? kFirstRecords * sizeof(T) : kHugePage;
    void* memory = first ? std::malloc(bytes) : std::aligned_alloc(kHugePage, kHugePage);
    if (!memory) throw std::bad_alloc();
    if (!first) madvise(memory, kHugePage, MADV_HUGEPAGE);  // a hint: ignored where not offered
    blocks_.push_back(Block{static_cast<T*>(memory), 0, bytes / sizeof(T)});
  }

  std::vector<Block> blocks_;
  std::vector<T*> records_;
};
