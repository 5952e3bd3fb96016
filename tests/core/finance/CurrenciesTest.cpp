// The built-in currencies and the default currency of a country, what a currency code
// may be, and how amounts, balances and rates read.
#include "core/finance/Currencies.h"
#include "core/finance/MoneyText.h"
#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "support/LanguageCases.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Looks a number up by scanning the whole table. A number the table does not hold gives a null
// string, which matches no expected code, so a failed lookup shows up as an ordinary mismatch.
QString CodeOf(int number) {
  for (const BuiltInCurrency& currency : BuiltInCurrencyTable)
    if (currency.number == number) return QString::fromUtf16(currency.code);
  return {};
}

}  // namespace

TEST(Currencies, CountryGivesItsBuiltInCurrency) {
  // The table names codes rather than currency numbers, so the numbers may change without touching
  // the cases. An id of 0 still has to give a currency, here USD.
  const struct {
    int geoId;
    const char16_t* code;
  } cases[] = {{94, u"EUR"},  {163, u"EUR"},  {10028789, u"EUR"}, {244, u"USD"}, {0, u"USD"},
               {203, u"USD"}, {12, u"AUD"},   {39, u"CAD"},       {223, u"CHF"}, {242, u"GBP"},
               {15126, u"GBP"}, {183, u"NZD"}, {81, u"DKK"},      {166, u"MXN"}, {220, u"NOK"},
               {221, u"SEK"}};
  for (const auto& c : cases) EXPECT_EQ(CodeOf(BuiltInCurrencyOfGeoId(c.geoId)), QString::fromUtf16(c.code)) << c.geoId;
}

TEST(Currencies, ChosenLocaleGivesTheDefaultCurrency) {
  const struct {
    QLocale locale;
    const char16_t* code;
  } cases[] = {{QLocale(QLocale::German, QLocale::Germany), u"EUR"},
               {QLocale(QLocale::English, QLocale::UnitedStates), u"USD"},
               {QLocale(QLocale::French, QLocale::Canada), u"CAD"},
               {QLocale(QLocale::English, QLocale::UnitedKingdom), u"GBP"},
               // Countries without a locale of the language table still find their currency.
               {QLocale(QLocale::Maltese, QLocale::Malta), u"EUR"},
               {QLocale(QLocale::Danish, QLocale::Greenland), u"DKK"},
               {QLocale(QLocale::Japanese, QLocale::Japan), u"USD"}};
  for (const auto& c : cases) {
    RegionalState state;
    state.locale = c.locale;
    // GetDefaultCurrencyForLocale takes no argument, so the case's locale reaches it only through
    // this shared regional state, which must be set before each call.
    SetRegionalState(state);
    EXPECT_EQ(CodeOf(GetDefaultCurrencyForLocale()), QString::fromUtf16(c.code)) << c.locale.name().toStdString();
  }
  // Puts a default state back; otherwise the locale of the last case would stay in force for tests
  // that run later in the same process.
  SetRegionalState(RegionalState{});
}

TEST(Currencies, CodeIsThreeLetters) {
  // Upper, lower and mixed case are equally acceptable.
  for (const char16_t* code : {u"USD", u"eur", u"NzD"}) EXPECT_TRUE(IsCurrencyCode(QString::fromUtf16(code)));
  // Covers empty, too short, too long, a digit and a space. The last one starts with a real letter
  // outside A to Z, so a Unicode letter test would wrongly let it through.
  for (const char16_t* code : {u"", u"US", u"USDX", u"U5D", u"U D", u"\u00C4BC"})
    EXPECT_FALSE(IsCurrencyCode(QString::fromUtf16(code))) << QString::fromUtf16(code).toStdString();
}

// Amounts are whole hundredths and rates are whole ten-thousandths, so 1234 reads 12.34 and 10005
// reads 1.0005. The last argument of FormatMoneyAmount puts the symbol behind the digits when
// true.
TEST(MoneyText, AmountsBalancesAndRates) {
  const ScopedRegionLanguage english("en_US");
  EXPECT_EQ(FormatMoneyAmount(1234, QStringLiteral("$"), false), QStringLiteral("$12.34"));
  EXPECT_EQ(FormatMoneyAmount(1234, QStringLiteral("$"), true), QStringLiteral("12.34$"));
  EXPECT_EQ(FormatMoneyAmount(1205, QStringLiteral("A$"), false), QStringLiteral("A$12.05"));
  EXPECT_EQ(FormatMoneyAmount(-1234, QStringLiteral("$"), false), QStringLiteral("$-12.34"));
  EXPECT_EQ(FormatAccountBalance(1205, QStringLiteral("USD")), QStringLiteral("12.05 USD"));
  // An empty currency code still leaves the separating space behind the amount.
  EXPECT_EQ(FormatAccountBalance(7, QString()), QStringLiteral("0.07 "));
  EXPECT_EQ(FormatExchangeRate(10005), QStringLiteral("1.0005"));
  EXPECT_EQ(FormatExchangeRate(15000), QStringLiteral("1.5000"));
  EXPECT_EQ(FormatExchangeRate(999999999), QStringLiteral("99999.9999"));
  // A zero rate reads as empty text, not as 0.0000.
  EXPECT_EQ(FormatExchangeRate(0), QString());
}

// The value is whole * scale + fraction, with the fraction taken as a plain count: "12" and "5" at
// scale 100 give 1205, not 1250. Empty parts count as zero and spaces around the whole part are
// ignored. Text that is no number, a minus sign in the fraction or a decimal mark inside the whole
// part gives -1.
TEST(MoneyText, TwoPartNumbers) {
  const struct {
    const char* whole;
    const char* fraction;
    int scale;
    int64_t value;
  } cases[] = {{"1", "5", 10000, 10005},     {"1", "5000", 10000, 15000}, {"", "", 10000, 0},
               {"12", "5", 100, 1205},        {"12", "50", 100, 1250},     {"", "07", 100, 7},
               {"99999", "9999", 10000, 999999999}, {" 3 ", "", 100, 300}, {"1a", "", 100, -1},
               {"1", "-5", 100, -1},
               // the digits of another script, as its user types them
               {"\u0661\u0662", "\u0665\u0660", 100, 1250}, {"\u06F1\u06F2", "\u06F5", 100, 1205},
               {"\u0967\u0968", "\u096B\u0966", 100, 1250}, {"\u0661\u066B", "", 100, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(TwoPartNumber(QString::fromUtf8(c.whole), QString::fromUtf8(c.fraction), c.scale), c.value)
        << c.whole << "/" << c.fraction;
}

// A rate's decimals are decimal places, whatever the other two-part boxes do.
TEST(MoneyText, ExchangeRateDecimalsArePlacesFilledOnTheRight) {
  // The decimals are padded with zeros on the right to four places: "08" becomes "0800" and the
  // rate 10800, where TwoPartNumber would make 10008 of it.
  const struct {
    const char* whole;
    const char* decimals;
    int64_t rate;
    const char* shown;
  } cases[] = {{"1", "08", 10800, "0800"},       {"1", "0005", 10005, "0005"}, {"1", "5", 15000, "5000"},
               {"1", "", 10000, ""},             {"", "25", 2500, "2500"},     {"99999", "9999", 999999999, "9999"},
               {"1", "12345", -1, "12345"},      {"1", "5x", -1, "5x"},        {"x", "5", -1, "5000"},
               {"\u0661", "\u0660\u0668", 10800, "0800"}};
  for (const auto& c : cases) {
    EXPECT_EQ(ExchangeRateFromParts(QString::fromUtf8(c.whole), QString::fromUtf8(c.decimals)), c.rate)
        << c.whole << "/" << c.decimals;
    // The decimals are judged without the whole part, so "5" becomes "5000" even beside an invalid
    // "x". Text that is empty, longer than four digits or not numeric comes back unchanged, and
    // digits of another script come back as 0 to 9.
    EXPECT_EQ(FourRateDecimals(QString::fromUtf8(c.decimals)), QString::fromUtf8(c.shown)) << c.decimals;
  }
}

// Amounts, balances and rates show with the region's digits, minus sign and decimal
// mark in every region, the sign still before the digits.
TEST(MoneyText, EveryRegionShowsItsDigitsMinusAndDecimalMark) {
  const QList<QLocale> locales = EveryLocale();
  // With an empty list the loop below would check nothing and the test would still pass.
  ASSERT_FALSE(locales.isEmpty());
  for (const QLocale& locale : locales) {
    const ScopedRegionLanguage region(locale);
    SCOPED_TRACE(locale.name().toStdString());
    // Only the number goes through the region's formatting. Symbols and codes are joined on
    // outside, since they must read the same in every region.
    const auto shown = [&locale](const char16_t* stored) { return AmountFieldText(stored, locale); };
    EXPECT_EQ(FormatMoneyAmount(1234, QStringLiteral("$"), false), u'$' + shown(u"12.34"));
    EXPECT_EQ(FormatMoneyAmount(-1234, QStringLiteral("kr"), true), shown(u"-12.34") + QStringLiteral("kr"));
    // The whole part of -5 hundredths is zero, so a sign taken from -5 / 100 would be lost; the
    // text must still be -0.05.
    EXPECT_EQ(FormatMoneyAmount(-5, QString(), false), shown(u"-0.05"));
    EXPECT_EQ(FormatAccountBalance(1205, QStringLiteral("EUR")), shown(u"12.05") + QStringLiteral(" EUR"));
    EXPECT_EQ(FormatAccountBalance(-99999999, QStringLiteral("EUR")), shown(u"-999999.99") + QStringLiteral(" EUR"));
    EXPECT_EQ(FormatExchangeRate(10005), shown(u"1.0005"));
    EXPECT_EQ(FormatExchangeRate(0), QString());
  }
}
