// Numbers at the start of texts, read the way typed values and INI values are read.
#pragma once

#include <QString>
#include <QStringView>

// The leading decimal integer of a text: blanks skipped, an optional sign, the digits up
// to the first other character; 0 when there are none. Saturates far beyond 32 bits.
long long LeadingInteger(QStringView text);
// True for a text of the digits 0 to 9 only, at least one (no sign, no blank).
bool IsDigitText(QStringView text);
// The text with the decimal digits of every script as the digits 0 to 9 ("١٥" is "15").
QString AsciiDigits(const QString& text);
