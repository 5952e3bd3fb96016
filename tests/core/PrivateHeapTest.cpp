/*
 * Checks that a private heap hands out zeroed objects, counts its live blocks, ignores pointers it
 * does not hold and releases the rest on Clear.
 */
#include "core/PrivateHeap.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Block {
  int number;
  char16_t text[70000];
  // Gives Block a destructor with memory of its own to release.
  std::vector<int> owned;
};
}  // namespace

TEST(PrivateHeap, HandsOutZeroFilledObjectsAndFreesThem) {
  PrivateHeap heap;
  Block* a = heap.New<Block>();
  Block* b = heap.New<Block>();
  EXPECT_EQ(a->number, 0);
  EXPECT_EQ(a->text[69999], 0);
  a->owned.assign(100, 7);
  EXPECT_EQ(heap.BlockCount(), 2u);
  heap.Free(b);
  heap.Free(b);       // twice, and a foreign pointer: ignored
  heap.Free(&heap);
  EXPECT_EQ(heap.BlockCount(), 1u);
  heap.Clear();
  EXPECT_EQ(heap.BlockCount(), 0u);
}
