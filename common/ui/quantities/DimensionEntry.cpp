/*
 * Fills and reads a whole-number edit and a fraction list that together hold one length. The list
 * position is itself the number of fraction steps, in both directions.
 */
#include "ui/quantities/DimensionEntry.h"

#include "core/quantities/DecimalAmount.h"
#include "core/quantities/DimensionValue.h"
#include "core/texts/TextNumber.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// The edit's leading decimal digits (leading blanks skipped); 0 when there are none.
// Digits beyond what a length can hold saturate instead of wrapping.
uint32_t LeadingNumber(const QString& text) {
  uint64_t number = 0;
  int i = 0;
  while (i < text.size() && text[i].isSpace()) ++i;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    number = number * 10 + static_cast<uint64_t>(text[i].unicode() - u'0');
    // Checked after each digit, so the next multiplication can't overflow 64 bits: 4294967296
    // already returns UINT32_MAX.
    if (number > UINT32_MAX) return UINT32_MAX;
  }
  return static_cast<uint32_t>(number);
}

}  // namespace

int FillFractionCombo(QLineEdit* whole, QComboBox* fraction, int showCentimetres, uint32_t value) {
  if (!whole || !fraction) return 1;
  fraction->clear();
  // The empty item takes index 0, so that index 3 means three steps.
  fraction->addItem(QString());
  for (int i = 1; i < DimensionFractionSteps(showCentimetres); ++i)
    fraction->addItem(QString::fromUtf16(DimensionFractionText(showCentimetres, i)));
  const DimensionParts parts = DimensionShownParts(value, showCentimetres);
  whole->setText(parts.whole == 0 ? QString() : DigitsFieldText(parts.whole));
  fraction->setCurrentIndex(parts.fraction);
  return 1;
}

uint32_t ReadDimensionValue(const QLineEdit* whole, const QComboBox* fraction, int centimetres) {
  // AsciiDigits comes first because LeadingNumber stops at anything but 0 to 9.
  const uint32_t number = whole ? LeadingNumber(AsciiDigits(whole->text().left(255))) : 0;
  // No selection (-1) counts as no fraction.
  const int index = fraction && fraction->currentIndex() > 0 ? fraction->currentIndex() : 0;
  return DimensionFromParts(number, index, centimetres ? 1 : 0);
}
