// Blocks for one long array (a long list's rows): a block of 2 MB or more is a mapping of
// its own, aligned to 2 MB and asked for as large pages, so that writing it the first time
// costs a fault per 2 MB rather than one per 4 KB; in a virtual machine those faults were
// most of the time a long list took to grow. Smaller blocks come from the heap.
#pragma once

#include <cstddef>

void* AllocateLargePageBlock(std::size_t bytes);  // throws std::bad_alloc
void FreeLargePageBlock(void* block, std::size_t bytes);

// The allocator of a container (a std::vector) whose storage is such a block.
template <class T>
struct LargePageAllocator {
  using value_type = T;
  LargePageAllocator() = default;
  template <class U>
  LargePageAllocator(const LargePageAllocator<U>&) noexcept {}
  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLargePageBlock(count * sizeof(T))); }
  void deallocate(T* block, std::size_t count) noexcept { FreeLargePageBlock(block, count * sizeof(T)); }
  template <class U>
  bool operator==(const LargePageAllocator<U>&) const noexcept {
    return true;
  }
};
