#include "core/lists/LargePageBlocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

// A vector on these blocks keeps its values as it grows from heap blocks into mappings of
// their own and back down again.
TEST(LargePageBlocks, VectorKeepsItsValuesAcrossHeapAndMappedBlocks) {
  std::vector<int64_t, LargePageAllocator<int64_t>> values;
  constexpr int64_t kCount = 3 << 20 >> 2;  // past 2 MB more than once
  for (int64_t value = 0; value < kCount; ++value) values.push_back(value);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(values.data()) % (std::uintptr_t(2) << 20), 0u);
  EXPECT_EQ(std::accumulate(values.begin(), values.end(), int64_t{0}), kCount * (kCount - 1) / 2);
  values.resize(10);
  values.shrink_to_fit();
  EXPECT_EQ(values.back(), 9);
  decltype(values)().swap(values);
  EXPECT_TRUE(values.empty());
}
