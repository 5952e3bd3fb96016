/*
 * Joins the editors' field buttons to the installed services and to the contact and breed helpers.
 * Choosing contacts only returns the choice; showing it in the tip is a separate call with the
 * keys the editor then holds.
 */
#include "animals/AnimalFieldCommands.h"

#include "animals/AnimalEditorServices.h"

#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/reference/ContactLinks.h"
#include "ui/DialogLayout.h"
#include "ui/prompts/Prompt.h"
#include "ui/combos/SpeciesCombos.h"

#include <QComboBox>

std::optional<std::vector<RecordId>> PickAnimalContacts(QWidget* window, DbHandle database,
                                                        const std::vector<RecordId>& held, bool owners) {
  const TextId title = owners ? kTextOwnerSOfAnimal : kTextBreederSOfAnimal;
  const auto& pick = GetAnimalEditorServices().pickContacts;
  // An uninstalled picker looks like Cancel to the caller: no value, as opposed to an empty
  // vector, which means that no contact is ticked.
  if (!pick) return std::nullopt;
  return pick(window, database, held, owners ? kContactOwner : kContactBreeder, title);
}

void ShowAnimalContactsTip(DialogLayout* layout, int controlId, DbHandle database, const std::vector<RecordId>& ids,
                           bool owners) {
  char16_t text[1025] = {};
  // The heading goes in first, and FormatContactNames then works on the same buffer, with its full
  // capacity of 1025 characters.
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
  const auto& addBreed = GetAnimalEditorServices().addBreed;
  const RecordId breed = addBreed ? addBreed(window, database, species) : 0;
  // When nothing was added, neither the combo nor *breedIndex is touched, so the earlier choice
  // stands.
  if (breed == 0) return 0;
  *breedIndex = FillBreedCombo(window, nullptr, breedCombo, database, species, breed, nullptr, 1);
  return breed;
}
