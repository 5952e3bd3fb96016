/*
 * Checks how a length is split over a text field and a fraction list, converted when the stored
 * unit differs from the one shown, and read back as a single number. That number is the count of
 * sixteenths of an inch or tenths of a centimetre times 100, plus 0 for inches or 1 for
 * centimetres.
 */
#include "ui/quantities/DimensionEntry.h"

#include "support/LanguageCases.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

TEST(DimensionEntry, FillsThePairInTheUnitShownAndReadsItBack) {
  // Conversions, on texts in ASCII digits (DigitsFields has the region's).
  const ScopedRegionLanguage english("en_US");
  QLineEdit whole;
  QComboBox fraction;
  // 198 sixteenths are about 31.43 cm, shown as 31 and .40; reading gives 314 tenths, so 314 * 100
  // + 1 = 31401.
  FillFractionCombo(&whole, &fraction, 1, (12 * 16 + 6) * 100);  // 12 3/8 inches
  EXPECT_EQ(fraction.count(), 10);
  EXPECT_EQ(whole.text(), QStringLiteral("31"));
  EXPECT_EQ(fraction.currentText(), QStringLiteral(".40"));
  EXPECT_EQ(ReadDimensionValue(&whole, &fraction, 1), 31401u);

  FillFractionCombo(&whole, &fraction, 0, 10 * 100 + 1);  // 1.0 centimetre
  EXPECT_EQ(fraction.count(), 16);
  EXPECT_EQ(whole.text(), QString());
  EXPECT_EQ(fraction.currentText(), QStringLiteral("7/16"));

  FillFractionCombo(&whole, &fraction, 0, 0);
  EXPECT_EQ(whole.text(), QString());
  EXPECT_EQ(fraction.currentIndex(), 0);
}

TEST(DimensionEntry, ReadsTheLeadingNumberAndTheSelectedFraction) {
  QLineEdit whole;
  QComboBox fraction;
  FillFractionCombo(&whole, &fraction, 0, 0);
  whole.setText(QStringLiteral("7"));
  fraction.setCurrentIndex(8);  // "1/2"
  // 7 * 16 + 8 = 120 sixteenths, times 100, plus 0 for inches.
  EXPECT_EQ(ReadDimensionValue(&whole, &fraction, 0), 12000u);
  whole.setText(QStringLiteral(" 7 feet"));
  EXPECT_EQ(ReadDimensionValue(&whole, &fraction, 0), 12000u);
  whole.setText(QStringLiteral("-7"));  // no digits first: no whole number
  EXPECT_EQ(ReadDimensionValue(&whole, &fraction, 0), 800u);

  QComboBox empty;  // nothing selected
  whole.clear();
  // Nothing entered and nothing selected count as zero, which leaves just the unit code.
  EXPECT_EQ(ReadDimensionValue(&whole, &empty, 1), 1u);
}
