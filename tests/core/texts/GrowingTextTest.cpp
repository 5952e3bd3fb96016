/*
 * Appends to and replaces a text in a buffer that the callee allocates and enlarges, with the
 * caller holding pointer and capacity and freeing the buffer at the end.
 */
#include "core/texts/GrowingText.h"

#include "TWACMisc.h"

#include <gtest/gtest.h>

#include <string>

TEST(GrowingText, GrowsInStepsOf4096AndKeepsItsText) {
  char16_t* buffer = nullptr;
  int capacity = 0;
  EXPECT_EQ(AppendGrowingText(u"<Image>", &buffer, &capacity, 1), 1);
  EXPECT_EQ(capacity, 4096);
  EXPECT_EQ(std::u16string(buffer), u"<Image>");

  // A last argument of 0 overwrites the text instead of appending.
  EXPECT_EQ(AppendGrowingText(u"new", &buffer, &capacity, 0), 1);
  EXPECT_EQ(std::u16string(buffer), u"new");

  const std::u16string long5000(5000, u'x');
  EXPECT_EQ(AppendGrowingText(long5000.c_str(), &buffer, &capacity, 1), 1);
  EXPECT_EQ(capacity, 8192);
  EXPECT_EQ(std::u16string(buffer), u"new" + long5000);

  // A text exactly filling the buffer grows it once more; content is kept.
  const std::u16string rest(8192 - 5003 - 1, u'y');
  // 5003 + 3188 characters and the terminator make exactly 8192, so only the next character forces
  // growth.
  AppendGrowingText(rest.c_str(), &buffer, &capacity, 1);
  EXPECT_EQ(capacity, 8192);
  AppendGrowingText(u"z", &buffer, &capacity, 1);
  EXPECT_EQ(capacity, 12288);
  EXPECT_EQ(std::u16string(buffer), u"new" + long5000 + rest + u"z");
  fnTWACMisc_Free(buffer);

  char16_t* fresh = nullptr;
  int freshCapacity = 0;
  // 5001 places need two steps at once.
  AppendGrowingText(long5000.c_str(), &fresh, &freshCapacity, 1);
  EXPECT_EQ(freshCapacity, 8192);
  fnTWACMisc_Free(fresh);
}
