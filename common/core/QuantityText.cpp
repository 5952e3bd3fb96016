/*
 * Turns a quantity, which carries a unit and an amount in one number, into display text in a
 * caller's buffer. The public functions split the number with QuantityUnitOf and QuantityAmount,
 * answer "?" for units they do not show, and let MeasureText or a word table supply the rest.
 * Amounts count small parts of the unit (sixteenths, thousandths, hundredths), so the arithmetic
 * stays in integers. Words are looked up by number through Text.
 */
#include "core/QuantityText.h"

#include "core/Quantity.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"

#include <QString>

namespace {

struct UnitWord {
  int number;
  const char16_t* text;
};

// Long words of one and of several, and the short word, per unit 0 to 4 (unit 0:
// pounds; its ounces follow below).
struct UnitWords {
  UnitWord one;
  UnitWord several;
  UnitWord shortWord;
};

// Indexed directly by unit number in MeasureText, so the rows must keep the order of the unit
// codes.
constexpr UnitWords kUnitWords[] = {
    {{kTextPound.number, kTextPound.text}, {kTextPounds.number, kTextPounds.text}, {kTextLb.number, kTextLb.text}},
    {{kTextKilogram.number, kTextKilogram.text}, {kTextKilograms.number, kTextKilograms.text}, {kTextKg.number, kTextKg.text}},
    {{kTextGallon.number, kTextGallon.text}, {kTextGallons.number, kTextGallons.text}, {kTextGal.number, kTextGal.text}},
    {{kTextQuart.number, kTextQuart.text}, {kTextQuarts.number, kTextQuarts.text}, {kTextQt.number, kTextQt.text}},
    {{kTextLiter.number, kTextLiter.text}, {kTextLiters.number, kTextLiters.text}, {kTextL.number, kTextL.text}},
};
constexpr UnitWords kOunceWords = {{kTextOunce.number, kTextOunce.text}, {kTextOunces.number, kTextOunces.text}, {kTextOz.number, kTextOz.text}};

// Indexed by the distance from kExtremelyUnderweight, so the order here must follow the body
// condition codes.
constexpr UnitWord kBodyConditionWords[] = {
    {kTextExtremelyUnderweight.number, kTextExtremelyUnderweight.text}, {kTextUnderweight.number, kTextUnderweight.text}, {kTextNormalWeight.number, kTextNormalWeight.text},
    {kTextOverweight.number, kTextOverweight.text}, {kTextExtremelyOverweight.number, kTextExtremelyOverweight.text},
};

QString Word(const UnitWord& word) { return Text(word.number, word.text); }

QString WordFor(const UnitWords& words, bool longWords, bool one) {
  if (!longWords) return Word(words.shortWord);
  return Word(one ? words.one : words.several);
}

// "%d.<fraction> %s", "%d %s" (whole only) or "0.<fraction> %s" (fraction only).
QString WholeAndFraction(uint32_t whole, uint32_t fraction, int digits, const QString& word) {
  if (fraction == 0) return QStringLiteral("%1 %2").arg(whole).arg(word);
  // The fraction is padded with zeros on the left to `digits` places: 1005 thousandths of a
  // kilogram give whole 1 and fraction 5, shown as 1.005. The word is filled in last, so nothing
  // in it can be taken for a place marker.
  return QStringLiteral("%1.%2 %3").arg(whole).arg(fraction, digits, 10, QChar(u'0')).arg(word);
}

// The amount is in ounces: 35 gives 2 pounds and 3 ounces. A part that is 0 is left out; both
// being 0 cannot reach here, since MeasureText returns early for an amount of 0.
QString PoundsAndOuncesText(uint32_t amount, bool longWords) {
  const uint32_t pounds = amount / 16;
  const uint32_t ounces = amount % 16;
  const QString poundText = QStringLiteral("%1 %2").arg(pounds).arg(WordFor(kUnitWords[0], longWords, pounds < 2));
  const QString ounceText = QStringLiteral("%1 %2").arg(ounces).arg(WordFor(kOunceWords, longWords, ounces < 2));
  if (ounces == 0) return poundText;
  if (pounds == 0) return ounceText;
  return poundText + u' ' + ounceText;
}

// The text of a weight or volume in units 0 to 4; empty for an amount of 0.
QString MeasureText(uint32_t amount, int unit, bool longWords) {
  if (amount == 0) return {};
  if (unit == kUnitPoundsOunces) return PoundsAndOuncesText(amount, longWords);
  uint32_t whole = 0;
  uint32_t fraction = 0;
  int digits = 2;
  switch (unit) {
    case kUnitKilograms:
      whole = amount / 1000;
      fraction = amount % 1000;
      digits = 3;
      break;
    case kUnitGallons:
      whole = amount / 128;
      // Takes the thousandths first, then rounds to hundredths: 200 leaves 72 over one gallon, 72
      // * 1000 / 128 is 562, and (562 + 5) / 10 is 56, shown as 1.56. The largest remainder, 127,
      // gives 99, so no carry into the whole is needed; the same holds for quarts, where 31 gives
      // 97.
      fraction = (amount % 128 * 1000 / 128 + 5) / 10;
      break;
    case kUnitQuarts:
      whole = amount / 32;
      fraction = (amount % 32 * 1000 / 32 + 5) / 10;
      break;
    default:  // litres
      whole = amount / 1000;
      fraction = (amount % 1000 + 5) / 10;
      // Rounding can reach a full litre here: 1995 leaves 995, which becomes 100 hundredths.
      // Without the carry it would read 1.100 instead of 2.
      if (fraction == 100) {
        ++whole;
        fraction = 0;
      }
      break;
  }
  // Decided after rounding, so the word agrees with the number shown: 1004 thousandths of a litre
  // read as 1 and take the singular.
  const bool exactlyOne = whole == 1 && fraction == 0;
  return WholeAndFraction(whole, fraction, digits, WordFor(kUnitWords[unit], longWords, exactlyOne));
}

int CopyOut(const QString& shown, char16_t* text, int capacity) { return CopyToBuffer(shown, text, capacity); }

}  // namespace

int FormatQuantity(uint32_t quantity, char16_t* text, int capacity, int longWords) {
  const int unit = QuantityUnitOf(quantity);
  if (unit > kUnitLiters) return CopyOut(QStringLiteral("?"), text, capacity);
  return CopyOut(MeasureText(QuantityAmount(quantity), unit, longWords), text, capacity);
}

int FormatQuantityText(uint32_t quantity, char16_t* text, int capacity, int longWords) {
  const int unit = QuantityUnitOf(quantity);
  // Body conditions are words without an amount, so they are picked out before the weight check
  // below.
  if (IsBodyCondition(unit)) {
    return CopyOut(Word(kBodyConditionWords[unit - kExtremelyUnderweight]), text, capacity);
  }
  if (unit > kUnitKilograms) return CopyOut(QStringLiteral("?"), text, capacity);
  return CopyOut(MeasureText(QuantityAmount(quantity), unit, longWords), text, capacity);
}

int FormatDecimalWeight(uint32_t decimalWeight, char16_t* text, int capacity, int longWords) {
  const uint32_t hundredths = QuantityAmount(decimalWeight);
  // Tested before the unit, so a zero amount gives an empty text even for a unit that would
  // otherwise show "?".
  if (hundredths == 0) return CopyOut({}, text, capacity);
  const int unit = QuantityUnitOf(decimalWeight);
  UnitWord word;
  if (unit == kDecimalOunces) {
    word = longWords ? UnitWord{kTextOunces.number, kTextOunces.text} : UnitWord{kTextOz.number, kTextOz.text};
  } else if (unit == kDecimalGrams) {
    word = longWords ? UnitWord{kTextGramsInSentence.number, kTextGramsInSentence.text} : UnitWord{kTextGm.number, kTextGm.text};
  } else {
    return CopyOut(QStringLiteral("?"), text, capacity);
  }
  // Both decimals are kept even when they are zero: 1250 hundredths read 12.50, and 1205 read
  // 12.05.
  const QString shown = QStringLiteral("%1.%2 %3")
                            .arg(hundredths / 100)
                            .arg(hundredths % 100, 2, 10, QChar(u'0'))
                            .arg(Word(word));
  return CopyOut(shown, text, capacity);
}
