/*
 * Holds the built-in currencies and picks a default one from the country of the regional locale.
 * The locale becomes a GEO id, the id is searched in a list of countries per currency, and an id
 * found nowhere falls back to the US dollar.
 */
#include "core/Currencies.h"

#include "core/LocaleTable.h"
#include "core/RegionalState.h"

#include <algorithm>
#include <array>
#include <initializer_list>

// The first number of a row is the currency's id, not its position: id 1, the US dollar, stands
// sixth. Search by id instead of indexing with it.
const BuiltInCurrency BuiltInCurrencyTable[11] = {
    {2, u"AUD", 11790, u"Australian dollar", u"A$", 0},
    {3, u"CAD", 11791, u"Canadian dollar", u"C$", 0},
    {4, u"CHF", 11792, u"Swiss Franc", u"Fr", 0},
    {5, u"EUR", 11793, u"EU euro", u"\u20AC", 0},
    {6, u"GBP", 11794, u"British Pound", u"\u00A3", 0},
    {1, u"USD", 11795, u"United States dollar", u"$", 0},
    {7, u"NZD", 11796, u"New Zealand dollar", u"NZ$", 0},
    {8, u"DKK", 11797, u"Danish krone", u"DKK", 0},
    {9, u"MXN", 11798, u"Mexican peso", u"Mex$", 0},
    {10, u"NOK", 11799, u"Norwegian krone", u"NOK", 0},
    {11, u"SEK", 11800, u"Swedish krona", u"SEK", 0},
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

// For example 39 gives 3, the Canadian dollar, and an id in no list gives 1.
int BuiltInCurrencyOfGeoId(int geoId) {
  for (const CurrencyCountries& entry : kCurrencyCountries)
    if (std::find(entry.geoIds.begin(), entry.geoIds.end(), geoId) != entry.geoIds.end()) return entry.currency;
  return 1;
}

int GetDefaultCurrencyForLocale() { return BuiltInCurrencyOfGeoId(GeoIdOfLocale(RegionalLocale())); }

// Tests the form alone: three ASCII letters in either case. "usd" passes without being looked up
// in the table, while "US1" and an empty string fail.
bool IsCurrencyCode(const QString& code) {
  return code.size() == 3 && std::all_of(code.begin(), code.end(), [](QChar c) {
           return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
         });
}
