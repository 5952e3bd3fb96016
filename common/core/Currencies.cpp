#include "core/Currencies.h"

#include "core/RegionalState.h"

#include <QLocale>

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

int GetDefaultCurrencyForLocale() {
  using T = QLocale::Territory;
  switch (RegionalLocale().territory()) {
    case T::Australia: return 2;
    case T::Canada: return 3;
    case T::Switzerland:
    case T::Liechtenstein: return 4;
    case T::Austria: case T::Belgium: case T::Croatia: case T::Cyprus: case T::Estonia: case T::Finland:
    case T::France: case T::Germany: case T::Greece: case T::Ireland: case T::Italy: case T::Latvia:
    case T::Lithuania: case T::Luxembourg: case T::Malta: case T::Netherlands: case T::Portugal:
    case T::Slovakia: case T::Slovenia: case T::Spain: case T::Andorra: case T::Monaco: case T::SanMarino:
    case T::VaticanCity: case T::Montenegro: return 5;
    case T::UnitedKingdom: return 6;
    case T::NewZealand: return 7;
    case T::Denmark: return 8;
    case T::Mexico: return 9;
    case T::Norway: return 10;
    case T::Sweden: return 11;
    default: return 1;
  }
}
