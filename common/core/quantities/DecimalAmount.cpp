#include "core/quantities/DecimalAmount.h"

#include "core/texts/TextNumber.h"

DecimalAmount ReadDecimalAmount(const QString& typed, int capacity) {
  DecimalAmount amount;
  // The user may type the digits of their own script, and Arabic and Persian users
  // their decimal separator.
  QString text = AsciiDigits(typed.trimmed());
  if (text.isEmpty()) return amount;
  amount.status = DecimalAmountStatus::kNotNumber;
  int points = 0;
  int digits = 0;
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c >= u'0' && c <= u'9') {
      ++digits;
    } else if (c == u'.' || c == u',' || c == kArabicDecimalSeparator) {
      text[i] = u'.';
      ++points;
    } else if (!(i == 0 && (c == u'-' || c == u'+'))) {
      return amount;
    }
  }
  if (digits == 0 || points > 1) return amount;
  bool ok = false;
  double value = text.toDouble(&ok);  // QString reads "." whatever the locale
  if (!ok) return amount;
  amount.text = QString::number(value, 'f', 3);
  // Zero is tested after the rounding to three decimals: "-0.0004" is "0.000" too.
  if (amount.text.toDouble() == 0) {
    amount.text = QString::number(0.0, 'f', 3);
    value = 0;
  }
  amount.value = value;
  amount.status = amount.text.size() <= capacity - 1 ? DecimalAmountStatus::kNumber : DecimalAmountStatus::kTooLong;
  if (amount.status != DecimalAmountStatus::kNumber) amount.text.clear();
  return amount;
}
