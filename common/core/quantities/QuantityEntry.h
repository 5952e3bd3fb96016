// The texts of the paired whole-and-fraction edit fields in which weights, volumes and
// egg weights are typed: how a pair is read into a Quantity or DecimalWeight, what it
// shows for an amount, and its typing lengths and separator per unit. The widgets that
// carry these texts are in ui/QuantityEdit.h.
#pragma once

#include <QLocale>
#include <QString>

#include <cstdint>

struct PairTexts {
  QString whole;
  QString fraction;
  bool operator==(const PairTexts&) const = default;
};

// Typing lengths of the two edits and the separator shown between them ("." stands for
// the decimal point, "," for the mark between pounds and ounces; PairSeparatorText).
struct PairShape {
  int wholeLength = 0;
  int fractionLength = 0;
  char16_t separator = u'.';
  bool operator==(const PairShape&) const = default;
};

// The Quantity typed into a pair for `unit`; a unit outside 0 to 4 gives the unit code
// alone (amount 0). Texts that are not unsigned numbers count 0.
uint32_t QuantityFromPair(int unit, const QString& whole, const QString& fraction);
// What a pair shows for `amount` (a Quantity / 100) in `unit`: both texts empty for 0.
PairTexts QuantityPairTexts(int unit, uint32_t amount);
// What a weight pair shows: kilograms and "%03d" grams for unit 1, else pounds and
// ounces; an amount of 0 shows as 0.
PairTexts WeightPairTexts(int unit, uint32_t amount);
// The DecimalWeight typed into a pair: whole * 10000 + two decimals * 100 + unit.
uint32_t DecimalWeightFromPair(int unit, const QString& whole, const QString& fraction);
// What a decimal-weight pair shows for a count of hundredths.
PairTexts DecimalWeightPairTexts(uint32_t hundredths);

// What the label between the two edits of a pair shows for the shape's `separator`: the
// decimal point "." as the region's decimal mark; the "," between pounds and ounces,
// which are no decimals, as the region's group mark, so that it never reads as the
// decimal mark ("12,5" is 12 lb 5 oz where "12.5" is 12.5 kg, "12.5" and "12,5" in
// German). Every separator label of a two-part number shows its mark through this.
QString PairSeparatorText(char16_t separator, const QLocale& locale);
QString PairSeparatorText(char16_t separator);

PairShape QuantityPairShape(int unit);
PairShape WeightPairShape(int unit);
PairShape DecimalWeightPairShape(int unit);
