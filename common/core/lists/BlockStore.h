// Many records made one after the other and kept together, as the rows of a long list:
// no heap block per record, no copy as the store grows, and a record stays where it was
// made until the store goes. The blocks grow with the store, each as large as all before
// it, so that what a store holds follows its records (many small stores, one per farm
// say, cost no more than one large one), up to blocks of one huge page, asked for as such
// where the system offers them: touching fresh memory page by page is what costs most
// when thousands of rows are made at once.
#pragma once

#include <sys/mman.h>

#include <algorithm>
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
  // That order handed over, for a list to sort and keep without a copy; the records stay
  // where they are, the store's still. Afterwards it lists only the records made later.
  std::vector<T*> takeRecords() { return std::exchange(records_, {}); }
  size_t size() const { return records_.size(); }
  // The records the blocks taken so far have room for.
  size_t capacity() const { return capacity_; }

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
    const size_t records = std::max(kFirstRecords, capacity_);
    const bool huge = records * sizeof(T) >= kHugePage;
    const size_t bytes = huge ? kHugePage : records * sizeof(T);
    void* memory = huge ? std::aligned_alloc(kHugePage, kHugePage) : std::malloc(bytes);
    if (!memory) throw std::bad_alloc();
    if (huge) madvise(memory, kHugePage, MADV_HUGEPAGE);  // a hint: ignored where not offered
    blocks_.push_back(Block{static_cast<T*>(memory), 0, bytes / sizeof(T)});
    capacity_ += bytes / sizeof(T);
  }

  std::vector<Block> blocks_;
  std::vector<T*> records_;
  size_t capacity_ = 0;
};
