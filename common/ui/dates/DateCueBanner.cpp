#include "ui/DateCueBanner.h"

#include "core/StoredDate.h"

#include <QLineEdit>

void SetDateCueBanner(QLineEdit* edit) {
  if (edit) edit->setPlaceholderText(DateCueBannerText());
}
