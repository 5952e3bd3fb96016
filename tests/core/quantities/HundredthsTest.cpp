/*
 * Checks two-decimal texts for counts of hundredths. Zero is empty unless always is 1, and bits
 * above the low sixteen are ignored, so 0x10000 + 250 reads 2.50.
 */
#include "core/quantities/Hundredths.h"

#include <gtest/gtest.h>

#include <string>

TEST(FormatHundredths, Table) {
  struct Case {
    uint32_t value;
    int always;
    const char16_t* expected;
  } const cases[] = {
      {1205, 0, u"12.05"}, {7, 0, u"0.07"},   {0, 0, u""},
      {0, 1, u"0.00"},     {100, 0, u"1.00"}, {0x10000 + 250, 0, u"2.50"},
  };
  for (const auto& c : cases) {
    // The old content proves that an empty result is really written.
    char16_t text[16] = u"garbage";
    FormatHundredths(c.value, text, 16, c.always);
    EXPECT_EQ(std::u16string(text), c.expected) << c.value;
  }
}
