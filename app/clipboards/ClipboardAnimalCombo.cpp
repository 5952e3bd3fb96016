/*
 * Supplies the animal chooser of a clipboard row, whose entries are rebuilt when its list opens.
 * Every entry carries its animal's key, with 0 kept for the empty entry at the top.
 */
#include "clipboards/ClipboardAnimalCombo.h"

#include <QSignalBlocker>

#include <algorithm>

ClipboardAnimalCombo::ClipboardAnimalCombo(QWidget* parent) : QComboBox(parent) {
  setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  setMinimumContentsLength(14);
}

void ClipboardAnimalCombo::showPopup() {
  // Must run before the base call, so that the list opens with the fresh entries.
  if (beforePopup) beforePopup();
  QComboBox::showPopup();
}

void FillClipboardAnimalCombo(QComboBox* combo, const std::vector<ClipboardAnimal>& eligible,
                              const std::vector<RecordId>& taken, RecordId own) {
  // Signals stay blocked while refilling, so listeners do not take the rebuild for a choice by the
  // user.
  const QSignalBlocker quiet(combo);
  combo->clear();
  combo->addItem(QString(), 0);
  int selected = 0;
  for (const ClipboardAnimal& animal : eligible) {
    if (animal.AFID_ANI == 0) continue;
    const bool isOwn = animal.AFID_ANI == own;
    if (!isOwn && std::find(taken.begin(), taken.end(), animal.AFID_ANI) != taken.end()) continue;
    combo->addItem(QString::fromUtf16(animal.NAME), animal.AFID_ANI);
    // If `own` is not among the eligible animals, the selection stays on the empty entry.
    if (isOwn) selected = combo->count() - 1;
  }
  combo->setCurrentIndex(selected);
}

RecordId SelectedAnimalKey(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void ClearClipboardAnimalCombo(QComboBox* combo) {
  const QSignalBlocker quiet(combo);
  combo->clear();
  combo->addItem(QString(), 0);
}
