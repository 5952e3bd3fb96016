// Numbers at the start of texts, read the way typed values and INI values are read.
#pragma once

#include <QStringView>

// The leading decimal integer of a text: blanks skipped, an optional sign, the digits up
// to the first other character; 0 when there are none. Saturates far beyond 32 bits.
long long LeadingInteger(QStringView text);
