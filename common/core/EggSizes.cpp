#include "core/EggSizes.h"

#include "core/CaseFold.h"
#include "core/LocaleTable.h"
#include "core/RegionalState.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"

#include <algorithm>
#include <array>

namespace {

struct SizeText {
  int number;  // 0: the class is not part of the scheme
  const char16_t* text;
};

struct SizeClass {
  SizeText name;
  SizeText grams;
  SizeText ounces;
};

using Scheme = std::array<SizeClass, kEggSizeClasses>;

constexpr SizeClass kHidden = {{0, u""}, {0, u""}, {0, u""}};

constexpr Scheme kGeneric = {{
    {{11690, u"Size 7"}, {11698, u"(<45g)"}, {11706, u"(<1.59oz)"}},
    {{11691, u"Size 6"}, {11699, u"(45-50g)"}, {11707, u"(1.59-1.76oz)"}},
    {{11692, u"Size 5"}, {11700, u"(50-55g)"}, {11708, u"(1.76-1.94oz)"}},
    {{11693, u"Size 4"}, {11701, u"(55-60g)"}, {11709, u"(1.94-2.12oz)"}},
    {{11694, u"Size 3"}, {11702, u"(60-65g)"}, {11710, u"(2.12-2.29oz)"}},
    {{11695, u"Size 2"}, {11703, u"(65-70g)"}, {11711, u"(2.29-2.47oz)"}},
    {{11696, u"Size 1"}, {11704, u"(70-75g)"}, {11712, u"(2.47-2.65oz)"}},
    {{11697, u"Size 0"}, {11705, u"(>75g)"}, {11713, u"(>2.65oz)"}},
}};

constexpr Scheme kUnitedStates = {{
    {{11714, u"Peewee"}, {11716, u"(>35g)"}, {11719, u"(>1.25oz)"}},
    {{11722, u"Small"}, {11723, u"(>43g)"}, {11726, u"(>1.50oz)"}},
    {{11729, u"Medium"}, {11732, u"(>50g)"}, {11738, u"(>1.75oz)"}},
    {{11744, u"Large"}, {11746, u"(>57g)"}, {11751, u"(>2.00oz)"}},
    kHidden,
    {{11756, u"Extra Large"}, {11758, u"(>64g)"}, {11762, u"(>2.25oz)"}},
    {{11766, u"Jumbo"}, {11769, u"(>71g)"}, {11774, u"(>2.50oz)"}},
    kHidden,
}};

constexpr Scheme kCanada = {{
    {{11714, u"Peewee"}, {11717, u"(<41g)"}, {11720, u"(<1.45oz)"}},
    {{11722, u"Small"}, {11724, u"(42-48g)"}, {11727, u"(1.48-1.69oz)"}},
    {{11729, u"Medium"}, {11733, u"(49-55g)"}, {11739, u"(1.70-1.94oz)"}},
    {{11744, u"Large"}, {11747, u"(56-62g)"}, {11752, u"(1.95-2.19oz)"}},
    kHidden,
    {{11756, u"Extra Large"}, {11759, u"(63-69g)"}, {11763, u"(2.20-2.43oz)"}},
    {{11766, u"Jumbo"}, {11770, u"(>69g)"}, {11775, u"(>2.43oz)"}},
    kHidden,
}};

constexpr Scheme kEurope = {{
    kHidden,
    kHidden,
    {{11722, u"Small"}, {11725, u"(<53g)"}, {11728, u"(<1.87oz)"}},
    {{11729, u"Medium"}, {11734, u"(53-63g)"}, {11740, u"(1.87-2.22oz)"}},
    kHidden,
    {{11744, u"Large"}, {11748, u"(63-73g)"}, {11753, u"(2.23-2.57oz)"}},
    {{11757, u"Very Large"}, {11760, u"(>73g)"}, {11764, u"(>2.57oz)"}},
    kHidden,
}};

constexpr Scheme kAustralia = {{
    kHidden,
    {{11729, u"Medium"}, {11735, u"(42.0-49.9g)"}, {11741, u"(1.48-1.76oz)"}},
    {{11744, u"Large"}, {11749, u"(50.0-58.2g)"}, {11754, u"(1.77-2.05oz)"}},
    {{11756, u"Extra Large"}, {11761, u"(58.3-66.6g)"}, {11765, u"(2.06-2.35oz)"}},
    kHidden,
    {{11766, u"Jumbo"}, {11771, u"(66.7-70.0g)"}, {11776, u"(2.36-2.47oz)"}},
    {{11768, u"King-size"}, {11772, u"(70.0-78.0g)"}, {11777, u"(2.47-2.75oz)"}},
    kHidden,
}};

constexpr Scheme kNewZealand = {{
    {{11715, u"4 (Pullet)"}, {11718, u"(35g)"}, {11721, u"(1.23oz)"}},
    {{11730, u"5 (Medium)"}, {11736, u"(44g)"}, {11742, u"(1.55oz)"}},
    {{11731, u"6 (Standard)"}, {11737, u"(53g)"}, {11743, u"(1.87oz)"}},
    kHidden,
    {{11745, u"7 (Large)"}, {11750, u"(62g)"}, {11755, u"(2.19oz)"}},
    {{11767, u"8 (Jumbo)"}, {11773, u"(68g)"}, {11778, u"(2.40oz)"}},
    kHidden,
    kHidden,
}};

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

QString EggSizeClassText(int region, int grams, int withRange, int sizeClass, int includeHidden) {
  if (region == kEggRegionCustom || sizeClass < 1 || sizeClass > kEggSizeClasses) return {};
  const SizeClass* entry = &SchemeOf(region)[size_t(sizeClass - 1)];
  if (entry->name.number == 0) {
    if (!includeHidden) return {};
    entry = &kGeneric[size_t(sizeClass - 1)];
  }
  QString text = TextOf(entry->name);
  if (withRange && !text.isEmpty()) text += u' ' + TextOf(grams == 1 ? entry->grams : entry->ounces);
  return text;
}

int GetEggSizeClassText(int region, int grams, int withRange, int16_t sizeClass, int includeHidden, char16_t* text,
                        int capacity) {
  CopyToBuffer(EggSizeClassText(region, grams, withRange, sizeClass, includeHidden), text, capacity);
  return 1;
}

int EggRegionOfGeoId(int geoId) {
  if (geoId == kCanadaGeoId) return kEggRegionCanada;
  if (Contains(kEuropeGeoIds, geoId)) return kEggRegionEurope;
  if (Contains(kAustraliaGeoIds, geoId)) return kEggRegionAustralia;
  if (Contains(kNewZealandGeoIds, geoId)) return kEggRegionNewZealand;
  return kEggRegionUnitedStates;
}

int DefaultEggRegion() { return EggRegionOfGeoId(GeoIdOfLocale(RegionalLocale())); }

int IsUniqueText(const QString& text, const QString* others, int count) {
  if (text.isEmpty()) return 1;
  for (int i = 0; i < count; ++i)
    if (!others[i].isEmpty() && EqualsIgnoringCase(text.toStdU16String(), others[i].toStdU16String())) return 0;
  return 1;
}

int ValidateCustomEggSizes(const QString (&names)[kEggSizeClasses], int* failedClass, QString* message) {
  if (std::all_of(std::begin(names), std::end(names), [](const QString& name) { return name.isEmpty(); })) {
    if (failedClass) *failedClass = 1;
    if (message) *message = Text(10531, u"At least one value must be entered");
    return 0;
  }
  for (int sizeClass = 1; sizeClass < kEggSizeClasses; ++sizeClass) {
    if (IsUniqueText(names[sizeClass - 1], &names[sizeClass], kEggSizeClasses - sizeClass)) continue;
    if (failedClass) *failedClass = sizeClass;
    if (message) *message = Text(10530, u"Value is duplicated");
    return 0;
  }
  return 1;
}
