#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityEntry.h"

#include <gtest/gtest.h>

#include <string>

TEST(Quantity, ConversionsUseTheFixedFactorsAndRoundHalfUp) {
  struct Case {
    const char* what;
    uint32_t result;
    uint32_t expected;
  } const cases[] = {
      {"2 lb 3 oz to kg: 992.23 g", ConvertQuantity(3500, kUnitKilograms), 99201},
      {"992 g back to 35 oz", ConvertQuantity(99201, kUnitPoundsOunces), 3500},
      {"1 gallon of milk weighs 137.6 oz", ConvertQuantity(12802, kUnitPoundsOunces), 13800},
      {"1 gallon in litres: 3785 ml", ConvertQuantity(12802, kUnitLiters), 378504},
      {"1 gallon of milk in kg", ConvertQuantity(12802, kUnitKilograms), 390101},
      {"1 litre to gallons: 33.81 fl oz", ConvertQuantity(100004, kUnitGallons), 3402},
      {"1 litre of milk in ounces", ConvertQuantity(100004, kUnitPoundsOunces), 3600},
      {"138 oz of milk in litres", ConvertQuantity(13800, kUnitLiters), 379604},
      {"quarts to gallons keep the amount", ConvertQuantity(3203, kUnitGallons), 3202},
      {"an unknown source gives 0", ConvertQuantity(3507, kUnitKilograms), 1},
      {"an unknown target keeps the amount", ConvertQuantity(3500, 9), 3509},
      {"weights only between 0 and 1", ConvertWeight(12802, kUnitPoundsOunces), 0},
      {"weight target outside keeps", ConvertWeight(3500, kUnitLiters), 3504},
      {"weight as quantity", ConvertWeight(3500, kUnitKilograms), 99201},
      {"2.05 oz egg in grams", ConvertDecimalWeight(20500, kDecimalGrams), 581201},
      {"58.12 g egg in ounces", ConvertDecimalWeight(581201, kDecimalOunces), 20500},
      {"same unit keeps", ConvertDecimalWeight(20500, kDecimalOunces), 20500},
      {"unknown unit keeps the hundredths", ConvertDecimalWeight(20507, kDecimalGrams), 20501},
      {"too large to encode is cut", ConvertQuantity(4000000000u, kUnitKilograms), kMaxQuantityAmount * 100 + 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(QuantityEntry, ReadingAPair) {
  struct Case {
    int unit;
    const char* whole;
    const char* fraction;
    uint32_t expected;
  } const cases[] = {
      {kUnitPoundsOunces, "2", "3", 3500},
      {kUnitKilograms, "1", "5", 150001},
      {kUnitKilograms, "1", "05", 105001},
      {kUnitKilograms, "1", "", 100001},
      {kUnitKilograms, "0", "1234567", 12301},
      {kUnitGallons, "1", "50", 19202},
      {kUnitGallons, "0", "5", 6402},
      {kUnitQuarts, "0", "25", 803},
      {kUnitLiters, "3", "79", 379004},
      {kUnitLiters, "2", "", 200004},
      {kUnitKilograms, "x", "5", 50001},
      {kUnitPoundsOunces, "-1", "4", 400},
      {7, "3", "1", 7},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(QuantityFromPair(c.unit, c.whole, c.fraction), c.expected)
        << c.unit << " " << c.whole << " " << c.fraction;
  }
  EXPECT_EQ(DecimalWeightFromPair(kDecimalOunces, "2", "05"), 20500u);
  EXPECT_EQ(DecimalWeightFromPair(kDecimalGrams, "58", "1"), 581001u);
}

TEST(QuantityEntry, ShowingAPair) {
  struct Case {
    int unit;
    uint32_t amount;
    PairTexts expected;
  } const cases[] = {
      {kUnitPoundsOunces, 35, {"2", "3"}},
      {kUnitKilograms, 1500, {"1", "500"}},
      {kUnitKilograms, 1050, {"1", "050"}},
      {kUnitKilograms, 1000, {"1", "0"}},
      {kUnitGallons, 192, {"1", "50"}},
      {kUnitGallons, 34, {"0", "26"}},
      {kUnitGallons, 128, {"1", "0"}},
      {kUnitQuarts, 40, {"1", "25"}},
      {kUnitLiters, 3785, {"3", "79"}},
      {kUnitLiters, 1999, {"2", "00"}},
      {kUnitLiters, 2000, {"2", "00"}},
      {kUnitLiters, 0, {"", ""}},
      {42, 35, {"2", "3"}},
  };
  for (const auto& c : cases) {
    const PairTexts shown = QuantityPairTexts(c.unit, c.amount);
    EXPECT_EQ(shown, c.expected) << c.unit << " " << c.amount << ": " << shown.whole.toStdString() << " "
                                 << shown.fraction.toStdString();
  }
  EXPECT_EQ(WeightPairTexts(kUnitKilograms, 0), (PairTexts{"0", "0"}));
  EXPECT_EQ(WeightPairTexts(kUnitPoundsOunces, 0), (PairTexts{"0", "0"}));
  EXPECT_EQ(DecimalWeightPairTexts(205), (PairTexts{"2", "05"}));
}

TEST(QuantityEntry, ShapesOfThePairs) {
  EXPECT_EQ(QuantityPairShape(kUnitPoundsOunces), (PairShape{2, 2, u','}));
  EXPECT_EQ(QuantityPairShape(kUnitKilograms), (PairShape{2, 3, u'.'}));
  EXPECT_EQ(QuantityPairShape(kUnitLiters), (PairShape{2, 2, u'.'}));
  EXPECT_EQ(WeightPairShape(kUnitKilograms), (PairShape{2, 3, u'.'}));
  EXPECT_EQ(WeightPairShape(kUnitPoundsOunces), (PairShape{2, 2, u','}));
  EXPECT_EQ(DecimalWeightPairShape(kDecimalGrams), (PairShape{4, 2, u'.'}));
  EXPECT_EQ(DecimalWeightPairShape(kDecimalOunces), (PairShape{3, 2, u'.'}));
}
