/*
 * Formats money with integer arithmetic alone, so no cent is lost to rounding.
 */
#include "core/MoneyText.h"

QString FormatMoneyAmount(int32_t hundredths, const QString& symbol, bool symbolAfter) {
  // Widened first, because negating the smallest int32_t would overflow; -2147483648 gives
  // "-21474836.48".
  const int64_t amount = hundredths;
  const uint64_t magnitude = static_cast<uint64_t>(amount < 0 ? -amount : amount);
  const QString digits = QStringLiteral("%1%2.%3")
                             .arg(amount < 0 ? QStringLiteral("-") : QString())
                             .arg(magnitude / 100)
                             .arg(magnitude % 100, 2, 10, QChar(u'0'));
  return symbolAfter ? digits + symbol : symbol + digits;
}
