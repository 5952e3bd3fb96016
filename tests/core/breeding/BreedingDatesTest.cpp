/*
 * These tests check the breeding estimates: due dates, next heat dates, gestation progress and the
 * texts shown for them. Dates travel as texts, "a" plus one day or "e" plus a first and a last
 * day, and periods as one packed number of minimum, average and maximum days. Two small wrappers
 * supply the output buffer, so the tables compare plain strings. The date tables run in the Berlin
 * fixture because a clock change must not move a result by a day.
 */
#include "core/breeding/BreedingDates.h"
#include "core/breeding/BreedingVocabulary.h"

#include "support/InBerlin.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Packs three day counts into one number, three digits each: 280, 283, 290 becomes 280283290. A
// part of 0 means that it is not given.
constexpr int32_t Triple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }

std::u16string Due(const char16_t* bred, const char16_t* again, const char16_t* conceived, int32_t gestation,
                   int16_t daysBack, int fullRange) {
  // The buffer starts with a text, so an expected empty result proves that the function clears it
  // when there is no estimate.
  char16_t out[64] = u"junk";
  DueDateLessDays(bred, again, conceived, gestation, daysBack, fullRange, out, 64);
  return out;
}

// Unused places are filled with empty texts. At most five heats may be passed, as the loop does
// not check the array's end.
std::u16string NextHeat(int16_t type, std::initializer_list<const char16_t*> recorded, int32_t cycle, int fullRange) {
  const char16_t* heats[5] = {u"", u"", u"", u"", u""};
  int n = 0;
  for (const char16_t* heat : recorded) heats[n++] = heat;
  char16_t out[64] = u"junk";
  NextHeatDate(type, heats, cycle, fullRange, out, 64);
  return out;
}

}  // namespace

// A conception date wins over the bred dates. Without one, the minimum counts from the first
// breeding and the maximum from the second: 1 January + 280 is 7 October, 5 January + 290 is 21
// October.
TEST_F(InBerlin, DueDatesTable) {
  struct Case {
    const char* what;
    const char16_t* bred;
    const char16_t* again;
    const char16_t* conceived;
    int32_t gestation;
    // Moves both ends of the result earlier: 14 turns 7 and 21 October into 23 September and 7
    // October.
    int16_t daysBack;
    // With 0 only the average counts, so a period without an average gives no date. With 1 a lone
    // maximum of 50 gives a range that begins on the start day itself.
    int fullRange;
    std::u16string expected;
  } cases[] = {
      {"full range from a conception", u"a20191201", u"", u"a20200101", Triple(280, 283, 290), 0, 1,
       u"e2020100720201017"},
      {"average only from a conception", u"", u"", u"a20200101", Triple(280, 283, 290), 0, 0, u"a20201010"},
      {"full range from bred to bred again", u"a20200101", u"a20200105", u"", Triple(280, 283, 290), 0, 1,
       u"e2020100720201021"},
      {"a reminder 14 days before", u"a20200101", u"a20200105", u"", Triple(280, 283, 290), 14, 1,
       u"e2020092320201007"},
      {"across a year's end", u"a20201120", u"", u"", Triple(0, 60, 0), 0, 0, u"a20210119"},
      {"across a leap day", u"a20200201", u"", u"", Triple(0, 30, 0), 0, 1, u"a20200302"},
      {"across the spring change", u"a20200320", u"", u"", Triple(0, 10, 0), 0, 0, u"a20200330"},
      {"across the autumn change", u"a20201020", u"", u"", Triple(5, 10, 15), 0, 1, u"e2020102520201104"},
      {"no gestation", u"a20200101", u"", u"", 0, 0, 1, u""},
      {"average only without an average", u"", u"", u"a20200101", Triple(0, 0, 50), 0, 0, u""},
      {"only a maximum, full range", u"", u"", u"a20200101", Triple(0, 0, 50), 0, 1, u"e2020010120200220"},
      {"no readable start", u"", u"", u"", Triple(280, 283, 290), 0, 1, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Due(c.bred, c.again, c.conceived, c.gestation, c.daysBack, c.fullRange), c.expected) << c.what;
}

TEST_F(InBerlin, NextHeatTable) {
  const int32_t cycle = Triple(18, 21, 24);
  // The last recorded heat is the base: 22 March + 18 is 9 April and + 24 is 15 April. With the
  // average only, + 21 is 12 April.
  EXPECT_EQ(NextHeat(0, {u"a20200301", u"a20200322"}, cycle, 1), u"e2020040920200415");
  EXPECT_EQ(NextHeat(0, {u"a20200301", u"a20200322"}, cycle, 0), u"a20200412");
  EXPECT_EQ(NextHeat(5, {u"a20200301"}, cycle, 0), u"a20200322") << "not pregnant: the chain goes on";
  EXPECT_EQ(NextHeat(1, {u"a20200301", u"a20200322"}, cycle, 1), u"") << "confirmed: no next heat";
  EXPECT_EQ(NextHeat(0, {}, cycle, 1), u"") << "no heat recorded";
  EXPECT_EQ(NextHeat(0, {u"a20201220"}, cycle, 0), u"a20210110") << "across a year's end";
  EXPECT_EQ(NextHeat(0, {u"a20200310"}, Triple(18, 0, 24), 0), u"") << "average only without an average";
  EXPECT_EQ(NextHeat(0, {u"a20200310"}, 0, 1), u"");
}

TEST(BreedingEstimates, GestationProgressTable) {
  struct Case {
    // With 280/283/290 the value reaches 45 at the minimum, 65 at the average and 84 at the
    // maximum, then 100 two days later, where it stays. A short period of 10/11/12 already stands
    // at 52 on its minimum. Where average and maximum coincide, that day gives 78. A minimum or an
    // elapsed time of 0 gives 0.
    int minimum, average, maximum, elapsed, expected;
  } cases[] = {
      {280, 283, 290, 1, 0},    {280, 283, 290, 140, 23}, {280, 283, 290, 279, 45}, {280, 283, 290, 280, 45},
      {280, 283, 290, 281, 50}, {280, 283, 290, 283, 65}, {280, 283, 290, 287, 78}, {280, 283, 290, 290, 84},
      {280, 283, 290, 291, 91}, {280, 283, 290, 292, 100}, {280, 283, 290, 400, 100}, {10, 11, 12, 10, 52},
      {10, 11, 12, 11, 65},     {10, 11, 12, 12, 84},     {280, 283, 290, 0, 0},    {0, 283, 290, 200, 0},
      {10, 12, 12, 12, 78},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeGestationProgress(uint16_t(c.minimum), uint16_t(c.average), uint16_t(c.maximum),
                                       uint16_t(c.elapsed)),
              c.expected)
        << c.minimum << "/" << c.average << "/" << c.maximum << " at " << c.elapsed;
}

TEST(BreedingEstimates, GestationEstimateTexts) {
  QString text;
  EXPECT_EQ(GestationEstimateText(0, 0, 10, 10, 10, &text), 0);
  EXPECT_EQ(text, "Not enough information to calculate the estimate for gestation end.");
  // The nearest end takes the longest elapsed time, 280 - 104 = 176, and the farthest takes the
  // shortest, 290 - 100 = 190.
  EXPECT_EQ(GestationEstimateText(280, 290, 100, 102, 104, &text), 1);
  EXPECT_EQ(text, "Gestation should end in approximately 176 to 190 days");
  GestationEstimateText(283, 283, 100, 100, 100, &text);
  EXPECT_EQ(text, "Gestation should end in approximately 183 days");
  // The near end is already past (280 - 284 is negative), so it reads "now", while 290 - 282
  // leaves 8 days.
  GestationEstimateText(280, 290, 282, 283, 284, &text);
  EXPECT_EQ(text, "Gestation should end between now and 8 days");
  GestationEstimateText(280, 290, 295, 295, 295, &text);
  EXPECT_EQ(text, "Warning: Gestation maximum exceeded by 5 days");
  // A missing limit is passed as 0. The text is then built from the other one alone and says that
  // the information is limited.
  GestationEstimateText(280, 0, 100, 100, 100, &text);
  EXPECT_EQ(text, "Gestation should end in approximately 180 days (Limited information available to calculate)");
  GestationEstimateText(0, 290, 100, 100, 100, &text);
  EXPECT_EQ(text,
            "Gestation should end no later than approximately 190 days (Limited information available to calculate)");
}

TEST(BreedingVocabulary, CodesTextsAndDateLabels) {
  char16_t text[64] = u"kept";
  EXPECT_EQ(BreedingTypeText(1, text, 64), 1);
  EXPECT_EQ(std::u16string(text), u"Artificial Insemination");
  // A null buffer of length 0 is allowed when only the return value is wanted. That value, not the
  // type code, is what the two label functions take.
  EXPECT_EQ(BreedingTypeText(6, nullptr, 0), 0);
  EXPECT_EQ(BreedingDateLabel(BreedingTypeText(6, nullptr, 0)), "Date");
  EXPECT_EQ(BreedingRemovalDateLabel(BreedingTypeText(6, nullptr, 0)), "Removed");
  EXPECT_EQ(BreedingDateLabel(BreedingTypeText(1, nullptr, 0)), "Bred");
  EXPECT_EQ(BreedingRemovalDateLabel(BreedingTypeText(1, nullptr, 0)), "Bred Again");
  EXPECT_EQ(BreedingTypeText(42, nullptr, 0), 0);

  char16_t fee[16] = u"kept";
  FeeTypeText(7, fee, 16);
  EXPECT_EQ(std::u16string(fee), u"kept") << "an unknown fee type leaves the buffer";
  // Fee type 0 is known and has an empty text, so it clears the buffer, unlike the unknown 7
  // above.
  FeeTypeText(0, fee, 16);
  EXPECT_EQ(std::u16string(fee), u"");
  FeeTypeText(2, fee, 16);
  EXPECT_EQ(std::u16string(fee), u"Received");
  EXPECT_EQ(VocabularyTextOf(kBreedingResultTypes, kResultNotPregnant), "Not Pregnant");
  EXPECT_EQ(VocabularyTextOf(kBreedingResultTypes, 9), "");
}
