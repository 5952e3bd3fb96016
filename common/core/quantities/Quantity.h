// Weights and volumes that carry their unit: a Quantity is amount * 100 + unit code,
// the amount counted in the unit's base (ounces, grams, US fluid ounces, millilitres);
// a DecimalWeight (egg weights) is hundredths * 100 + unit code in ounces or grams.
//
// Conversions use fixed factors in double precision, step by step, and round by adding
// 0.5 and cutting the fraction. An amount that would not fit the encoding is cut to the
// largest one that does.
#pragma once

#include <cstdint>

enum QuantityUnit : int {
  kUnitPoundsOunces = 0,  // counted in ounces, 16 per pound
  kUnitKilograms = 1,     // counted in grams
  kUnitGallons = 2,       // counted in US fluid ounces, 128 per gallon
  kUnitQuarts = 3,        // counted in US fluid ounces, 32 per quart
  kUnitLiters = 4,        // counted in millilitres
  // Body conditions, kept in weight fields in place of a weight.
  kExtremelyUnderweight = 95,
  kUnderweight = 96,
  kNormalWeight = 97,
  kOverweight = 98,
  kExtremelyOverweight = 99,
};

enum DecimalWeightUnit : int {
  kDecimalOunces = 0,
  kDecimalGrams = 1,
};

inline constexpr uint32_t kMaxQuantityAmount = (UINT32_MAX - 99) / 100;

inline constexpr uint32_t QuantityAmount(uint32_t quantity) { return quantity / 100; }
inline constexpr int QuantityUnitOf(uint32_t quantity) { return static_cast<int>(quantity % 100); }
inline constexpr uint32_t MakeQuantity(uint32_t amount, int unit) { return amount * 100 + static_cast<uint32_t>(unit); }

inline constexpr bool IsBodyCondition(int unit) { return unit >= kExtremelyUnderweight && unit <= kExtremelyOverweight; }

// The quantity in `targetUnit` (0 to 4). A source unit outside 0 to 4 gives amount 0;
// a target outside 0 to 4 keeps the amount and takes the new code.
uint32_t ConvertQuantity(uint32_t quantity, int targetUnit);
// An amount of any size (a sum of many records) counted in the base of `source`, in the
// base of `target`, by the same factors and rounding, never cut; 0 when either unit is
// not 0 to 4.
uint64_t ConvertWideAmount(uint64_t amount, int source, int target);
// The same between pounds and ounces and kilograms only.
uint32_t ConvertWeight(uint32_t quantity, int targetUnit);
// Between ounces and grams; any other pair keeps the hundredths and takes the new code.
uint32_t ConvertDecimalWeight(uint32_t decimalWeight, int targetUnit);
