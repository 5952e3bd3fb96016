#include "core/NameOrder.h"

#include "core/RegionalState.h"

QCollator NameCollator() { return NameCollator(RegionalLocale()); }

QCollator NameCollator(const QLocale& locale) {
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}
