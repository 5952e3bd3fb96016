/*
 * Turns integer amounts and rates into text, and typed pairs of digits back into integers. The
 * formatters share FixedPoint, which splits a value by its scale and leaves the regional form to
 * AmountFieldText. The parsers bring digits to ASCII before checking them, and TwoPartNumber joins
 * the parts.
 */
#include "core/finance/MoneyText.h"

#include "core/quantities/DecimalAmount.h"
#include "core/texts/TextNumber.h"

#include <algorithm>

namespace {

// The sign and "whole.fraction" of a value counted in 1/scale units, as the region
// writes them.
QString FixedPoint(int32_t value, int scale, int decimals) {
  // Widened before the sign is dropped, since negating the lowest int32_t would overflow in 32
  // bits.
  const int64_t amount = value;
  const uint64_t magnitude = static_cast<uint64_t>(amount < 0 ? -amount : amount);
  // The remainder is padded with zeros to `decimals` places, which must match the scale: 1205 at
  // scale 100 splits into 12 and 5 and reads 12.05.
  return AmountFieldText(QStringLiteral("%1%2.%3")
                             .arg(amount < 0 ? QStringLiteral("-") : QString())
                             .arg(magnitude / uint64_t(scale))
                             .arg(magnitude % uint64_t(scale), decimals, 10, QChar(u'0')));
}

bool DigitsOnly(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

QString FormatMoneyAmount(int32_t hundredths, const QString& symbol, bool symbolAfter) {
  const QString digits = FixedPoint(hundredths, 100, 2);
  return symbolAfter ? digits + symbol : symbol + digits;
}

QString FormatAccountBalance(int32_t hundredths, const QString& code) {
  return FixedPoint(hundredths, 100, 2) + u' ' + code;
}

QString FormatExchangeRate(int32_t tenThousandths) {
  return tenThousandths == 0 ? QString() : FixedPoint(tenThousandths, 10000, 4);
}

int64_t TwoPartNumber(const QString& whole, const QString& fraction, int scale) {
  const QString w = AsciiDigits(whole.trimmed());
  const QString f = AsciiDigits(fraction.trimmed());
  if (!DigitsOnly(w) || !DigitsOnly(f) || w.size() > 9 || f.size() > 9) return -1;
  return DigitsFieldNumber(w) * scale + DigitsFieldNumber(f);
}

int64_t ExchangeRateFromParts(const QString& whole, const QString& decimals) {
  const QString places = AsciiDigits(decimals.trimmed());
  if (places.size() > 4) return -1;
  // Padding makes the decimals count as places: "1" and "5" become 1 and 5000, giving 15000, where
  // TwoPartNumber alone would give 10005.
  return TwoPartNumber(whole, places.leftJustified(4, u'0'), 10000);
}

QString FourRateDecimals(const QString& decimals) {
  const QString places = AsciiDigits(decimals.trimmed());
  if (places.isEmpty() || places.size() > 4 || !DigitsOnly(places)) return decimals;
  return places.leftJustified(4, u'0');
}
