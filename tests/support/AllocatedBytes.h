// The bytes the process's allocator has handed out and not yet had back: what a test of
// memory given back compares before and after.
#pragma once

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's allocator replaces malloc's; it counts what is live itself.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

inline size_t AllocatedBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  // Blocks large enough to be mapped on their own are counted apart from the heap's.
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}
