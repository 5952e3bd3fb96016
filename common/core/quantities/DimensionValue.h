// A measured length packed into one unsigned 32-bit integer: amount × 100 + unit code.
// Unit code 0 is inches (amount = whole inches × 16 + sixteenths), any other code is
// read as centimetres (amount = whole centimetres × 10 + tenths); only 0 and 1 are ever
// written. An amount of 0 is no length, whatever the unit.
#pragma once

#include <cstdint>

inline constexpr uint32_t kDimensionInches = 0;
inline constexpr uint32_t kDimensionCentimetres = 1;

// What the two-control entry shows: the whole number and the index of the fraction
// (sixteenths for inches, tenths for centimetres; 0 = no fraction).
struct DimensionParts {
  int whole = 0;
  int fraction = 0;
};

// The parts of `value` in the unit to show (inches when `showCentimetres` is 0), converted
// when the value is stored in the other unit. The conversions work in doubles and round by
// adding 0.05 before cutting: a centimetre result to the nearest tenth, an inch result by
// 0.05 inch and then cut to sixteenths.
DimensionParts DimensionShownParts(uint32_t value, int showCentimetres);

// The value of a whole number and a fraction index entered in the unit `centimetres`
// (0 inches, 1 centimetres). A whole number too large for the encoding is taken as the
// largest that fits.
uint32_t DimensionFromParts(uint32_t whole, int fraction, int centimetres);

// The fraction texts of the drop-down: index 1..15 for inches ("1/16" ... "15/16"), 1..9
// for centimetres (".10" ... ".90"); empty for index 0 or one out of range.
const char16_t* DimensionFractionText(int centimetres, int index);
// 16 for inches, 10 for centimetres: the number of fraction steps of a unit.
inline int DimensionFractionSteps(int centimetres) { return centimetres ? 10 : 16; }

// 1 when any of the four values is in centimetres (unit code 1), else 0.
int AnyMetricDimension(uint32_t value1, uint32_t value2, uint32_t value3, uint32_t value4);

// The display text ("3 5/16 Inches", "12.30 Centimeters", ".80 Centimeters", "2 Inches"),
// empty for no length, cut to `capacity` characters (terminator included). Returns 1.
int FormatDimensionValue(uint32_t value, char16_t* buffer, int capacity);
