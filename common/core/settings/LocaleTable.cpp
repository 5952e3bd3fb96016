/*
 * Converts between Qt locales, LCIDs and GEO ids by walking constant tables from the top. The
 * first table serves every lookup; the second adds countries for GEO ids alone. Row order carries
 * meaning: the first row of a language is the answer for its territories that have no row. A
 * failed lookup gives null, 0 or the default locale, depending on the function, so callers must be
 * ready for these.
 */
#include "core/settings/LocaleTable.h"

#include <array>

namespace {

using L = QLocale;

// LCID = sub-language << 10 | primary language (default sort order).
constexpr std::array kLocales = {
    LocaleEntry{1033, L::English, L::UnitedStates, 244},
    LocaleEntry{2057, L::English, L::UnitedKingdom, 242},
    LocaleEntry{3081, L::English, L::Australia, 12},
    LocaleEntry{4105, L::English, L::Canada, 39},
    LocaleEntry{5129, L::English, L::NewZealand, 183},
    LocaleEntry{6153, L::English, L::Ireland, 68},
    LocaleEntry{7177, L::English, L::SouthAfrica, 209},
    LocaleEntry{16393, L::English, L::India, 113},
    LocaleEntry{1030, L::Danish, L::Denmark, 61},
    LocaleEntry{1031, L::German, L::Germany, 94},
    LocaleEntry{2055, L::German, L::Switzerland, 223},
    LocaleEntry{3079, L::German, L::Austria, 14},
    LocaleEntry{4103, L::German, L::Luxembourg, 147},
    LocaleEntry{5127, L::German, L::Liechtenstein, 145},
    LocaleEntry{1032, L::Greek, L::Greece, 98},
    LocaleEntry{3082, L::Spanish, L::Spain, 217},
    LocaleEntry{2058, L::Spanish, L::Mexico, 166},
    LocaleEntry{11274, L::Spanish, L::Argentina, 11},
    LocaleEntry{1036, L::French, L::France, 84},
    LocaleEntry{2060, L::French, L::Belgium, 21},
    LocaleEntry{3084, L::French, L::Canada, 39},
    LocaleEntry{4108, L::French, L::Switzerland, 223},
    LocaleEntry{5132, L::French, L::Luxembourg, 147},
    LocaleEntry{1040, L::Italian, L::Italy, 118},
    LocaleEntry{2064, L::Italian, L::Switzerland, 223},
    LocaleEntry{1043, L::Dutch, L::Netherlands, 176},
    LocaleEntry{2067, L::Dutch, L::Belgium, 21},
    LocaleEntry{1044, L::NorwegianBokmal, L::Norway, 177},
    LocaleEntry{2068, L::NorwegianNynorsk, L::Norway, 177},
    LocaleEntry{1046, L::Portuguese, L::Brazil, 32},
    LocaleEntry{2070, L::Portuguese, L::Portugal, 193},
    LocaleEntry{1053, L::Swedish, L::Sweden, 221},
    LocaleEntry{2077, L::Swedish, L::Finland, 77},
    LocaleEntry{1035, L::Finnish, L::Finland, 77},
    LocaleEntry{1045, L::Polish, L::Poland, 191},
    LocaleEntry{1029, L::Czech, L::CzechRepublic, 75},
    LocaleEntry{1038, L::Hungarian, L::Hungary, 109},
    LocaleEntry{1049, L::Russian, L::Russia, 203},
    LocaleEntry{1041, L::Japanese, L::Japan, 122},
    LocaleEntry{2052, L::Chinese, L::China, 45},
};

// Countries without a locale of their own above, by their GEO ids: those whose currency
// or egg sizes differ from the United States' (for the farm's first default currency).
struct TerritoryGeoId {
  QLocale::Territory territory;
  int geoId;
};
// These rows have no LCID, so they appear neither in KnownLocales nor in the LCID lookups. Greek
// in Cyprus, for example, gets the LCID 1032 of Greece through its language, but the GEO id 59
// from here. No territory is repeated here or shared with the first table, so the order of these
// rows does not matter.
constexpr std::array kMoreTerritories = {
    TerritoryGeoId{L::Andorra, 8},        TerritoryGeoId{L::Cyprus, 59},
    TerritoryGeoId{L::Estonia, 70},       TerritoryGeoId{L::FaroeIslands, 81},
    TerritoryGeoId{L::Greenland, 93},     TerritoryGeoId{L::BritishIndianOceanTerritory, 114},
    TerritoryGeoId{L::Kiribati, 133},     TerritoryGeoId{L::Slovakia, 143},
    TerritoryGeoId{L::Monaco, 158},       TerritoryGeoId{L::Malta, 163},
    TerritoryGeoId{L::NauruTerritory, 180},        TerritoryGeoId{L::SaintPierreAndMiquelon, 206},
    TerritoryGeoId{L::Slovenia, 212},     TerritoryGeoId{L::SanMarino, 214},
    TerritoryGeoId{L::SvalbardAndJanMayen, 220}, TerritoryGeoId{L::TuvaluTerritory, 236},
    TerritoryGeoId{L::VaticanCity, 253},  TerritoryGeoId{L::Montenegro, 270},
    TerritoryGeoId{L::BouvetIsland, 306}, TerritoryGeoId{L::ChristmasIsland, 309},
    TerritoryGeoId{L::ClippertonIsland, 310}, TerritoryGeoId{L::CocosIslands, 311},
    TerritoryGeoId{L::CookIslands, 312},  TerritoryGeoId{L::DiegoGarcia, 314},
    TerritoryGeoId{L::FrenchGuiana, 317}, TerritoryGeoId{L::FrenchSouthernTerritories, 319},
    TerritoryGeoId{L::Guadeloupe, 321},   TerritoryGeoId{L::Guernsey, 324},
    TerritoryGeoId{L::HeardAndMcDonaldIslands, 325}, TerritoryGeoId{L::Jersey, 328},
    TerritoryGeoId{L::Martinique, 330},   TerritoryGeoId{L::Mayotte, 331},
    TerritoryGeoId{L::Niue, 335},         TerritoryGeoId{L::NorfolkIsland, 336},
    TerritoryGeoId{L::Pitcairn, 339},     TerritoryGeoId{L::SouthGeorgiaAndSouthSandwichIslands, 342},
    TerritoryGeoId{L::TokelauTerritory, 347},      TerritoryGeoId{L::TristanDaCunha, 348},
    TerritoryGeoId{L::IsleOfMan, 15126},  TerritoryGeoId{L::SaintMartin, 31706},
    TerritoryGeoId{L::AlandIslands, 10028789}, TerritoryGeoId{L::SaintBarthelemy, 161832015},
};

}  // namespace

// The span views static data, so it and pointers to its entries stay valid while the program runs.
std::span<const LocaleEntry> KnownLocales() { return kLocales; }

// The whole identifier must match; there is no fallback to the language. 1034 gives null although
// its primary language, 10, is also that of 3082. The entry belongs to the table and must not be
// freed.
const LocaleEntry* FindLocaleByLcid(uint32_t lcid) {
  for (const LocaleEntry& entry : kLocales)
    if (entry.lcid == lcid) return &entry;
  return nullptr;
}

// An exact row wins wherever it stands: English in Canada passes 1033 and still returns 4105.
// German in Belgium has no row and returns 1031, the first German one. Script is not compared, so
// Chinese in Taiwan returns 2052 as well.
uint32_t LcidOfLocale(const QLocale& locale) {
  const LocaleEntry* sameLanguage = nullptr;
  for (const LocaleEntry& entry : kLocales) {
    if (entry.language != locale.language()) continue;
    if (entry.territory == locale.territory()) return entry.lcid;
    // Only the first row of the language is remembered; a new row placed above it would change the
    // result for every territory without a row.
    if (!sameLanguage) sameLanguage = &entry;
  }
  return sameLanguage ? sameLanguage->lcid : 0;
}

// This does not always undo LcidOfLocale: German in Belgium becomes 1031, which comes back as
// German in Germany.
QLocale LocaleOfLcid(uint32_t lcid) {
  // No row has the LCID 0, so the test merely spares the search when no locale is chosen.
  const LocaleEntry* entry = lcid ? FindLocaleByLcid(lcid) : nullptr;
  return entry ? QLocale(entry->language, entry->territory) : QLocale();
}

// The language plays no part. A country in several rows must carry the same GEO id in each, as
// Switzerland does with 223 in its German, French and Italian rows, because the first row found
// decides.
int GeoIdOfLocale(const QLocale& locale) {
  for (const LocaleEntry& entry : kLocales)
    if (entry.territory == locale.territory()) return entry.geoId;
  // Reached only when no row of the first table has the territory.
  for (const TerritoryGeoId& entry : kMoreTerritories)
    if (entry.territory == locale.territory()) return entry.geoId;
  return 0;
}
