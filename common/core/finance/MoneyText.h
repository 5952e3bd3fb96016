// Money amounts and exchange rates as the finance dialogs, lists and reports show them
// (with the region's digits, minus sign and decimal mark: "-12,34" in German), and the
// two-part numbers (whole part and fraction in two edits) they are typed in.
#pragma once

#include <QString>

#include <cstdint>

// An amount in hundredths with two decimals and its currency symbol before it, or after
// it with `symbolAfter`; a negative amount has its sign before the digits ("-12.34").
QString FormatMoneyAmount(int32_t hundredths, const QString& symbol, bool symbolAfter);
// An account's balance: the amount with two decimals, a blank and the currency code
// ("12.05 USD").
QString FormatAccountBalance(int32_t hundredths, const QString& code);
// An exchange rate kept in ten-thousandths with four decimals ("1.0005"); 0 (no rate)
// gives an empty text.
QString FormatExchangeRate(int32_t tenThousandths);

// The number of a whole-part and a fraction edit: whole * scale + fraction, each read
// as an unsigned number in the digits of any script (an empty text reads 0), so a fraction edit holding "5" with
// scale 10000 adds 0.0005. -1 when either text holds anything but digits.
int64_t TwoPartNumber(const QString& whole, const QString& fraction, int scale);

// An exchange rate typed as a whole part and a decimals part, in ten-thousandths. The
// decimals are read as decimal places, filled with zeros on the right to four: "08" is
// .08, "0005" is .0005 and "5" is .5. -1 when either text holds anything but digits or
// the decimals are more than four.
int64_t ExchangeRateFromParts(const QString& whole, const QString& decimals);
// The decimals of a rate with all four places shown ("08" shows as "0800"); an empty
// text stays empty, anything but digits stays as it is.
QString FourRateDecimals(const QString& decimals);
