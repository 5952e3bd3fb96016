/*
 * Raises the length limit before setting the text, because QLineEdit cuts text beyond it.
 */
#include "ui/quantities/AmountField.h"

#include "core/quantities/DecimalAmount.h"

#include <QLineEdit>

#include <algorithm>

void ShowAmountField(QLineEdit* edit, QStringView stored) {
  const QString text = AmountFieldText(stored);
  edit->setMaxLength(std::max<int>(edit->maxLength(), int(text.size())));
  edit->setText(text);
}
