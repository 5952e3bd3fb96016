#include "core/lists/BlockStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {
struct Row {
  int number = 0;
  char16_t text[300] = {};
  std::shared_ptr<int> shared;  // counts the rows alive
};
}  // namespace

TEST(BlockStore, KeepsEveryRecordWhereItWasMadeAndEndsThemWithTheStore) {
  auto alive = std::make_shared<int>(0);
  {
    BlockStore<Row> store;
    const int count = 20000;  // well past the first block and several huge blocks
    for (int i = 0; i < count; ++i) {
      Row& row = store.add();
      row.number = i;
      row.text[299] = char16_t(i);
      row.shared = alive;
    }
    ASSERT_EQ(store.size(), size_t(count));
    EXPECT_EQ(alive.use_count(), count + 1);
    for (int i = 0; i < count; ++i) {
      const Row* row = store.records()[size_t(i)];
      ASSERT_EQ(row->number, i) << "a record stays where it was made";
      ASSERT_EQ(row->text[299], char16_t(i));
      ASSERT_EQ(row->text[0], 0) << "made from its initialisers";
    }
  }
  EXPECT_EQ(alive.use_count(), 1) << "the store ends every record it made";
}

TEST(BlockStore, MakesARecordFromItsArguments) {
  BlockStore<std::string> store;
  EXPECT_EQ(store.add(3, 'x'), "xxx");
  EXPECT_EQ(*store.records().front(), "xxx");
}

TEST(BlockStore, HoldsMemoryInProportionToItsRecords) {
  // Many small stores (a list's rows farm by farm) must cost what their records do, and
  // a large one no more than its records and a block besides.
  constexpr size_t kHugePage = size_t(2) << 20;
  for (const size_t count : {size_t(1), size_t(64), size_t(65), size_t(1000), size_t(3000), size_t(20000)}) {
    BlockStore<Row> store;
    for (size_t i = 0; i < count; ++i) store.add();
    const size_t held = store.capacity() * sizeof(Row);
    const size_t bound = std::max(64 * sizeof(Row), std::min(2 * count * sizeof(Row), count * sizeof(Row) + kHugePage));
    EXPECT_GE(store.capacity(), count);
    EXPECT_LE(held, bound) << count << " records";
  }
}
