/*
 * Pins down the packed form of a dimension: a count times 100 plus a unit code, where code 0
 * counts sixteenths of an inch and code 1 counts tenths of a centimetre. The tests go from packed
 * values to shown parts and texts, and from typed parts back to packed values. So 5300 is 53
 * sixteenths, or 3 5/16 inches, and 12301 is 123 tenths, or 12.3 cm.
 */
#include "core/quantities/DimensionValue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The capacity passed in must not exceed the 64 units of the buffer. The text ends at the first
// zero unit, so the '#' filling would show up in the result if the terminator were missing. A
// return of 1 is expected even for an empty or a cut text.
std::u16string Format(uint32_t value, int capacity = 64) {
  char16_t buffer[64];
  std::fill(std::begin(buffer), std::end(buffer), u'#');
  EXPECT_EQ(FormatDimensionValue(value, buffer, capacity), 1);
  return buffer;
}

}  // namespace

// The fraction is in sixteenths for inches and in tenths for centimetres. Nearest rounding would
// fail one row: 1.0 cm is about 6.3 sixteenths of an inch, and 7 is expected.
TEST(DimensionValue, ShownPartsConvertBetweenUnitsAsTheEntryShowsThem) {
  struct Case {
    const char* what;
    uint32_t value;
    int showCentimetres;
    int whole;
    int fraction;
  } const cases[] = {
      {"12 3/8 in shown in cm: 31 .40", (12 * 16 + 6) * 100 + 0, 1, 31, 4},
      {"31.4 cm shown in in: 12 3/8", (31 * 10 + 4) * 100 + 1, 0, 12, 6},
      {"10.0 cm shown in in: 3 15/16", (10 * 10) * 100 + 1, 0, 3, 15},
      {"3 15/16 in shown in cm: 10 and no fraction", (3 * 16 + 15) * 100 + 0, 1, 10, 0},
      {"1 in shown in cm: 2 .50", 16 * 100 + 0, 1, 2, 5},
      {"1.0 cm shown in in: 0 7/16", 10 * 100 + 1, 0, 0, 7},
      {"0 in inches", 0, 0, 0, 0},
      {"0 in centimetres", 0, 1, 0, 0},
      {"3 5/16 in shown in in", 5300, 0, 3, 5},
      {"12.3 cm shown in cm", 12301, 1, 12, 3},
      {"an unknown unit code reads as centimetres", 12307, 1, 12, 3},
  };
  for (const Case& c : cases) {
    const DimensionParts parts = DimensionShownParts(c.value, c.showCentimetres);
    EXPECT_EQ(parts.whole, c.whole) << c.what;
    EXPECT_EQ(parts.fraction, c.fraction) << c.what;
  }
}

// A value below one unit has no leading zero, as in ".80", and a zero fraction is dropped.
// Sixteenths are reduced, so 8/16 reads 1/2. The value 1 is a unit code with no amount and gives
// an empty text.
TEST(DimensionValue, DisplayTextFollowsUnitAndFraction) {
  struct Case {
    uint32_t value;
    std::u16string text;
  } const cases[] = {
      {5300, u"3 5/16 Inches"},        {12301, u"12.30 Centimeters"}, {801, u".80 Centimeters"},
      {400, u"1/4 Inches"},            {3200, u"2 Inches"},           {0, u""},
      {1, u""},                        {10001, u"10 Centimeters"},    {(5 * 16 + 15) * 100, u"5 15/16 Inches"},
      {(7 * 16 + 8) * 100, u"7 1/2 Inches"}, {101, u".10 Centimeters"}, {1500, u"15/16 Inches"},
  };
  for (const Case& c : cases) EXPECT_EQ(Format(c.value), c.text) << c.value;
  // A capacity of 5 leaves room for four characters and the terminator.
  EXPECT_EQ(Format(5300, 5), u"3 5/");  // cut to the capacity
}

TEST(DimensionValue, EnteredPartsEncodeWithTheirUnit) {
  // (7 * 16 + 8) * 100 + 0 is 12000.
  EXPECT_EQ(DimensionFromParts(7, 8, 0), 12000u);
  EXPECT_EQ(DimensionFromParts(0, 0, 1), 1u);  // nothing entered: the bare unit code
  EXPECT_EQ(DimensionFromParts(12, 3, 1), 12301u);
  // Too large for the encoding: the largest whole number that fits, never a wrapped value.
  const uint32_t huge = DimensionFromParts(4000000000u, 0, 0);
  EXPECT_EQ(huge % 100, 0u);
  // Integer division gives 42949672 sixteenths, then 2684354 whole inches.
  EXPECT_EQ(DimensionShownParts(huge, 0).whole, static_cast<int>((UINT32_MAX - 1) / 100 / 16));
}

TEST(DimensionValue, AnyMetricDimensionLooksForUnitCodeOne) {
  EXPECT_EQ(AnyMetricDimension(5300, 3200, 0, 801), 1);
  EXPECT_EQ(AnyMetricDimension(5300, 3200, 0, 0), 0);
  // DimensionShownParts reads the same 12307 as centimetres, so the two functions treat an unknown
  // code differently.
  EXPECT_EQ(AnyMetricDimension(12307, 0, 0, 0), 0);  // only code 1 counts here
}

TEST(DimensionValue, FractionTextsOfTheDropDown) {
  // The index is the fraction itself, in sixteenths or tenths, so 2 gives 2/16 reduced to 1/8.
  // Zero and an index past the last tenth give an empty text.
  EXPECT_EQ(std::u16string(DimensionFractionText(0, 2)), u"1/8");
  EXPECT_EQ(std::u16string(DimensionFractionText(0, 15)), u"15/16");
  EXPECT_EQ(std::u16string(DimensionFractionText(1, 9)), u".90");
  EXPECT_EQ(std::u16string(DimensionFractionText(1, 10)), u"");
  EXPECT_EQ(std::u16string(DimensionFractionText(0, 0)), u"");
}
