// The two-control entry of a length: a whole-number edit beside a fraction drop-down
// (sixteenths of an inch or tenths of a centimetre), over a DimensionValue.
#pragma once

#include <cstdint>

class QComboBox;
class QLineEdit;

// Refills the drop-down for the unit to show (an empty item, then the fractions) and puts
// `value` into the pair, converted when it is stored in the other unit. Returns 1.
int FillFractionCombo(QLineEdit* whole, QComboBox* fraction, int showCentimetres, uint32_t value);

// The value entered, in the unit `centimetres` (0 inches, 1 centimetres): the edit's
// leading digits and the selected fraction. Nothing entered gives the bare unit code.
uint32_t ReadDimensionValue(const QLineEdit* whole, const QComboBox* fraction, int centimetres);
