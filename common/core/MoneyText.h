// Money amounts as the lists show them.
#pragma once

#include <QString>

#include <cstdint>

// An amount in hundredths with two decimals and its currency symbol before it, or after
// it with `symbolAfter`; a negative amount has its sign before the digits ("-12.34").
QString FormatMoneyAmount(int32_t hundredths, const QString& symbol, bool symbolAfter);
