/*
 * Builds the number with a plain point and padded hundredths first, then localises it, so that the
 * cut to the buffer counts localised characters.
 */
#include "core/quantities/Hundredths.h"

#include "core/quantities/DecimalAmount.h"
#include "core/texts/TextBuffer.h"

#include <QString>

int FormatHundredths(uint32_t value, char16_t* text, int capacity, int always) {
  const uint32_t hundredths = value & 0xFFFF;
  QString shown;
  if (hundredths || always)
    shown = AmountFieldText(QStringLiteral("%1.%2").arg(hundredths / 100).arg(hundredths % 100, 2, 10, QChar(u'0')));
  return CopyToBuffer(shown, text, capacity);
}
