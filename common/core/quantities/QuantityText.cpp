/*
 * Turns amounts into display text. The Format functions unpack the unit, answer the codes they do
 * not show and copy the result into the caller's buffer, while QuantityTotalText takes a 64-bit
 * amount with its unit apart and returns a QString. Weights and volumes meet in MeasureText, which
 * indexes a word table by unit, so its callers must check for 0 to 4 first. Egg weights build
 * their own text.
 */
#include "core/quantities/QuantityText.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/Quantity.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"

#include <QString>

namespace {

// Long words of one and of several, and the short word, per unit 0 to 4 (unit 0:
// pounds; its ounces follow below).
struct UnitWords {
  TextId one;
  TextId several;
  TextId shortWord;
};

// Indexed by unit code, so the rows must keep the order of QuantityUnit 0 to 4.
constexpr UnitWords kUnitWords[] = {
    {kTextPound, kTextPounds, kTextLb},
    {kTextKilogram, kTextKilograms, kTextKg},
    {kTextGallon, kTextGallons, kTextGal},
    {kTextQuart, kTextQuarts, kTextQt},
    {kTextLiter, kTextLiters, kTextL},
};
constexpr UnitWords kOunceWords = {kTextOunce, kTextOunces, kTextOz};

// Indexed by the unit code minus 95, so the order must follow the body condition codes.
constexpr TextId kBodyConditionWords[] = {
    kTextExtremelyUnderweight, kTextUnderweight, kTextNormalWeight,
    kTextOverweight, kTextExtremelyOverweight,
};

QString WordFor(const UnitWords& words, bool longWords, bool one) {
  if (!longWords) return Text(words.shortWord);
  return Text(one ? words.one : words.several);
}

// A count as the region writes its digits.
QString Count(uint64_t count) { return AmountFieldText(QString::number(count)); }

// "%d.<fraction> %s", "%d %s" (whole only) or "0.<fraction> %s" (fraction only), with
// the region's digits and decimal mark.
QString WholeAndFraction(uint64_t whole, uint64_t fraction, int digits, const QString& word) {
  if (fraction == 0) return QStringLiteral("%1 %2").arg(Count(whole), word);
  return QStringLiteral("%1 %2").arg(
      AmountFieldText(QStringLiteral("%1.%2").arg(whole).arg(fraction, digits, 10, QChar(u'0'))), word);
}

QString PoundsAndOuncesText(uint64_t amount, bool longWords) {
  const uint64_t pounds = amount / 16;
  const uint64_t ounces = amount % 16;
  // Fewer than 2 takes the singular. A count of 0 is dropped below, and MeasureText has already
  // returned when both are 0.
  const QString poundText = QStringLiteral("%1 %2").arg(Count(pounds), WordFor(kUnitWords[0], longWords, pounds < 2));
  const QString ounceText = QStringLiteral("%1 %2").arg(Count(ounces), WordFor(kOunceWords, longWords, ounces < 2));
  if (ounces == 0) return poundText;
  if (pounds == 0) return ounceText;
  return poundText + u' ' + ounceText;
}

// The text of a weight or volume in units 0 to 4; empty for an amount of 0.
QString MeasureText(uint64_t amount, int unit, bool longWords) {
  if (amount == 0) return {};
  if (unit == kUnitPoundsOunces) return PoundsAndOuncesText(amount, longWords);
  const ShownAmount shown = ShownAmountOf(amount, unit);
  // Judged on the rounded figures, so 1004 millilitres, shown as 1, take the singular, while 0.50
  // takes the plural.
  const bool exactlyOne = shown.whole == 1 && shown.fraction == 0;
  return WholeAndFraction(shown.whole, shown.fraction, shown.digits, WordFor(kUnitWords[unit], longWords, exactlyOne));
}

int CopyOut(const QString& shown, char16_t* text, int capacity) { return CopyToBuffer(shown, text, capacity); }

}  // namespace

ShownAmount ShownAmountOf(uint64_t amount, int unit) {
  switch (unit) {
    case kUnitKilograms: return {amount / 1000, amount % 1000, 3};
    // Thousandths are cut, then rounded to hundredths: 7 fluid ounces give 54, plus 5 is 59, so 5.
    // The largest remainder, 127, gives 99, and 31 in a quart gives 97, so neither needs a carry
    // into the whole units.
    case kUnitGallons: return {amount / 128, (amount % 128 * 1000 / 128 + 5) / 10, 2};
    case kUnitQuarts: return {amount / 32, (amount % 32 * 1000 / 32 + 5) / 10, 2};
    case kUnitLiters: {
      const uint64_t hundredths = (amount % 1000 + 5) / 10;
      // From 995 millilitres on, the hundredths round up to 100 and must carry: 1996 gives 2 and
      // 0, not 1 and 100.
      if (hundredths == 100) return {amount / 1000 + 1, 0, 2};
      return {amount / 1000, hundredths, 2};
    }
    default: return {amount / 16, amount % 16, 0};
  }
}

int FormatQuantity(uint32_t quantity, char16_t* text, int capacity, int longWords) {
  const int unit = QuantityUnitOf(quantity);
  // The code is a remainder of 100 and so never negative. It is tested before the amount, so an
  // unknown unit gives "?" even for 0.
  if (unit > kUnitLiters) return CopyOut(QStringLiteral("?"), text, capacity);
  return CopyOut(MeasureText(QuantityAmount(quantity), unit, longWords), text, capacity);
}

int FormatQuantityText(uint32_t quantity, char16_t* text, int capacity, int longWords) {
  const int unit = QuantityUnitOf(quantity);
  // Tested before the range check, which would turn the codes 95 to 99 into "?".
  if (IsBodyCondition(unit)) {
    return CopyOut(Text(kBodyConditionWords[unit - kExtremelyUnderweight]), text, capacity);
  }
  if (unit > kUnitKilograms) return CopyOut(QStringLiteral("?"), text, capacity);
  return CopyOut(MeasureText(QuantityAmount(quantity), unit, longWords), text, capacity);
}

int FormatDecimalWeight(uint32_t decimalWeight, char16_t* text, int capacity, int longWords) {
  const uint32_t hundredths = QuantityAmount(decimalWeight);
  // Here the amount is tested before the unit, so 0 with an unknown code gives an empty text.
  if (hundredths == 0) return CopyOut({}, text, capacity);
  const int unit = QuantityUnitOf(decimalWeight);
  TextId word;
  if (unit == kDecimalOunces) {
    word = longWords ? kTextOunces : kTextOz;
  } else if (unit == kDecimalGrams) {
    word = longWords ? kTextGramsInSentence : kTextGm;
  } else {
    return CopyOut(QStringLiteral("?"), text, capacity);
  }
  const QString number = QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar(u'0'));
  const QString shown = QStringLiteral("%1 %2").arg(AmountFieldText(number), Text(word));
  return CopyOut(shown, text, capacity);
}

QString QuantityTotalText(uint64_t amount, int unit, int longWords) {
  if (unit < kUnitPoundsOunces || unit > kUnitLiters) return QStringLiteral("?");
  return MeasureText(amount, unit, longWords != 0);
}
