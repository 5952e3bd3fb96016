#include "core/texts/NameOrder.h"

#include "core/settings/RegionalState.h"

QCollator NameCollator() { return NameCollator(RegionalLocale()); }

QCollator NameCollator(const QLocale& locale) {
  QCollator collator(locale);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}
