/*
 * Converts packed amounts between units by unpacking amount and code, applying fixed factors in
 * double precision and packing the rounded result. The 32-bit weight and volume conversions go
 * through ConvertWithin, which settles unknown units before ConvertedAmount chooses a factor.
 * Volume and weight are bridged by the density of milk, so a conversion between them holds for
 * milk only. ConvertWideAmount shares the factors but skips the packing and its cap.
 */
#include "core/quantities/Quantity.h"

namespace {

constexpr double kGramsPerOunce = 28.3495231;
// Rounded on its own rather than the exact inverse of the factor above, so ounces to grams and
// back uses two slightly different ratios.
constexpr double kOuncesPerGram = 0.0352739;
constexpr double kFluidOuncesPerGallon = 128;
// Milk weighs 8.6 pounds a US gallon: 137.6 ounces per 128 fluid ounces.
constexpr double kMilkOuncesPerGallon = 137.6;
constexpr double kPoundsOfMilkPerGallon = 8.6;
constexpr double kOuncesPerPound = 16;
constexpr double kMillilitresPerGallon = 3785.412;
constexpr double kMillilitresPerFluidOunce = 29.57353;

uint32_t Rounded(double amount) {
  // Written as a negated test so that NaN also gives 0, along with zero and negative amounts.
  if (!(amount > 0)) return 0;
  const double rounded = amount + 0.5;
  // The cap is tested before the cast, since a double too large for uint32_t has no defined
  // conversion.
  if (rounded >= double(kMaxQuantityAmount)) return kMaxQuantityAmount;
  return static_cast<uint32_t>(rounded);
}

bool IsVolume(int unit) { return unit == kUnitGallons || unit == kUnitQuarts; }

// The amount of `a` in `source` counted in the base of `target` (both 0 to 4), before
// rounding.
double ConvertedAmount(double a, int source, int target) {
  // Gallons and quarts are both counted in fluid ounces, so changing between them keeps the
  // amount.
  if (source == target || (IsVolume(source) && IsVolume(target))) return a;
  switch (target) {
    case kUnitPoundsOunces:
      if (source == kUnitKilograms) return a * kOuncesPerGram;
      // One gallon, 128 fluid ounces, gives 137.6 ounces, rounded later to 138, which is 8 lb 10
      // oz.
      if (IsVolume(source)) return a * kMilkOuncesPerGallon / kFluidOuncesPerGallon;
      return a / kMillilitresPerGallon * kPoundsOfMilkPerGallon * kOuncesPerPound;
    case kUnitKilograms:
      if (source == kUnitPoundsOunces) return a * kGramsPerOunce;
      if (IsVolume(source)) {
        return a * kMilkOuncesPerGallon / kFluidOuncesPerGallon * kGramsPerOunce;
      }
      return a / kMillilitresPerGallon * kPoundsOfMilkPerGallon * kOuncesPerPound * kGramsPerOunce;
    case kUnitGallons:
    case kUnitQuarts:
      if (source == kUnitPoundsOunces) return a * kFluidOuncesPerGallon / kMilkOuncesPerGallon;
      if (source == kUnitKilograms) {
        return a * kOuncesPerGram * kFluidOuncesPerGallon / kMilkOuncesPerGallon;
      }
      return a / kMillilitresPerFluidOunce;
    default:  // litres
      if (source == kUnitPoundsOunces) {
        return a / kOuncesPerPound / kPoundsOfMilkPerGallon * kMillilitresPerGallon;
      }
      if (source == kUnitKilograms) {
        return a * kOuncesPerGram / kOuncesPerPound / kPoundsOfMilkPerGallon * kMillilitresPerGallon;
      }
      return a * kMillilitresPerFluidOunce;
  }
}

uint32_t ConvertAmount(double a, int source, int target) { return Rounded(ConvertedAmount(a, source, target)); }

uint32_t ConvertWithin(uint32_t quantity, int targetUnit, int lastUnit) {
  const uint32_t amount = QuantityAmount(quantity);
  const int source = QuantityUnitOf(quantity);
  const bool sourceKnown = source >= 0 && source <= lastUnit;
  const bool targetKnown = targetUnit >= 0 && targetUnit <= lastUnit;
  // An unknown source is settled first, so with both units unknown the amount is still 0.
  if (!sourceKnown) return MakeQuantity(0, targetUnit);
  if (!targetKnown) return MakeQuantity(amount, targetUnit);
  return MakeQuantity(ConvertAmount(amount, source, targetUnit), targetUnit);
}

}  // namespace

uint32_t ConvertQuantity(uint32_t quantity, int targetUnit) {
  return ConvertWithin(quantity, targetUnit, kUnitLiters);
}

uint32_t ConvertWeight(uint32_t quantity, int targetUnit) {
  return ConvertWithin(quantity, targetUnit, kUnitKilograms);
}

uint32_t ConvertDecimalWeight(uint32_t decimalWeight, int targetUnit) {
  const uint32_t hundredths = QuantityAmount(decimalWeight);
  const int source = QuantityUnitOf(decimalWeight);
  if (source == kDecimalOunces && targetUnit == kDecimalGrams) {
    // The ratio holds for hundredths as for whole units: 200 (2.00 ounces) gives 5669.9, rounded
    // to 5670, which is 56.70 grams.
    return MakeQuantity(Rounded(hundredths * kGramsPerOunce), targetUnit);
  }
  if (source == kDecimalGrams && targetUnit == kDecimalOunces) {
    return MakeQuantity(Rounded(hundredths * kOuncesPerGram), targetUnit);
  }
  return MakeQuantity(hundredths, targetUnit);
}

uint64_t ConvertWideAmount(uint64_t amount, int source, int target) {
  const auto known = [](int unit) { return unit >= 0 && unit <= kUnitLiters; };
  if (!known(source) || !known(target)) return 0;
  const double converted = ConvertedAmount(static_cast<double>(amount), source, target);
  return converted > 0 ? static_cast<uint64_t>(converted + 0.5) : 0;
}
