#include "ui/editors/DigitsValidator.h"

#include "core/settings/RegionalState.h"

#include <QRegularExpressionValidator>

#include <algorithm>

QValidator* NewDigitsValidator(QObject* parent, int most) {
  // With Unicode properties "\d" is every character of the category Nd, not only 0-9.
  const QString pattern = most < 0 ? QStringLiteral("\\d*") : QStringLiteral("\\d{0,%1}").arg(most);
  return new QRegularExpressionValidator(QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption),
                                         parent);
}

int DigitsFieldLength(int digits) { return digits * std::max<int>(1, int(RegionalLocale().zeroDigit().size())); }
