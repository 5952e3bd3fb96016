// Amounts typed as decimals (a dose, a cost per treatment, a quantity) and stored as
// text with three decimals. The stored text always has "." as its decimal point,
// whatever the user's locale, so that amounts compare equal as text and read back
// anywhere; an amount whose text does not fit its column is refused, never cut.
#pragma once

#include <QString>

enum class DecimalAmountStatus { kEmpty, kNumber, kNotNumber, kTooLong };

struct DecimalAmount {
  DecimalAmountStatus status = DecimalAmountStatus::kEmpty;
  double value = 0;
  QString text;  // the stored form ("5.000"); empty unless status is kNumber
};

// Reads `typed` (blanks at both ends ignored): digits of any script with an optional sign
// in front and one decimal point, ".", "," or the Arabic "٫"; anything else is
// kNotNumber. A number is written with
// three decimals ("%1.3f", minus zero as "0.000"); when that text is longer than
// `capacity` - 1 characters (the column with its terminator) the status is kTooLong.
DecimalAmount ReadDecimalAmount(const QString& typed, int capacity);

// The English default of the message that refuses an amount too long for its column.
inline constexpr char16_t kAmountTooLongText[] = u"Error: The amount is too large for this field";
