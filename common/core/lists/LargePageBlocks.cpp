#include "core/lists/LargePageBlocks.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

std::size_t MappedSize(std::size_t bytes) { return (bytes + kLargePage - 1) & ~(kLargePage - 1); }

}  // namespace

void* AllocateLargePageBlock(std::size_t bytes) {
  if (bytes < kLargePage) return ::operator new(bytes);
  const std::size_t size = MappedSize(bytes);
  // One large page more than needed, so that an aligned block lies within; the rest goes.
  void* mapped = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  const auto from = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t start = (from + kLargePage - 1) & ~(kLargePage - 1);
  if (start > from) munmap(mapped, start - from);
  if (const std::size_t tail = from + size + kLargePage - (start + size); tail > 0)
    munmap(reinterpret_cast<void*>(start + size), tail);
  // A hint: where large pages are not offered the block has small ones.
  madvise(reinterpret_cast<void*>(start), size, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(start);
}

void FreeLargePageBlock(void* block, std::size_t bytes) {
  if (!block) return;
  if (bytes < kLargePage) {
    ::operator delete(block);
    return;
  }
  munmap(block, MappedSize(bytes));
}
