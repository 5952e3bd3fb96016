// A row's animal chooser in the entry clipboards: a drop-down list that is filled when
// its list is about to open, so that it offers only the animals no other row uses.
#pragma once

#include "animals/ClipboardAnimals.h"

#include <QComboBox>

#include <functional>
#include <vector>

class ClipboardAnimalCombo : public QComboBox {
  Q_OBJECT

 public:
  explicit ClipboardAnimalCombo(QWidget* parent = nullptr);
  // Runs before the list opens (the clipboard fills the combo there).
  std::function<void()> beforePopup;
  void showPopup() override;
};

// Empties the combo, then lists an empty entry (key 0) and every animal of `eligible`
// that is not one of `taken`, except `own`, which is listed too and selected (the empty
// entry when `own` is 0). Each entry carries the animal's key.
void FillClipboardAnimalCombo(QComboBox* combo, const std::vector<ClipboardAnimal>& eligible,
                              const std::vector<RecordId>& taken, RecordId own);
// The key of the selected entry; 0 for the empty entry or no selection.
RecordId SelectedAnimalKey(const QComboBox* combo);
// Leaves only the empty entry (key 0), without telling the combo's listeners.
void ClearClipboardAnimalCombo(QComboBox* combo);

// The animals that rows name already (`animalOf` a row; 0 for none), in row order.
template <class Rows, class AnimalOf>
std::vector<RecordId> TakenAnimals(const Rows& rows, const AnimalOf& animalOf) {
  std::vector<RecordId> taken;
  for (const auto& row : rows)
    if (const RecordId animal = animalOf(row); animal != 0) taken.push_back(animal);
  return taken;
}
