// The most the process allocated at once over a scope, above what it held when the scope
// began: what a test of a bounded decode compares with its bound. The address
// sanitizer's allocator counts what is live and calls a hook after every allocation;
// the hook reads the count after every allocation of 4 KB or more, which is where a
// peak is reached. Without that allocator nothing is measured (measured() is false).
#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

class AllocationPeak {
 public:
  AllocationPeak() {
#if defined(__SANITIZE_ADDRESS__)
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&Allocated, &Freed) != 0;
    measured_ = installed;
    start_ = __sanitizer_get_current_allocated_bytes();
    peak().store(start_);
    watching().fetch_add(1);
#endif
  }
  ~AllocationPeak() {
#if defined(__SANITIZE_ADDRESS__)
    watching().fetch_sub(1);
#endif
  }
  AllocationPeak(const AllocationPeak&) = delete;
  AllocationPeak& operator=(const AllocationPeak&) = delete;

  bool measured() const { return measured_; }
  // The most held at once since the scope began, less what was held then.
  size_t bytes() const {
    const size_t most = peak().load();
    return most > start_ ? most - start_ : 0;
  }

 private:
  static std::atomic<int>& watching() {
    static std::atomic<int> count{0};
    return count;
  }
  static std::atomic<size_t>& peak() {
    static std::atomic<size_t> most{0};
    return most;
  }
#if defined(__SANITIZE_ADDRESS__)
  static void Allocated(const volatile void*, size_t size) {
    if (size < 4096 || watching().load(std::memory_order_relaxed) == 0) return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t most = peak().load(std::memory_order_relaxed);
    while (now > most && !peak().compare_exchange_weak(most, now)) {
    }
  }
  static void Freed(const volatile void*) {}
#endif

  bool measured_ = false;
  size_t start_ = 0;
};
