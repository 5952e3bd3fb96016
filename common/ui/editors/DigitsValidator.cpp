#include "ui/editors/DigitsValidator.h"

#include <QRegularExpressionValidator>

QValidator* NewDigitsValidator(QObject* parent, int most) {
  // With Unicode properties "\d" is every character of the category Nd, not only 0-9.
  const QString pattern = most < 0 ? QStringLiteral("\\d*") : QStringLiteral("\\d{0,%1}").arg(most);
  return new QRegularExpressionValidator(QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption),
                                         parent);
}
