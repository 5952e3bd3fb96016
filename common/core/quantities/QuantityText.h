// Display texts of weights, volumes, body conditions and egg weights, in long words
// ("2 Pounds 3 Ounces") or short ones ("2 lb 3 oz"), in the user's language.
#pragma once

#include <cstdint>

// Units 0 to 4; an amount of 0 gives an empty text, any other unit "?". The text is
// cut to `capacity` characters; returns 1 when it fitted.
int FormatQuantity(uint32_t quantity, char16_t* text, int capacity, int longWords);
// Weights (units 0 and 1) as FormatQuantity, body conditions 95 to 99 as their words
// whatever the amount, "?" for every other unit (volumes included).
int FormatQuantityText(uint32_t quantity, char16_t* text, int capacity, int longWords);
// An egg weight: "%d.%02d" and the unit's word; empty for an amount of 0, "?" for an
// unknown unit.
int FormatDecimalWeight(uint32_t decimalWeight, char16_t* text, int capacity, int longWords);
