#include "clipboards/ClipboardBatch.h"

#include <gtest/gtest.h>

namespace {

std::vector<bool> UsedRows(std::initializer_list<int> rows, int count) {
  std::vector<bool> used(size_t(count), false);
  for (int row : rows) used[size_t(row)] = true;
  return used;
}

TEST(ClipboardBatch, PagesOpenUpToTheHighestUsedPageAndOneMoreWhenItsLastRowIsUsed) {
  const struct {
    std::initializer_list<int> used;
    int expected;
  } cases[] = {
      {{}, 1},           // an empty clipboard: page 1 only
      {{0, 5}, 1},       // page 1 partly filled
      {{10}, 2},         // the last row of page 1 opens page 2
      {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1},  // ten of eleven rows: the next page stays shut
      {{30}, 3},         // a used row on page 3 opens pages 1 to 3
      {{32}, 4},         // page 3's last row
      {{98}, 9},         // the very last row never opens a tenth page
  };
  for (const auto& c : cases)
    EXPECT_EQ(OpenablePageCount(UsedRows(c.used, 99), 11, 9), c.expected) << "first used row "
                                                                          << (c.used.size() ? *c.used.begin() : -1);
}

struct Row {
  int value = 0;  // 0: empty
};

TEST(ClipboardBatch, AFailingThirdWriteOfFiveKeepsTheRestPackedToTheFront) {
  std::vector<Row> rows(54);
  const int filled[] = {2, 7, 13, 30, 53};
  for (int i = 0; i < 5; ++i) rows[size_t(filled[i])].value = i + 1;
  std::vector<int> stored;
  int attempts = 0;
  const BatchWriteResult result = WriteRowsInOrder<Row>(
      rows, [](const Row& r) { return r.value != 0; },
      [&](Row& r) {
        if (++attempts == 3) return false;
        stored.push_back(r.value);
        return true;
      },
      [](Row& r) { r = Row{}; });
  EXPECT_TRUE(result.failed);
  EXPECT_EQ(result.written, 2);
  EXPECT_EQ(stored, (std::vector<int>{1, 2}));
  ASSERT_EQ(rows.size(), 54u);
  EXPECT_EQ(rows[0].value, 3);
  EXPECT_EQ(rows[1].value, 4);
  EXPECT_EQ(rows[2].value, 5);
  for (size_t i = 3; i < rows.size(); ++i) EXPECT_EQ(rows[i].value, 0) << "row " << i;
}

TEST(ClipboardBatch, WritingEveryRowLeavesTheRowsWhereTheyAre) {
  std::vector<Row> rows(6);
  rows[4].value = 9;
  const BatchWriteResult result = WriteRowsInOrder<Row>(
      rows, [](const Row& r) { return r.value != 0; }, [](Row&) { return true; }, [](Row& r) { r.value = -1; });
  EXPECT_FALSE(result.failed);
  EXPECT_EQ(result.written, 1);
  EXPECT_EQ(rows[4].value, -1) << "only the written callback touched it";
}

}  // namespace
