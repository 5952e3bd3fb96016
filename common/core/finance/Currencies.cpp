/*
 * Holds the table of built-in currencies and picks one of them for a country. The chosen locale is
 * turned into a country id, which is looked up in a second table that answers a currency number.
 * Only these numbers tie the two tables together, so one changed here must be changed in both.
 */
#include "core/finance/Currencies.h"

#include "core/settings/LocaleTable.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>

// Rows do not stand in number order: USD has number 1 but is the sixth row. A number must be
// matched against the first field, never used as an index.
const BuiltInCurrency BuiltInCurrencyTable[11] = {
    {2, u"AUD", kTextAustralianDollar, u"A$", 0},
    {3, u"CAD", kTextCanadianDollar, u"C$", 0},
    {4, u"CHF", kTextSwissFranc, u"Fr", 0},
    {5, u"EUR", kTextEUEuro, u"\u20AC", 0},
    {6, u"GBP", kTextBritishPound, u"\u00A3", 0},
    {1, u"USD", kTextUnitedStatesDollar, u"$", 0},
    {7, u"NZD", kTextNewZealandDollar, u"NZ$", 0},
    {8, u"DKK", kTextDanishKrone, u"DKK", 0},
    {9, u"MXN", kTextMexicanPeso, u"Mex$", 0},
    {10, u"NOK", kTextNorwegianKrone, u"NOK", 0},
    {11, u"SEK", kTextSwedishKrona, u"SEK", 0},
};

namespace {

struct CurrencyCountries {
  int currency;
  std::initializer_list<int> geoIds;
};

// The countries (GEO ids) that pay in a built-in currency other than the US dollar.
const std::array kCurrencyCountries = {
    CurrencyCountries{2, {12, 133, 180, 236, 304, 309, 311, 313, 325, 336}},
    CurrencyCountries{3, {39}},
    CurrencyCountries{4, {145, 223}},
    CurrencyCountries{5, {8,   14,  21,  59,  68,  70,  77,  84,  94,  98,  118, 143, 147, 158, 163, 176, 193,
                          206, 212, 214, 217, 253, 264, 270, 310, 317, 319, 321, 330, 331, 31706, 10028789,
                          161832015}},
    CurrencyCountries{6, {114, 242, 314, 324, 328, 342, 348, 15126}},
    CurrencyCountries{7, {183, 312, 335, 339, 347}},
    CurrencyCountries{8, {61, 81, 93}},
    CurrencyCountries{9, {166}},
    CurrencyCountries{10, {177, 220, 306}},
    CurrencyCountries{11, {221}},
};

}  // namespace

// The first list holding the id wins, so an id belongs in one list only. For example, 223 stands
// in the list of currency 4, which answers CHF.
int BuiltInCurrencyOfGeoId(int geoId) {
  for (const CurrencyCountries& entry : kCurrencyCountries)
    if (std::find(entry.geoIds.begin(), entry.geoIds.end(), geoId) != entry.geoIds.end()) return entry.currency;
  return 1;
}

int GetDefaultCurrencyForLocale() { return BuiltInCurrencyOfGeoId(GeoIdOfLocale(RegionalLocale())); }

bool IsCurrencyCode(const QString& code) {
  // The ranges are spelled out because QChar::isLetter would also accept letters outside A to Z.
  return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) {
           return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
         });
}
