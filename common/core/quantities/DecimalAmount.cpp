#include "core/quantities/DecimalAmount.h"

DecimalAmount ReadDecimalAmount(const QString& typed, int capacity) {
  DecimalAmount amount;
  QString text = typed.trimmed();
  if (text.isEmpty()) return amount;
  amount.status = DecimalAmountStatus::kNotNumber;
  int points = 0;
  int digits = 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isDigit() && c.unicode() < 128) {
      ++digits;
    } else if (c == u'.' || c == u',') {
      ++points;
    } else if (!(i == 0 && (c == u'-' || c == u'+'))) {
      return amount;
    }
  }
  if (digits == 0 || points > 1) return amount;
  text.replace(u',', u'.');
  bool ok = false;
  double value = text.toDouble(&ok);  // QString reads "." whatever the locale
  if (!ok) return amount;
  if (value == 0) value = 0;  // no "-0.000"
  amount.value = value;
  amount.text = QString::number(value, 'f', 3);
  amount.status = amount.text.size() <= capacity - 1 ? DecimalAmountStatus::kNumber : DecimalAmountStatus::kTooLong;
  if (amount.status != DecimalAmountStatus::kNumber) amount.text.clear();
  return amount;
}
