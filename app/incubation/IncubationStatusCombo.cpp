/*
 * Fills a combo from the status table with each code as item data, so reading and selecting go by
 * code, not position.
 */
#include "incubation/IncubationStatusCombo.h"

#include "core/breeding/IncubationDates.h"
#include "core/texts/Texts.h"

#include <QComboBox>

void FillIncubationStatusCombo(QComboBox* combo, int16_t code) {
  combo->clear();
  // A row with code -1 ends the table.
  for (const IncubationStatusRow* row = kIncubationStatus; row->code != -1; ++row)
    combo->addItem(Text(row->text), int(row->code));
  // An unknown code gives index -1, which clears the selection.
  combo->setCurrentIndex(combo->findData(int(code)));
}

int ReadIncubationStatusCombo(const QComboBox* combo, int16_t* code) {
  const int index = combo->currentIndex();
  *code = index < 0 ? 0 : static_cast<int16_t>(combo->itemData(index).toInt());
  return index;
}

void SelectIncubationStatus(QComboBox* combo, int16_t code) {
  const int index = combo->findData(int(code));
  // Unlike filling, an unknown code keeps the current selection.
  if (index >= 0) combo->setCurrentIndex(index);
}
