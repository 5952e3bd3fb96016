/*
 * Gives an edit the date typing pattern as its placeholder; a null edit is ignored.
 */
#include "ui/dates/DateCueBanner.h"

#include "core/dates/StoredDate.h"

#include <QLineEdit>

void SetDateCueBanner(QLineEdit* edit) {
  if (edit) edit->setPlaceholderText(DateCueBannerText());
}
