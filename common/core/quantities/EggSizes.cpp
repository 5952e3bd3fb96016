/*
 * Turns an egg size class into text, proposes a scheme from a geographical id and checks a farm's
 * own names. Each built-in scheme is a table of eight slots indexed by class - 1, and a slot the
 * scheme lacks holds kHidden so that later classes keep their numbers. EggSizeClassText picks the
 * table through SchemeOf and falls back on kGeneric for hidden slots when asked. The custom scheme
 * has no table: its names live with the caller, who passes them to ValidateCustomEggSizes.
 */
#include "core/quantities/EggSizes.h"

#include "core/texts/CaseFold.h"
#include "core/settings/LocaleTable.h"
#include "core/settings/RegionalState.h"
#include "core/texts/Texts.h"

#include <algorithm>
#include <array>

namespace {

// Number 0: the class is not part of the scheme.
using SizeText = TextId;

// One slot of a scheme. The name's number alone decides whether the slot is in use; the two ranges
// are the same class in grams and in ounces.
struct SizeClass {
  SizeText name;
  SizeText grams;
  SizeText ounces;
};

using Scheme = std::array<SizeClass, kEggSizeClasses>;

constexpr SizeClass kHidden = {{0, u""}, {0, u""}, {0, u""}};

// This table fills all eight slots, which lets EggSizeClassText use it for any class another
// scheme hides. A hidden slot here would break that fallback.
constexpr Scheme kGeneric = {{
    {{kTextSize7}, {kTextUnder45g}, {kTextUnder1_59oz}},
    {{kTextSize6}, {kText4550g}, {kText1_591_76oz}},
    {{kTextSize5}, {kText5055g}, {kText1_761_94oz}},
    {{kTextSize4}, {kText5560g}, {kText1_942_12oz}},
    {{kTextSize3}, {kText6065g}, {kText2_122_29oz}},
    {{kTextSize2}, {kText6570g}, {kText2_292_47oz}},
    {{kTextSize1}, {kText7075g}, {kText2_472_65oz}},
    {{kTextSize0}, {kTextOver75g}, {kTextOver2_65oz}},
}};

// The position is the class number, so the two gaps matter: without the first one, Extra Large
// would move from class 6 to class 5.
constexpr Scheme kUnitedStates = {{
    {{kTextPeewee}, {kTextOver35g}, {kTextOver1_25oz}},
    {{kTextSmall}, {kTextOver43g}, {kTextOver1_50oz}},
    {{kTextMedium}, {kTextOver50g}, {kTextOver1_75oz}},
    {{kTextLarge}, {kTextOver57g}, {kTextOver2_00oz}},
    kHidden,
    {{kTextExtraLarge}, {kTextOver64g}, {kTextOver2_25oz}},
    {{kTextJumbo}, {kTextOver71g}, {kTextOver2_50oz}},
    kHidden,
}};

constexpr Scheme kCanada = {{
    {{kTextPeewee}, {kTextUnder41g}, {kTextUnder1_45oz}},
    {{kTextSmall}, {kText4248g}, {kText1_481_69oz}},
    {{kTextMedium}, {kText4955g}, {kText1_701_94oz}},
    {{kTextLarge}, {kText5662g}, {kText1_952_19oz}},
    kHidden,
    {{kTextExtraLarge}, {kText6369g}, {kText2_202_43oz}},
    {{kTextJumbo}, {kTextOver69g}, {kTextOver2_43oz}},
    kHidden,
}};

// The same name can stand for another class in each scheme: Large is class 6 here, 4 in
// kUnitedStates and 3 in kAustralia. Compare classes by number, not by name.
constexpr Scheme kEurope = {{
    kHidden,
    kHidden,
    {{kTextSmall}, {kTextUnder53g}, {kTextUnder1_87oz}},
    {{kTextMedium}, {kText5363g}, {kText1_872_22oz}},
    kHidden,
    {{kTextLarge}, {kText6373g}, {kText2_232_57oz}},
    {{kTextVeryLarge}, {kTextOver73g}, {kTextOver2_57oz}},
    kHidden,
}};

constexpr Scheme kAustralia = {{
    kHidden,
    {{kTextMedium}, {kText42_049_9g}, {kText1_481_76oz}},
    {{kTextLarge}, {kText50_058_2g}, {kText1_772_05oz}},
    {{kTextExtraLarge}, {kText58_366_6g}, {kText2_062_35oz}},
    kHidden,
    {{kTextJumbo}, {kText66_770_0g}, {kText2_362_47oz}},
    {{kTextKingSize}, {kText70_078_0g}, {kText2_472_75oz}},
    kHidden,
}};

constexpr Scheme kNewZealand = {{
    {{kText4Pullet}, {kText35g}, {kText1_23oz}},
    {{kText5Medium}, {kText44g}, {kText1_55oz}},
    {{kText6Standard}, {kText53g}, {kText1_87oz}},
    kHidden,
    {{kText7Large}, {kText62g}, {kText2_19oz}},
    {{kText8Jumbo}, {kText68g}, {kText2_40oz}},
    kHidden,
    kHidden,
}};

// Not-set and unknown codes end in the default case. The custom code would too, so
// EggSizeClassText turns it away before calling this.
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

QString TextOf(const SizeText& text) { return Text(text); }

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

QString EggSizeClassText(int region, int grams, int withRange, int sizeClass, int includeHidden) {
  // The class is checked before it is used as an index, since the table access below has no bounds
  // check.
  if (region == kEggRegionCustom || sizeClass < 1 || sizeClass > kEggSizeClasses) return {};
  const SizeClass* entry = &SchemeOf(region)[size_t(sizeClass - 1)];
  if (entry->name.number == 0) {
    if (!includeHidden) return {};
    // The same slot of the generic table is used, range included: class 5 in the United States
    // scheme reads as Size 3.
    entry = &kGeneric[size_t(sizeClass - 1)];
  }
  QString text = TextOf(entry->name);
  // A name whose text is empty gets no range, so a weight never appears alone.
  if (withRange && !text.isEmpty()) text += u' ' + TextOf(grams == 1 ? entry->grams : entry->ounces);
  return text;
}

// No id is in more than one of the lists, so the order of these tests does not affect the result.
// A new id must go into one list only; an id in none of them gives the United States.
int EggRegionOfGeoId(int geoId) {
  if (geoId == kCanadaGeoId) return kEggRegionCanada;
  if (Contains(kEuropeGeoIds, geoId)) return kEggRegionEurope;
  if (Contains(kAustraliaGeoIds, geoId)) return kEggRegionAustralia;
  if (Contains(kNewZealandGeoIds, geoId)) return kEggRegionNewZealand;
  return kEggRegionUnitedStates;
}

// The answer is one of the five country schemes, never not-set, custom or generic.
int DefaultEggRegion() { return EggRegionOfGeoId(GeoIdOfLocale(RegionalLocale())); }

int IsUniqueText(const QString& text, const QString* others, int count) {
  // Empty names never clash, so a farm can leave several classes unnamed. With a count of 0 the
  // answer is 1 as well.
  if (text.isEmpty()) return 1;
  for (int i = 0; i < count; ++i)
    if (!others[i].isEmpty() && EqualsIgnoringCase(text.toStdU16String(), others[i].toStdU16String())) return 0;
  return 1;
}

int ValidateCustomEggSizes(const QString (&names)[kEggSizeClasses], int* failedClass, QString* message) {
  // When every name is empty the blame goes to class 1. Both output pointers may be null, and
  // neither output is written when the names pass.
  if (std::all_of(std::begin(names), std::end(names), [](const QString& name) { return name.isEmpty(); })) {
    if (failedClass) *failedClass = 1;
    if (message) *message = Text(kTextAtLeastOneValueMustBe);
    return 0;
  }
  // The last class needs no turn of its own, because each earlier class has already been compared
  // with it.
  for (int sizeClass = 1; sizeClass < kEggSizeClasses; ++sizeClass) {
    // Comparing only with later names covers each pair once. If classes 2 and 5 share a name,
    // class 2 is checked against the 6 names after it and is the one reported.
    if (IsUniqueText(names[sizeClass - 1], &names[sizeClass], kEggSizeClasses - sizeClass)) continue;
    if (failedClass) *failedClass = sizeClass;
    if (message) *message = Text(kTextValueIsDuplicated);
    return 0;
  }
  return 1;
}
