// The paired whole-and-fraction edits in which weights, volumes and egg weights are
// typed (pounds and ounces, kilograms and grams, gallons, quarts, litres), and the unit
// radio buttons that switch a pair to another unit, converting what it holds.
//
// A pair is a whole-number edit, a separator label and a fraction edit, with an
// optional caption label. The weight and decimal-weight operations take two pairs (the
// imperial and the metric one); a dialog may pass the same edits for both.
#pragma once

#include "core/quantities/KeptValue.h"

#include <cstdint>

class QLabel;
class QLineEdit;

// Control ids of the unit radio buttons.
enum QuantityUnitRadio : int {
  kRadioMilkPoundsOunces = 1532,
  kRadioMilkKilograms = 1533,
  kRadioMilkGallons = 1534,
  kRadioMilkQuarts = 1535,
  kRadioMilkLiters = 1536,
  kRadioWeightImperial = 1812,  // pounds and ounces, or ounces
  kRadioWeightMetric = 1813,    // kilograms, or grams
};

// Quantities (milk and other volumes and weights in one pair).
uint32_t ReadQuantity(int unit, const QLineEdit* wholeEdit, const QLineEdit* fractionEdit);
void ShowQuantity(int unit, uint32_t amount, QLineEdit* wholeEdit, QLineEdit* fractionEdit);
// Caption ("Volume" or "Weight"), typing lengths and separator of the pair for `unit`.
int PrepareQuantityEntry(int unit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator, QLineEdit* fractionEdit);
// The handler of the milk unit radios: converts what the pair holds from `oldUnit` to
// the unit of `radioId` and prepares the pair for it; returns the new unit.
int SwitchMilkQuantityUnit(int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                           QLineEdit* fractionEdit);

// A stored Quantity shown in a pair, kept as it is while the pair is untouched (see
// KeptValue): an amount shown rounded, or in a unit the program does not know, is
// written back exactly. `stored` is what was given; the kept value is what the pair
// stands for in the unit it shows (the stored value, or it converted to that unit).
struct KeptQuantity {
  std::optional<uint32_t> stored;
  KeptValue<uint32_t> shown;
};
// Shows `stored` in the pair for `unit` (converted when stored in another unit 0 to 4)
// and keeps it.
void ShowKeptQuantity(KeptQuantity& kept, uint32_t stored, int unit, QLineEdit* wholeEdit, QLineEdit* fractionEdit);
// The kept value while the pair is untouched in `unit`, else what it holds as typed.
uint32_t ReadKeptQuantity(const KeptQuantity& kept, int unit, const QLineEdit* wholeEdit,
                          const QLineEdit* fractionEdit);
// SwitchMilkQuantityUnit for a pair with a kept value: an untouched pair shows the
// stored value converted from itself (not from the rounded texts) and stays untouched;
// a changed pair is converted from its texts and forgets the stored value.
int SwitchKeptQuantityUnit(KeptQuantity& kept, int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit,
                           QLabel* separator, QLineEdit* fractionEdit);

// Weights in pounds and ounces or kilograms and grams.
uint32_t ReadWeight(int unit, const QLineEdit* poundsEdit, const QLineEdit* ouncesEdit,
                    const QLineEdit* kilogramsEdit, const QLineEdit* gramsEdit);
void ShowWeight(int unit, uint32_t amount, QLineEdit* poundsEdit, QLineEdit* ouncesEdit, QLineEdit* kilogramsEdit,
                QLineEdit* gramsEdit);
int PrepareWeightEntry(int unit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator, QLineEdit* fractionEdit);
int SwitchWeightUnit(int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                     QLineEdit* fractionEdit);

// Egg weights in ounces or grams with two decimals.
uint32_t ReadDecimalWeight(int unit, const QLineEdit* ouncesWhole, const QLineEdit* ouncesFraction,
                           const QLineEdit* gramsWhole, const QLineEdit* gramsFraction);
void ShowDecimalWeight(int unit, uint32_t hundredths, QLineEdit* ouncesWhole, QLineEdit* ouncesFraction,
                       QLineEdit* gramsWhole, QLineEdit* gramsFraction);
int PrepareDecimalWeightEntry(int unit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                              QLineEdit* fractionEdit);
int SwitchDecimalWeightUnit(int radioId, int oldUnit, QLabel* label, QLineEdit* wholeEdit, QLabel* separator,
                            QLineEdit* fractionEdit);
