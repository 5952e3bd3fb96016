/*
 * Covers egg size names from three sides: the text of a class in a regional scheme, the scheme
 * chosen for a country, and the checks on names a user enters. Classes count from 1, and a text is
 * empty where the scheme has nothing to show. DefaultEggRegion takes no argument and follows the
 * state set by SetRegionalState, so the test that changes this state also resets it.
 */
#include "core/quantities/EggSizes.h"
#include "core/settings/LocaleTable.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"

#include <gtest/gtest.h>

namespace {

// European class 2 and United States class 5 appear twice: with hidden 0 the text is empty, with
// hidden 1 it is a "Size" name. Classes 0 and 9 stay empty even with hidden 1, as does a custom
// scheme. Without withRange the weight in brackets is left off.
TEST(EggSizes, ClassTextsByScheme) {
  const struct {
    int region, grams, withRange, sizeClass, hidden;
    const char16_t* expected;
  } cases[] = {
      {kEggRegionUnitedStates, 1, 1, 1, 0, u"Peewee (>35g)"},
      {kEggRegionUnitedStates, 1, 0, 5, 0, u""},
      {kEggRegionUnitedStates, 0, 1, 5, 1, u"Size 3 (2.12-2.29oz)"},
      {kEggRegionUnitedStates, 0, 1, 8, 1, u"Size 0 (>2.65oz)"},
      {kEggRegionEurope, 1, 1, 4, 0, u"Medium (53-63g)"},
      {kEggRegionEurope, 1, 1, 1, 0, u""},
      {kEggRegionEurope, 1, 1, 2, 0, u""},
      {kEggRegionEurope, 1, 1, 8, 0, u""},
      {kEggRegionEurope, 1, 0, 2, 1, u"Size 6"},
      {kEggRegionCanada, 7, 1, 2, 0, u"Small (1.48-1.69oz)"},  // any value but 1 is ounces
      {kEggRegionAustralia, 1, 1, 7, 0, u"King-size (70.0-78.0g)"},
      {kEggRegionNewZealand, 1, 1, 3, 0, u"6 (Standard) (53g)"},
      {kEggRegionGeneric, 1, 1, 1, 0, u"Size 7 (<45g)"},
      {kEggRegionCustom, 1, 1, 3, 1, u""},
      {9, 1, 0, 6, 0, u"Extra Large"},  // unknown schemes read as the United States
      {kEggRegionNotSet, 1, 0, 7, 0, u"Jumbo"},
      {kEggRegionUnitedStates, 1, 1, 0, 1, u""},
      {kEggRegionGeneric, 1, 1, 9, 1, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(EggSizeClassText(c.region, c.grams, c.withRange, c.sizeClass, c.hidden), QString::fromUtf16(c.expected))
        << c.region << "/" << c.sizeClass;
}

TEST(EggSizes, AFieldTakesTheTextTerminatedAndCut) {
  char16_t text[8];
  std::fill(std::begin(text), std::end(text), u'x');
  // "Peewee (>35g)" needs 13 units. The field keeps seven and the terminator, and the 0 returned
  // reports the cut.
  EXPECT_EQ(CopyToField(text, EggSizeClassText(kEggRegionUnitedStates, 1, 1, 1, 0)), 0);
  EXPECT_EQ(QString::fromUtf16(text), "Peewee ");
  // An empty text counts as fitting, and its terminator must overwrite the earlier "P".
  EXPECT_EQ(CopyToField(text, EggSizeClassText(kEggRegionCustom, 1, 1, 1, 0)), 1);
  EXPECT_EQ(text[0], u'\0');
}

TEST(EggSizes, DefaultSchemeFollowsTheCountry) {
  const struct {
    int geoId;
    int region;
  } cases[] = {{39, kEggRegionCanada},      {94, kEggRegionEurope},       {242, kEggRegionEurope},
               {15126, kEggRegionEurope},   {12, kEggRegionAustralia},    {336, kEggRegionAustralia},
               {183, kEggRegionNewZealand}, {347, kEggRegionNewZealand},  {244, kEggRegionUnitedStates},
               {0, kEggRegionUnitedStates}, {203, kEggRegionUnitedStates}};
  for (const auto& c : cases) EXPECT_EQ(EggRegionOfGeoId(c.geoId), c.region) << c.geoId;

  for (const auto& [lcid, region] : {std::pair{1031u, kEggRegionEurope}, {3084u, kEggRegionCanada},
                                     {3081u, kEggRegionAustralia}, {1033u, kEggRegionUnitedStates}}) {
    // The state is shared by the whole process, so each locale has to be in force before the
    // default is asked for.
    SetRegionalState(RegionalStateForLocale(lcid));
    EXPECT_EQ(DefaultEggRegion(), region) << lcid;
  }
  // Puts back a default state so that later tests don't inherit the last locale. EXPECT_EQ doesn't
  // leave the function on failure, so this line is still reached then.
  SetRegionalState(RegionalState{});
}

TEST(EggSizes, CustomNamesMustBeGivenAndDistinct) {
  int failed = 0;
  QString message;
  QString empty[kEggSizeClasses];
  EXPECT_EQ(ValidateCustomEggSizes(empty, &failed, &message), 0);
  // Positions are reported from 1, not as array indexes.
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(message, "At least one value must be entered");

  QString names[kEggSizeClasses] = {"Tiny", "Large", "", "Medium", "", "large", "Huge", ""};
  EXPECT_EQ(ValidateCustomEggSizes(names, &failed, &message), 0);
  // "Large" and "large" clash because case is ignored, and the first of the two is reported: index
  // 1, position 2. The repeated empty names are no duplicates.
  EXPECT_EQ(failed, 2);
  EXPECT_EQ(message, "Value is duplicated");

  names[5] = "Grand";
  EXPECT_EQ(ValidateCustomEggSizes(names, &failed, &message), 1);
  const QString others[] = {"", "Müller"};
  // Ignoring case must work beyond ASCII too: "Ü" matches "ü".
  EXPECT_EQ(IsUniqueText("MÜLLER", others, 2), 0);
  // An empty text counts as unique although the list holds one.
  EXPECT_EQ(IsUniqueText("", others, 2), 1);
}

}  // namespace
