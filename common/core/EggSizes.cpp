/*
 * Names egg size classes by region, chooses a region from the user's locale and checks a set of
 * custom names. Each region has a scheme with one row per class, so a class number means the same
 * row everywhere and a region leaves unused rows hidden. A text request picks the scheme, then the
 * row, and joins the name with a weight range if wanted. The custom check stands apart from the
 * schemes and works on the caller's own names.
 */
#include "core/EggSizes.h"

#include "core/CaseFold.h"
#include "core/LocaleTable.h"
#include "core/RegionalState.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"

#include <algorithm>
#include <array>

namespace {

// A text number with its default text, kept as a pair so that the tables can be compile-time
// constants and the lookup happens when the text is asked for.
struct SizeText {
  int number;  // 0: the class is not part of the scheme
  const char16_t* text;
};

// One row of a scheme. Only the number of the name decides whether the class is hidden; the two
// ranges are not tested.
struct SizeClass {
  SizeText name;
  SizeText grams;
  SizeText ounces;
};

using Scheme = std::array<SizeClass, kEggSizeClasses>;

// Keeps the place of a class that a region does not use. Removing such a row instead would shift
// the classes after it to other numbers.
constexpr SizeClass kHidden = {{0, u""}, {0, u""}, {0, u""}};

// Doubles as the source of substitute names for classes hidden elsewhere, so its rows should all
// carry a name. The names count down as the classes go up: class 1 is Size 7 and class 8 is Size
// 0.
constexpr Scheme kGeneric = {{
    {{kTextSize7.number, kTextSize7.text}, {kTextUnder45g.number, kTextUnder45g.text}, {kTextUnder1_59oz.number, kTextUnder1_59oz.text}},
    {{kTextSize6.number, kTextSize6.text}, {kText4550g.number, kText4550g.text}, {kText1_591_76oz.number, kText1_591_76oz.text}},
    {{kTextSize5.number, kTextSize5.text}, {kText5055g.number, kText5055g.text}, {kText1_761_94oz.number, kText1_761_94oz.text}},
    {{kTextSize4.number, kTextSize4.text}, {kText5560g.number, kText5560g.text}, {kText1_942_12oz.number, kText1_942_12oz.text}},
    {{kTextSize3.number, kTextSize3.text}, {kText6065g.number, kText6065g.text}, {kText2_122_29oz.number, kText2_122_29oz.text}},
    {{kTextSize2.number, kTextSize2.text}, {kText6570g.number, kText6570g.text}, {kText2_292_47oz.number, kText2_292_47oz.text}},
    {{kTextSize1.number, kTextSize1.text}, {kText7075g.number, kText7075g.text}, {kText2_472_65oz.number, kText2_472_65oz.text}},
    {{kTextSize0.number, kTextSize0.text}, {kTextOver75g.number, kTextOver75g.text}, {kTextOver2_65oz.number, kTextOver2_65oz.text}},
}};

// Classes 5 and 8 are hidden, so Large is class 4 and Extra Large is class 6, not 5.
constexpr Scheme kUnitedStates = {{
    {{kTextPeewee.number, kTextPeewee.text}, {kTextOver35g.number, kTextOver35g.text}, {kTextOver1_25oz.number, kTextOver1_25oz.text}},
    {{kTextSmall.number, kTextSmall.text}, {kTextOver43g.number, kTextOver43g.text}, {kTextOver1_50oz.number, kTextOver1_50oz.text}},
    {{kTextMedium.number, kTextMedium.text}, {kTextOver50g.number, kTextOver50g.text}, {kTextOver1_75oz.number, kTextOver1_75oz.text}},
    {{kTextLarge.number, kTextLarge.text}, {kTextOver57g.number, kTextOver57g.text}, {kTextOver2_00oz.number, kTextOver2_00oz.text}},
    kHidden,
    {{kTextExtraLarge.number, kTextExtraLarge.text}, {kTextOver64g.number, kTextOver64g.text}, {kTextOver2_25oz.number, kTextOver2_25oz.text}},
    {{kTextJumbo.number, kTextJumbo.text}, {kTextOver71g.number, kTextOver71g.text}, {kTextOver2_50oz.number, kTextOver2_50oz.text}},
    kHidden,
}};

constexpr Scheme kCanada = {{
    {{kTextPeewee.number, kTextPeewee.text}, {kTextUnder41g.number, kTextUnder41g.text}, {kTextUnder1_45oz.number, kTextUnder1_45oz.text}},
    {{kTextSmall.number, kTextSmall.text}, {kText4248g.number, kText4248g.text}, {kText1_481_69oz.number, kText1_481_69oz.text}},
    {{kTextMedium.number, kTextMedium.text}, {kText4955g.number, kText4955g.text}, {kText1_701_94oz.number, kText1_701_94oz.text}},
    {{kTextLarge.number, kTextLarge.text}, {kText5662g.number, kText5662g.text}, {kText1_952_19oz.number, kText1_952_19oz.text}},
    kHidden,
    {{kTextExtraLarge.number, kTextExtraLarge.text}, {kText6369g.number, kText6369g.text}, {kText2_202_43oz.number, kText2_202_43oz.text}},
    {{kTextJumbo.number, kTextJumbo.text}, {kTextOver69g.number, kTextOver69g.text}, {kTextOver2_43oz.number, kTextOver2_43oz.text}},
    kHidden,
}};

// The names do not line up with the other regions: Medium is class 4 here but class 3 in the
// United States scheme. A class number therefore has to be shown with its region's scheme.
constexpr Scheme kEurope = {{
    kHidden,
    kHidden,
    {{kTextSmall.number, kTextSmall.text}, {kTextUnder53g.number, kTextUnder53g.text}, {kTextUnder1_87oz.number, kTextUnder1_87oz.text}},
    {{kTextMedium.number, kTextMedium.text}, {kText5363g.number, kText5363g.text}, {kText1_872_22oz.number, kText1_872_22oz.text}},
    kHidden,
    {{kTextLarge.number, kTextLarge.text}, {kText6373g.number, kText6373g.text}, {kText2_232_57oz.number, kText2_232_57oz.text}},
    {{kTextVeryLarge.number, kTextVeryLarge.text}, {kTextOver73g.number, kTextOver73g.text}, {kTextOver2_57oz.number, kTextOver2_57oz.text}},
    kHidden,
}};

constexpr Scheme kAustralia = {{
    kHidden,
    {{kTextMedium.number, kTextMedium.text}, {kText42_049_9g.number, kText42_049_9g.text}, {kText1_481_76oz.number, kText1_481_76oz.text}},
    {{kTextLarge.number, kTextLarge.text}, {kText50_058_2g.number, kText50_058_2g.text}, {kText1_772_05oz.number, kText1_772_05oz.text}},
    {{kTextExtraLarge.number, kTextExtraLarge.text}, {kText58_366_6g.number, kText58_366_6g.text}, {kText2_062_35oz.number, kText2_062_35oz.text}},
    kHidden,
    {{kTextJumbo.number, kTextJumbo.text}, {kText66_770_0g.number, kText66_770_0g.text}, {kText2_362_47oz.number, kText2_362_47oz.text}},
    {{kTextKingSize.number, kTextKingSize.text}, {kText70_078_0g.number, kText70_078_0g.text}, {kText2_472_75oz.number, kText2_472_75oz.text}},
    kHidden,
}};

// The digit inside a name is part of the text and not the class number: kText4Pullet belongs to
// class 1 and kText8Jumbo to class 6.
constexpr Scheme kNewZealand = {{
    {{kText4Pullet.number, kText4Pullet.text}, {kText35g.number, kText35g.text}, {kText1_23oz.number, kText1_23oz.text}},
    {{kText5Medium.number, kText5Medium.text}, {kText44g.number, kText44g.text}, {kText1_55oz.number, kText1_55oz.text}},
    {{kText6Standard.number, kText6Standard.text}, {kText53g.number, kText53g.text}, {kText1_87oz.number, kText1_87oz.text}},
    kHidden,
    {{kText7Large.number, kText7Large.text}, {kText62g.number, kText62g.text}, {kText2_19oz.number, kText2_19oz.text}},
    {{kText8Jumbo.number, kText8Jumbo.text}, {kText68g.number, kText68g.text}, {kText2_40oz.number, kText2_40oz.text}},
    kHidden,
    kHidden,
}};

// A region without a case of its own gets the United States scheme, so the result is always a
// valid reference. The custom region would land there too, which is why EggSizeClassText turns it
// away first.
const Scheme& SchemeOf(int region) {
  switch (region) {
    case kEggRegionGeneric: return kGeneric;
    case kEggRegionCanada: return kCanada;
    case kEggRegionEurope: return kEurope;
    case kEggRegionAustralia: return kAustralia;
    case kEggRegionNewZealand: return kNewZealand;
    default: return kUnitedStates;
  }
}

QString TextOf(const SizeText& text) { return Text(text.number, text.text); }

// GEO ids of the European countries and territories.
constexpr int kEuropeGeoIds[] = {6,   8,   14,  21,  25,  29,  35,  61,  68,  70,  75,  77,  81,  84,  90,  93,  94,
                                 98,  108, 109, 110, 118, 137, 140, 141, 143, 145, 147, 152, 158, 163, 176, 177, 191,
                                 193, 200, 212, 217, 220, 221, 223, 241, 242, 253, 270, 271, 306, 324, 328, 15126};
// Australia, its territories and neighbours.
constexpr int kAustraliaGeoIds[] = {12, 133, 180, 236, 304, 309, 311, 313, 325, 336};
// New Zealand and its associated islands.
constexpr int kNewZealandGeoIds[] = {183, 312, 335, 339, 347};
constexpr int kCanadaGeoId = 39;

template <size_t N>
bool Contains(const int (&ids)[N], int id) {
  return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

}  // namespace

// Gives an empty string for the custom region, for a class outside 1 to kEggSizeClasses, and for a
// hidden class unless includeHidden is set. The bounds test must come before the table is indexed.
QString EggSizeClassText(int region, int grams, int withRange, int sizeClass, int includeHidden) {
  if (region == kEggRegionCustom || sizeClass < 1 || sizeClass > kEggSizeClasses) return {};
  const SizeClass* entry = &SchemeOf(region)[size_t(sizeClass - 1)];
  if (entry->name.number == 0) {
    if (!includeHidden) return {};
    // The whole row is replaced, so the name and the range still belong together. Class 5 in the
    // United States, for example, becomes the generic Size 3 with the range of Size 3.
    entry = &kGeneric[size_t(sizeClass - 1)];
  }
  QString text = TextOf(entry->name);
  // Only a grams value of exactly 1 selects grams; other values, including other nonzero ones,
  // give ounces. The range is skipped when the name is empty, so no text starts with a space.
  if (withRange && !text.isEmpty()) text += u' ' + TextOf(grams == 1 ? entry->grams : entry->ounces);
  return text;
}

// Buffer form of EggSizeClassText. It returns 1 even when there is no text to show, so the result
// does not tell whether the class exists.
int GetEggSizeClassText(int region, int grams, int withRange, int16_t sizeClass, int includeHidden, char16_t* text,
                        int capacity) {
  CopyToBuffer(EggSizeClassText(region, grams, withRange, sizeClass, includeHidden), text, capacity);
  return 1;
}

// The lists share no id with each other or with Canada, so the order of the tests does not matter
// now; an id added to two lists would go to the earlier test. The generic and custom regions never
// come out of here.
int EggRegionOfGeoId(int geoId) {
  if (geoId == kCanadaGeoId) return kEggRegionCanada;
  if (Contains(kEuropeGeoIds, geoId)) return kEggRegionEurope;
  if (Contains(kAustraliaGeoIds, geoId)) return kEggRegionAustralia;
  if (Contains(kNewZealandGeoIds, geoId)) return kEggRegionNewZealand;
  return kEggRegionUnitedStates;
}

int DefaultEggRegion() { return EggRegionOfGeoId(GeoIdOfLocale(RegionalLocale())); }

// An empty text counts as unique and empty entries among the others are ignored, so several
// classes may be left without a name. Case is ignored, so "Large" and "LARGE" clash.
int IsUniqueText(const QString& text, const QString* others, int count) {
  if (text.isEmpty()) return 1;
  for (int i = 0; i < count; ++i)
    if (!others[i].isEmpty() && EqualsIgnoringCase(text.toStdU16String(), others[i].toStdU16String())) return 0;
  return 1;
}

// Returns 1 when the names are acceptable. On failure it returns 0 and fills failedClass, counted
// from 1, and message, either of which may be null; on success both are left as they were.
int ValidateCustomEggSizes(const QString (&names)[kEggSizeClasses], int* failedClass, QString* message) {
  // Tested first because the duplicate check accepts empty names and would let a completely empty
  // set through.
  if (std::all_of(std::begin(names), std::end(names), [](const QString& name) { return name.isEmpty(); })) {
    if (failedClass) *failedClass = 1;
    if (message) *message = Text(kTextAtLeastOneValueMustBe);
    return 0;
  }
  // Each name is compared with the later ones only, which covers every pair once; the last class
  // has none after it and needs no turn. If classes 3 and 6 match, class 3 is reported.
  for (int sizeClass = 1; sizeClass < kEggSizeClasses; ++sizeClass) {
    // names[sizeClass] is already the next class, because the array counts from 0: for class 3 the
    // comparison starts at names[3], the name of class 4.
    if (IsUniqueText(names[sizeClass - 1], &names[sizeClass], kEggSizeClasses - sizeClass)) continue;
    if (failedClass) *failedClass = sizeClass;
    if (message) *message = Text(kTextValueIsDuplicated);
    return 0;
  }
  return 1;
}
