/*
 * Turns the two texts of an edit pair into one packed amount, and an amount back into two texts.
 * Reading runs through UnsignedNumber, FractionDigits and Encoded; showing a volume uses the
 * rounding of ShownAmountOf. Both directions treat a fraction as decimals that start right after
 * the point, except ounces, which are a plain count. The shape functions give the typing lengths
 * and separator that go with each unit.
 */
#include "core/quantities/QuantityEntry.h"

#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityText.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextNumber.h"

#include <algorithm>

namespace {

uint64_t UnsignedNumber(const QString& text) {
  bool ok = false;
  const uint64_t value = AsciiDigits(text).toULongLong(&ok);
  return ok ? value : 0;
}

// The fraction text cut to `typed` digits, padded with zeros and cut to `digits`
// digits: with 3 digits "5" reads 500 and "05" reads 50. The digits are counted as ASCII
// digits, since a digit of some scripts (Chakma) is two units.
uint64_t FractionDigits(const QString& fraction, int typed, int digits) {
  QString text = AsciiDigits(fraction).left(typed);
  text.append(QString(digits, u'0'));
  return UnsignedNumber(text.left(digits));
}

uint32_t Encoded(uint64_t amount, int unit) {
  // The cap is applied before the packing multiplies by 100: 50000000 becomes 42949671, where the
  // product would otherwise wrap.
  return MakeQuantity(static_cast<uint32_t>(std::min<uint64_t>(amount, kMaxQuantityAmount)), unit);
}

QString Number(uint64_t value) { return QString::number(value); }

QString ZeroPadded(uint64_t value, int width) { return QStringLiteral("%1").arg(value, width, 10, QChar(u'0')); }

PairTexts PoundsAndOunces(uint32_t amount) { return {Number(amount / 16), Number(amount % 16)}; }

PairTexts KilogramsAndGrams(uint32_t amount) {
  const uint32_t grams = amount % 1000;
  // Grams are padded because FractionDigits fills up on the right: 2050 g shows as 2 and 050,
  // while a bare 50 would read back as 500.
  return {Number(amount / 1000), grams ? ZeroPadded(grams, 3) : QStringLiteral("0")};
}

}  // namespace

uint32_t QuantityFromPair(int unit, const QString& whole, const QString& fraction) {
  const uint64_t w = UnsignedNumber(whole);
  switch (unit) {
    case kUnitPoundsOunces:
      // Ounces above 15 carry into pounds: 3 and 20 give 68 ounces, shown again as 4 and 4.
      return Encoded(w * 16 + UnsignedNumber(fraction), unit);
    case kUnitKilograms:
      return Encoded(w * 1000 + FractionDigits(fraction, 6, 3), unit);
    case kUnitGallons:
      // The 50 rounds to the nearest fluid ounce: a fraction of 25 gives (25 * 128 + 50) / 100 =
      // 32. Hundredths are coarser than 1/128 gallon, so 7 fluid ounces show as 05 and read back
      // as 6.
      return Encoded(w * 128 + (FractionDigits(fraction, 4, 2) * 128 + 50) / 100, unit);
    case kUnitQuarts:
      return Encoded(w * 32 + (FractionDigits(fraction, 4, 2) * 32 + 50) / 100, unit);
    case kUnitLiters:
      return Encoded(w * 1000 + FractionDigits(fraction, 4, 2) * 10, unit);
    default:
      return MakeQuantity(0, unit);
  }
}

PairTexts QuantityPairTexts(int unit, uint32_t amount) {
  if (amount == 0) return {};
  switch (unit) {
    case kUnitKilograms:
      return KilogramsAndGrams(amount);
    case kUnitGallons:
    case kUnitQuarts:
    case kUnitLiters: {
      // Rounded as the lists round it, so that a saved amount reopens as it is listed.
      const ShownAmount shown = ShownAmountOf(amount, unit);
      // Exact gallons and quarts show a fraction of 0, litres 00: 256 fluid ounces give 2 and 0,
      // 2000 millilitres 2 and 00.
      const bool wholeUnits = unit != kUnitLiters && amount % (unit == kUnitGallons ? 128 : 32) == 0;
      return {Number(shown.whole), wholeUnits ? QStringLiteral("0") : ZeroPadded(shown.fraction, 2)};
    }
    default:
      return PoundsAndOunces(amount);
  }
}

PairTexts WeightPairTexts(int unit, uint32_t amount) {
  return unit == kUnitKilograms ? KilogramsAndGrams(amount) : PoundsAndOunces(amount);
}

uint32_t DecimalWeightFromPair(int unit, const QString& whole, const QString& fraction) {
  // Decimals past the second are cut, not rounded: 2 and 999 give 299 hundredths.
  return Encoded(UnsignedNumber(whole) * 100 + FractionDigits(fraction, 9, 2), unit);
}

PairTexts DecimalWeightPairTexts(uint32_t hundredths) {
  return {Number(hundredths / 100), ZeroPadded(hundredths % 100, 2)};
}

QString PairSeparatorText(char16_t separator, const QLocale& locale) {
  if (separator == u'.') return locale.decimalPoint();
  if (separator == u',') return locale.groupSeparator();
  return QString(QChar(separator));
}

QString PairSeparatorText(char16_t separator) { return PairSeparatorText(separator, RegionalLocale()); }

PairShape QuantityPairShape(int unit) {
  return {2, unit == kUnitKilograms ? 3 : 2, unit >= kUnitKilograms && unit <= kUnitLiters ? u'.' : u','};
}

PairShape WeightPairShape(int unit) {
  return unit == kUnitKilograms ? PairShape{2, 3, u'.'} : PairShape{2, 2, u','};
}

PairShape DecimalWeightPairShape(int unit) { return {unit == kDecimalGrams ? 4 : 3, 2, u'.'}; }
