#include "animals/AnimalFieldCommands.h"

#include "reference/BreedDlg.h"
#include "reference/ContactLinkLists.h"

#include "core/TextBuffer.h"
#include "core/Texts.h"
#include "db/ContactLinks.h"
#include "ui/DialogLayout.h"
#include "ui/Prompt.h"

std::optional<std::vector<RecordId>> PickAnimalContacts(QWidget* window, DbHandle database,
                                                        const std::vector<RecordId>& held, bool owners) {
  const TextId title = owners ? kTextOwnerSOfAnimal : kTextBreederSOfAnimal;
  return PickLinkedContacts(window, database, held, owners ? kContactOwner : kContactBreeder, title);
}

void ShowAnimalContactsTip(DialogLayout* layout, int controlId, DbHandle database, const std::vector<RecordId>& ids,
                           bool owners) {
  char16_t text[1025] = {};
  CopyToField(text, owners ? Text(kTextOwnerSOfAnimal) : Text(kTextBreederSOfAnimal));
  FormatContactNames(database, ids, text, 1025);
  layout->setTip(controlId, TextId{0, text}, kTextAnimal);
}

RecordId AddBreedOfSpecies(QWidget* window, DbHandle database, RecordId species, QComboBox* specieCombo,
                           QComboBox* breedCombo, int* breedIndex) {
  if (species == 0) {
    ShowFieldError(window, specieCombo, kFieldDropDownList, kTextSpecie,
                   kTextSpecieMustBeSelectedInOrder);
    return 0;
  }
  const RecordId breed = BreedListAdd(window, database, nullptr, 0, species);
  if (breed == 0) return 0;
  *breedIndex = FillBreedCombo(window, nullptr, breedCombo, database, species, breed, nullptr, 1);
  return breed;
}
