// Display texts of weights, volumes, body conditions and egg weights, in long words
// ("2 Pounds 3 Ounces") or short ones ("2 lb 3 oz"), in the user's language, their
// numbers with the region's digits and decimal mark ("2,50 Gallons" in German).
#pragma once

#include <QString>

#include <cstdint>

// An amount in the base of a unit 0 to 4 as it is shown: whole units and a fraction of
// `digits` decimals (kilograms: grams, 3; gallons, quarts, litres: hundredths rounded to
// the nearest, 2), or for unit 0 pounds and ounces (digits 0). Every text of an amount,
// in a list or in the edits that show it, rounds this way.
struct ShownAmount {
  uint64_t whole = 0;
  uint64_t fraction = 0;
  int digits = 0;
};
ShownAmount ShownAmountOf(uint64_t amount, int unit);

// Units 0 to 4; an amount of 0 gives an empty text, any other unit "?". The text is
// cut to `capacity` characters; returns 1 when it fitted.
int FormatQuantity(uint32_t quantity, char16_t* text, int capacity, int longWords);
// An amount of any size (a total of many records) in the base of `unit`, shown as
// FormatQuantity shows one amount, whole.
QString QuantityTotalText(uint64_t amount, int unit, int longWords);
// Weights (units 0 and 1) as FormatQuantity, body conditions 95 to 99 as their words
// whatever the amount, "?" for every other unit (volumes included).
int FormatQuantityText(uint32_t quantity, char16_t* text, int capacity, int longWords);
// An egg weight: "%d.%02d" and the unit's word; empty for an amount of 0, "?" for an
// unknown unit.
int FormatDecimalWeight(uint32_t decimalWeight, char16_t* text, int capacity, int longWords);
