/*
 * Pins the texts shown for weights, volumes and egg weights, in long words such as "2 Pounds 3
 * Ounces" and short ones such as "2 lb 3 oz". The formatters write into a caller's buffer and
 * depend on the region in force, so tests with fixed texts set en_US first. The last test runs
 * sample texts through each locale and expects the same words around localized numbers.
 */
#include "core/quantities/QuantityText.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/Hundredths.h"
#include "core/quantities/Quantity.h"
#include "support/LanguageCases.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The three formatters under test share this signature, so one helper serves them. The buffer
// starts with other text, which shows whether an empty result is really written.
std::u16string Shown(int (*format)(uint32_t, char16_t*, int, int), uint32_t value, bool longWords) {
  char16_t text[64] = u"garbage";
  format(value, text, 64, longWords ? 1 : 0);
  return text;
}

}  // namespace

// Kilograms show three decimals and volumes two, and a fraction of zero is left out. The choice of
// whole number and singular follows the rounded value: 1999 ml reads "2 Liters" and 999 ml "1
// Liter". 34 fluid ounces are 0.2656 gallons, shown as 0.27. An amount of zero with a known unit
// gives an empty text, and an unknown unit gives "?".
TEST(QuantityText, DisplayTextsInLongAndShortWords) {
  const ScopedRegionLanguage english("en_US");
  struct Case {
    uint32_t quantity;
    const char16_t* longText;
    const char16_t* shortText;
  } const cases[] = {
      {3500, u"2 Pounds 3 Ounces", u"2 lb 3 oz"},
      {1600, u"1 Pound", u"1 lb"},
      {100, u"1 Ounce", u"1 oz"},
      {13800, u"8 Pounds 10 Ounces", u"8 lb 10 oz"},
      {100001, u"1 Kilogram", u"1 kg"},
      {150001, u"1.500 Kilograms", u"1.500 kg"},
      {50001, u"0.500 Kilograms", u"0.500 kg"},
      {99201, u"0.992 Kilograms", u"0.992 kg"},
      {12802, u"1 Gallon", u"1 gal"},
      {3402, u"0.27 Gallons", u"0.27 gal"},
      {3202, u"0.25 Gallons", u"0.25 gal"},
      {3203, u"1 Quart", u"1 qt"},
      {4803, u"1.50 Quarts", u"1.50 qt"},
      {378504, u"3.79 Liters", u"3.79 l"},
      {100004, u"1 Liter", u"1 l"},
      {199904, u"2 Liters", u"2 l"},
      {99904, u"1 Liter", u"1 l"},
      {5004, u"0.05 Liters", u"0.05 l"},
      {4, u"", u""},
      {1, u"", u""},
      {9797, u"?", u"?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shown(FormatQuantity, c.quantity, true), c.longText) << c.quantity;
    EXPECT_EQ(Shown(FormatQuantity, c.quantity, false), c.shortText) << c.quantity;
  }
}

// FormatQuantityText reads unit codes 95 to 99 as body conditions and doesn't look at the amount
// for this, so 97 and 9797 give the same text. It accepts weights but not volumes, which become
// "?" here.
TEST(QuantityText, BodyConditionsAndWeightsInEventTexts) {
  const ScopedRegionLanguage english("en_US");
  struct Case {
    uint32_t quantity;
    const char16_t* text;
  } const cases[] = {
      {97, u"Normal Weight"},  {9797, u"Normal Weight"},  {95, u"Extremely Underweight"},
      {96, u"Underweight"},    {98, u"Overweight"},       {99, u"Extremely Overweight"},
      {100001, u"1 Kilogram"}, {150001, u"1.500 Kilograms"}, {50001, u"0.500 Kilograms"},
      {3500, u"2 Pounds 3 Ounces"}, {12802, u"?"},        {378504, u"?"},
      {1, u""},
  };
  for (const auto& c : cases) EXPECT_EQ(Shown(FormatQuantityText, c.quantity, true), c.text) << c.quantity;
  // The plain formatter doesn't know the condition codes, and gives "?" even though the amount is
  // 0.
  EXPECT_EQ(Shown(FormatQuantity, 97, true), u"?");
}

TEST(QuantityText, EggWeightTexts) {
  const ScopedRegionLanguage english("en_US");
  EXPECT_EQ(Shown(FormatDecimalWeight, 20500, true), u"2.05 Ounces");
  EXPECT_EQ(Shown(FormatDecimalWeight, 20500, false), u"2.05 oz");
  EXPECT_EQ(Shown(FormatDecimalWeight, 581201, true), u"58.12 grams");
  EXPECT_EQ(Shown(FormatDecimalWeight, 581201, false), u"58.12 gm");
  EXPECT_EQ(Shown(FormatDecimalWeight, 7001, true), u"0.70 grams");
  EXPECT_EQ(Shown(FormatDecimalWeight, 0, true), u"");
  EXPECT_EQ(Shown(FormatDecimalWeight, 1, true), u"");
  // With an amount of 0 the unknown unit doesn't matter and the text is empty; only an amount
  // above 0, as in the next row, brings out "?".
  EXPECT_EQ(Shown(FormatDecimalWeight, 7, true), u"");
  EXPECT_EQ(Shown(FormatDecimalWeight, 20507, true), u"?");
}

TEST(QuantityText, DisplayTextsAreCutToTheBuffer) {
  const ScopedRegionLanguage english("en_US");
  char16_t text[5];
  // Four characters and the terminator fill the buffer, and 0 reports the cut. The short text
  // below fits and gives 1.
  EXPECT_EQ(FormatQuantity(3500, text, 5, 1), 0);
  EXPECT_EQ(std::u16string(text), u"2 Po");
  char16_t room[20];
  EXPECT_EQ(FormatQuantity(3500, room, 20, 0), 1);
}

// Every number in a weight, volume, egg weight or percentage text has the region's
// digits and decimal mark (its words as they are), in every region: the text is the
// English one with its numbers as AmountFieldText shows them.
TEST(QuantityText, EveryRegionShowsItsDigitsAndDecimalMark) {
  const struct {
    const char* what;
    // A function instead of a finished text, because the formatting must run after the region has
    // been set. A text made while the table is built would keep the region of that moment.
    std::function<std::u16string()> shown;
    QString stored;  // "|": the parts between the numbers
    std::vector<QString> numbers;
  } cases[] = {
      {"kilograms", [] { return Shown(FormatQuantity, 150001, true); }, u"%1 Kilograms"_s, {u"1.500"_s}},
      {"gallons", [] { return Shown(FormatQuantity, 3402, false); }, u"%1 gal"_s, {u"0.27"_s}},
      {"quarts", [] { return Shown(FormatQuantity, 4803, true); }, u"%1 Quarts"_s, {u"1.50"_s}},
      {"liters", [] { return Shown(FormatQuantity, 378504, true); }, u"%1 Liters"_s, {u"3.79"_s}},
      {"whole liters", [] { return Shown(FormatQuantity, 1299904, true); }, u"%1 Liters"_s, {u"13"_s}},
      {"pounds and ounces", [] { return Shown(FormatQuantity, 13800, true); }, u"%1 Pounds %2 Ounces"_s,
       {u"8"_s, u"10"_s}},
      {"weight", [] { return Shown(FormatQuantityText, 250001, false); }, u"%1 kg"_s, {u"2.500"_s}},
      {"egg weight", [] { return Shown(FormatDecimalWeight, 581201, true); }, u"%1 grams"_s, {u"58.12"_s}},
      {"total", [] { return QuantityTotalText(123456789, kUnitKilograms, 0).toStdU16String(); }, u"%1 kg"_s,
       {u"123456.789"_s}},
      {"cream", [] {
         char16_t text[16] = {};
         FormatHundredths(1205, text, 16, 0);
         return std::u16string(text);
       },
       u"%1"_s, {u"12.05"_s}},
      {"no cream", [] {
         char16_t text[16] = {};
         FormatHundredths(0, text, 16, 1);
         return std::u16string(text);
       },
       u"%1"_s, {u"0.00"_s}},
  };
  const QList<QLocale> locales = EveryLocale();
  ASSERT_FALSE(locales.isEmpty());
  for (const QLocale& locale : locales) {
    // Stays alive for the whole pass, so the formatters called below run under this locale.
    const ScopedRegionLanguage region(locale);
    // The words stay English: the region chooses the numbers, the language file the words.
    for (const auto& c : cases) {
      QString expected = c.stored;
      // Each call to arg replaces the lowest placeholder left, so the numbers must be listed in
      // the order of %1 and %2: "8" goes to the pounds, then "10" to the ounces. The copy in
      // expected leaves the pattern intact for the next locale.
      for (const QString& number : c.numbers) expected = expected.arg(AmountFieldText(number, locale));
      EXPECT_EQ(QString::fromStdU16String(c.shown()), expected) << c.what << " in " << locale.name().toStdString();
    }
  }
}
