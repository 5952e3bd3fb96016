// Numbers at the start of texts, read the way typed values and INI values are read.
#pragma once

#include <QString>
#include <QStringView>

// The leading decimal integer of a text: blanks skipped, an optional sign, the digits up
// to the first other character; 0 when there are none. Saturates far beyond 32 bits.
long long LeadingInteger(QStringView text);
// True for a text of the digits 0 to 9 only, at least one (no sign, no blank).
bool IsDigitText(QStringView text);

// `text` with every decimal digit of any script ("٦" Arabic-Indic, "۶" Persian, "৬"
// Bengali, "६" Devanagari, full-width "６" ...) replaced by the ASCII digit of the same
// value, the rest as it was. A locale lets its user type its own digits; QString reads
// only ASCII ones, so a typed number goes through this before it is read.
QString AsciiDigits(QStringView text);

// The number in a field that takes digits only (NewDigitsValidator): the decimal digits
// of any script ("١٥", "१५", "15"), blanks at both ends ignored; 0 for an empty field.
// Whatever else the text holds ends the number; a sign before the digits (from no
// typing, but from a text set by code) counts as LeadingInteger counts it. Saturates far
// beyond 32 bits. Every
// such field is read through it, so that all take the same digits.
long long DigitsFieldNumber(QStringView text);

// The decimal separator of Arabic and Persian numbers ("١٫٥" is 1.5); no digit.
inline constexpr char16_t kArabicDecimalSeparator = u'\u066B';
