#include "core/StartupHeap.h"

#include <malloc.h>

#include <cstdlib>
#include <thread>
#include <vector>

namespace {

// Blocks up to this size come from the heap instead of mappings of their own: a window's
// backing store (about 2.5 MB for the main window, 8 MB for a full-screen one) can then
// use the pages made ready. glibc raises its own threshold this far as blocks are freed.
constexpr int kLargestHeapBlock = 16 << 20;
// Free memory at the top of the heap is kept up to this size rather than given back at
// once, so that the ready pages stay.
constexpr int kKeptFreeTop = 32 << 20;
constexpr std::size_t kPage = 4096;
constexpr std::size_t kSlice = 1 << 20;

}  // namespace

void PrefaultStartupHeap(std::size_t bytes) {
  // A first touch of a page costs microseconds, tens of them in a virtual machine, and a
  // window's first paint alone touches its whole backing store. Done by a helper thread
  // while the window is built, that cost leaves the thread that shows the window.
  if (mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock) == 0 || mallopt(M_TRIM_THRESHOLD, kKeptFreeTop) == 0) return;
  // Slices side by side at the top of the heap, each the helper's alone until it frees
  // it: then its pages, all present, are free heap that the next allocations are cut
  // from, the first slices while the helper still works on the later ones.
  std::vector<unsigned char*> slices;
  for (std::size_t made = 0; made < bytes; made += kSlice) {
    auto* slice = static_cast<unsigned char*>(std::malloc(kSlice));
    if (!slice) break;
    slices.push_back(slice);
  }
  if (slices.empty()) return;
  std::thread([slices = std::move(slices)] {
    for (unsigned char* slice : slices) {
      // Written through volatile, since writes to a block about to be freed may be left out.
      volatile unsigned char* pages = slice;
      for (std::size_t at = 0; at < kSlice; at += kPage) pages[at] = 0;
      std::free(slice);
    }
  }).detach();
}

void ReturnFreedPages() { malloc_trim(0); }

void ReturnFreedPagesOf(std::size_t rows) {
  constexpr std::size_t kRowsWorthReturning = 10000;
  if (rows >= kRowsWorthReturning) ReturnFreedPages();
}
