/*
 * Exercises packed weights and volumes, stored as an amount times 100 plus a unit code. Amounts
 * are counted in ounces for pounds, grams for kilograms, fluid ounces for gallons and quarts, and
 * millilitres for litres, while egg weights count hundredths of their unit. Values are converted
 * between units, read from a pair of edit texts and shown as such a pair again. The later tests
 * tie these paths together: the pair must agree with the list text, and the 64-bit conversion with
 * the packed one.
 */
#include "core/quantities/DecimalAmount.h"
#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityEntry.h"
#include "core/quantities/QuantityText.h"
#include "support/LanguageCases.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// 3500 is 35 ounces; at about 28.35 g each that is 992.23 g, rounded to 992 and packed with unit 1
// as 99201. Milk links volume to weight: 128 fluid ounces weigh 137.6 ounces, rounded to 138. An
// unknown source loses the amount, while an unknown target keeps it under the new code. In the
// last row 40,000,000 ounces exceed the largest packed amount in grams, so the result stops at
// that limit instead of wrapping.
TEST(Quantity, ConversionsUseTheFixedFactorsAndRoundHalfUp) {
  struct Case {
    const char* what;
    uint32_t result;
    uint32_t expected;
  } const cases[] = {
      {"2 lb 3 oz to kg: 992.23 g", ConvertQuantity(3500, kUnitKilograms), 99201},
      {"992 g back to 35 oz", ConvertQuantity(99201, kUnitPoundsOunces), 3500},
      {"1 gallon of milk weighs 137.6 oz", ConvertQuantity(12802, kUnitPoundsOunces), 13800},
      {"1 gallon in litres: 3785 ml", ConvertQuantity(12802, kUnitLiters), 378504},
      {"1 gallon of milk in kg", ConvertQuantity(12802, kUnitKilograms), 390101},
      {"1 litre to gallons: 33.81 fl oz", ConvertQuantity(100004, kUnitGallons), 3402},
      {"1 litre of milk in ounces", ConvertQuantity(100004, kUnitPoundsOunces), 3600},
      {"138 oz of milk in litres", ConvertQuantity(13800, kUnitLiters), 379604},
      {"quarts to gallons keep the amount", ConvertQuantity(3203, kUnitGallons), 3202},
      {"an unknown source gives 0", ConvertQuantity(3507, kUnitKilograms), 1},
      {"an unknown target keeps the amount", ConvertQuantity(3500, 9), 3509},
      {"weights only between 0 and 1", ConvertWeight(12802, kUnitPoundsOunces), 0},
      {"weight target outside keeps", ConvertWeight(3500, kUnitLiters), 3504},
      {"weight as quantity", ConvertWeight(3500, kUnitKilograms), 99201},
      {"2.05 oz egg in grams", ConvertDecimalWeight(20500, kDecimalGrams), 581201},
      {"58.12 g egg in ounces", ConvertDecimalWeight(581201, kDecimalOunces), 20500},
      {"same unit keeps", ConvertDecimalWeight(20500, kDecimalOunces), 20500},
      {"unknown unit keeps the hundredths", ConvertDecimalWeight(20507, kDecimalGrams), 20501},
      {"too large to encode is cut", ConvertQuantity(4000000000u, kUnitKilograms), kMaxQuantityAmount * 100 + 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

// The fraction is read by decimal place, so for kilograms "5" is 500 g, "05" is 50 g, and digits
// after the third are dropped. For pounds it is a plain count of ounces: "2" and "3" give 2 * 16 +
// 3 = 35. Half a gallon is 64 fluid ounces. A whole part that is no number or is negative counts
// as 0, and an unknown unit keeps its code with amount 0. The Chakma rows would fail if UTF-16
// units were counted as digits.
TEST(QuantityEntry, ReadingAPair) {
  struct Case {
    int unit;
    const char* whole;
    const char* fraction;
    uint32_t expected;
  } const cases[] = {
      {kUnitPoundsOunces, "2", "3", 3500},
      {kUnitKilograms, "1", "5", 150001},
      {kUnitKilograms, "1", "05", 105001},
      {kUnitKilograms, "1", "", 100001},
      {kUnitKilograms, "0", "1234567", 12301},
      {kUnitGallons, "1", "50", 19202},
      {kUnitGallons, "0", "5", 6402},
      {kUnitQuarts, "0", "25", 803},
      {kUnitLiters, "3", "79", 379004},
      {kUnitLiters, "2", "", 200004},
      {kUnitLiters, "\U00011139", "\U00011138\U0001113B", 325004},  // Chakma digits, two units each
      {kUnitKilograms, "\U00011137", "\U00011136\U0001113B", 105001},
      {kUnitKilograms, "x", "5", 50001},
      {kUnitPoundsOunces, "-1", "4", 400},
      {7, "3", "1", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuantityFromPair(c.unit, c.whole, c.fraction), c.expected)
        << c.unit << " " << c.whole << " " << c.fraction;
  }
  EXPECT_EQ(DecimalWeightFromPair(kDecimalOunces, "2", "05"), 20500u);
  // "1" means one tenth here: 58.10 grams, or 5810 hundredths.
  EXPECT_EQ(DecimalWeightFromPair(kDecimalGrams, "58", "1"), 581001u);
}

// Kilogram fractions keep three digits, so 1050 g shows "050"; two digits serve gallons, quarts
// and litres. 34 fluid ounces are 0.2656 gallons, shown as 27 hundredths. Rounding carries into
// the whole part: 1999 ml becomes "2" and "00". A whole gallon or kilogram has "0" as its
// fraction, but a whole litre has "00". An unknown unit is shown as pounds and ounces.
TEST(QuantityEntry, ShowingAPair) {
  struct Case {
    int unit;
    uint32_t amount;
    PairTexts expected;
  } const cases[] = {
      {kUnitPoundsOunces, 35, {"2", "3"}},
      {kUnitKilograms, 1500, {"1", "500"}},
      {kUnitKilograms, 1050, {"1", "050"}},
      {kUnitKilograms, 1000, {"1", "0"}},
      {kUnitGallons, 192, {"1", "50"}},
      {kUnitGallons, 34, {"0", "27"}},
      {kUnitGallons, 134, {"1", "05"}},
      {kUnitQuarts, 41, {"1", "28"}},
      {kUnitGallons, 128, {"1", "0"}},
      {kUnitQuarts, 40, {"1", "25"}},
      {kUnitLiters, 3785, {"3", "79"}},
      {kUnitLiters, 1999, {"2", "00"}},
      {kUnitLiters, 2000, {"2", "00"}},
      {kUnitLiters, 0, {"", ""}},
      {42, 35, {"2", "3"}},
  };
  for (const auto& c : cases) {
    const PairTexts shown = QuantityPairTexts(c.unit, c.amount);
    EXPECT_EQ(shown, c.expected) << c.unit << " " << c.amount << ": " << shown.whole.toStdString() << " "
                                 << shown.fraction.toStdString();
  }
  // A weight of zero shows zeros, unlike the litre row above, where both texts are empty.
  EXPECT_EQ(WeightPairTexts(kUnitKilograms, 0), (PairTexts{"0", "0"}));
  EXPECT_EQ(WeightPairTexts(kUnitPoundsOunces, 0), (PairTexts{"0", "0"}));
  EXPECT_EQ(DecimalWeightPairTexts(205), (PairTexts{"2", "05"}));
}

// The label between a pair's edits in every region: a decimal point shows as the
// region's decimal mark, the mark between pounds and ounces as its group mark, which no
// region shares with its decimal mark, so pounds and ounces never read as a decimal.
TEST(QuantityEntry, EverySeparatorLabelFollowsTheRegion) {
  const QList<QLocale> locales = EveryLocale();
  // Without any locale the loop would pass without checking anything.
  ASSERT_FALSE(locales.isEmpty());
  const std::vector<PairShape> shapes = {
      QuantityPairShape(kUnitPoundsOunces), QuantityPairShape(kUnitKilograms), QuantityPairShape(kUnitGallons),
      QuantityPairShape(kUnitQuarts),       QuantityPairShape(kUnitLiters),    WeightPairShape(kUnitPoundsOunces),
      WeightPairShape(kUnitKilograms),      DecimalWeightPairShape(kDecimalOunces), DecimalWeightPairShape(kDecimalGrams)};
  for (const QLocale& locale : locales) {
    SCOPED_TRACE(locale.name().toStdString());
    const ScopedRegionLanguage region(locale);
    for (const PairShape& shape : shapes) {
      // The separator in a shape is a marker, '.' or ',', and not the text on screen;
      // PairSeparatorText turns it into the region's mark.
      const bool decimals = shape.separator == u'.';
      EXPECT_EQ(PairSeparatorText(shape.separator), decimals ? locale.decimalPoint() : locale.groupSeparator());
      // The form without a locale takes the region in force, so both forms must agree while that
      // region is set.
      EXPECT_EQ(PairSeparatorText(shape.separator, locale), PairSeparatorText(shape.separator));
      if (!decimals) {
        EXPECT_NE(PairSeparatorText(shape.separator), locale.decimalPoint());
      }
    }
  }
}

TEST(QuantityEntry, ShapesOfThePairs) {
  EXPECT_EQ(QuantityPairShape(kUnitPoundsOunces), (PairShape{2, 2, u','}));
  EXPECT_EQ(QuantityPairShape(kUnitKilograms), (PairShape{2, 3, u'.'}));
  EXPECT_EQ(QuantityPairShape(kUnitLiters), (PairShape{2, 2, u'.'}));
  EXPECT_EQ(WeightPairShape(kUnitKilograms), (PairShape{2, 3, u'.'}));
  EXPECT_EQ(WeightPairShape(kUnitPoundsOunces), (PairShape{2, 2, u','}));
  EXPECT_EQ(DecimalWeightPairShape(kDecimalGrams), (PairShape{4, 2, u'.'}));
  EXPECT_EQ(DecimalWeightPairShape(kDecimalOunces), (PairShape{3, 2, u'.'}));
}

// The pair shows an amount as the lists show it, and a typed amount of gallons or
// litres reopens as typed.
TEST(QuantityEntry, APairShowsWhatTheListShowsAndATypedAmountComesBackAsTyped) {
  for (int unit : {kUnitGallons, kUnitQuarts, kUnitLiters}) {
    for (uint32_t amount = 1; amount <= 5000; ++amount) {
      const PairTexts pair = QuantityPairTexts(unit, amount);
      char16_t listed[64] = {};
      FormatQuantity(MakeQuantity(amount, unit), listed, 64, 0);
      // The list text drops a zero fraction where the pair keeps "0" or "00", so the whole part
      // stands alone in that case: 128 fluid ounces are "1" and "0" in the pair but "1 gal" in the
      // list.
      const QString number = pair.fraction.toInt() == 0 ? pair.whole : pair.whole + u'.' + pair.fraction;
      ASSERT_EQ(QString::fromUtf16(listed).section(u' ', 0, 0), AmountFieldText(number)) << unit << " " << amount;
    }
    // A hundredth of a quart is less than the fluid ounce an amount is counted in:
    // typed quarts come back as the nearest amount there is, as the list shows it.
    if (unit == kUnitQuarts) continue;
    for (int whole = 0; whole <= 2; ++whole) {
      // Zero hundredths are left out because they don't come back as "00" in each case: a whole
      // gallon shows "0", and an amount of zero litres shows nothing.
      for (int hundredths = 1; hundredths <= 99; ++hundredths) {
        // The padding matters: 5 must be typed as "05", since "5" would be read as five tenths.
        const QString fraction = QStringLiteral("%1").arg(hundredths, 2, 10, QChar(u'0'));
        const uint32_t typed = QuantityFromPair(unit, QString::number(whole), fraction);
        // A hundredth of a gallon is 1.28 fluid ounces and a hundredth of a litre is 10 ml, so
        // neighbouring fractions stay apart. For example, 0.05 gallons are 6.4 fluid ounces, and 6
        // of them are 0.047 gallons, which shows "05" again.
        ASSERT_EQ(QuantityPairTexts(unit, QuantityAmount(typed)), (PairTexts{QString::number(whole), fraction}))
            << unit << " " << whole << "." << fraction.toStdString();
      }
    }
  }
}

TEST(Quantity, TotalsOfAnySizeConvertAndShowWhole) {
  const ScopedRegionLanguage english("en_US");
  // Where a packed quantity holds the amount, the wide conversion agrees with it.
  for (int from = 0; from <= kUnitLiters; ++from)
    for (int to = 0; to <= kUnitLiters; ++to)
      for (uint32_t amount : {1u, 7u, 134u, 1000u, 15000u, 378541u})
        EXPECT_EQ(ConvertWideAmount(amount, from, to), QuantityAmount(ConvertQuantity(MakeQuantity(amount, from), to)))
            << from << " " << to << " " << amount;
  EXPECT_EQ(ConvertWideAmount(45000000, kUnitLiters, kUnitLiters), 45000000u);
  // Gallons and quarts are both counted in fluid ounces, so changing between them leaves the
  // amount alone, even far beyond 32 bits.
  EXPECT_EQ(ConvertWideAmount(128000000000ull, kUnitGallons, kUnitQuarts), 128000000000ull);
  EXPECT_EQ(ConvertWideAmount(1000, 7, kUnitLiters), 0u) << "no unit known, nothing converted";

  struct Case {
    uint64_t amount;
    int unit;
    const char* shown;
  } const cases[] = {
      {45000000, kUnitLiters, "45000 l"},       // beyond the 42,949.67 l a packed quantity holds
      {1500000005, kUnitLiters, "1500000.01 l"},
      {450000 * 128ull, kUnitGallons, "450000 gal"},
      {5000000000ull * 16 + 3, kUnitPoundsOunces, "5000000000 lb 3 oz"},
      {0, kUnitLiters, ""},
  };
  // 1500000005 ml is 1500000.005 l, and the half rounds up to .01. The pound row holds 5000000000
  // * 16 + 3 ounces, which needs the 64-bit amount.
  for (const Case& c : cases) EXPECT_EQ(QuantityTotalText(c.amount, c.unit, 0), QString::fromUtf8(c.shown)) << c.shown;
  EXPECT_EQ(QuantityTotalText(5, 7, 0), QStringLiteral("?"));
}
