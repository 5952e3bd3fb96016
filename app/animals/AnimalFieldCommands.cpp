#include "animals/AnimalFieldCommands.h"

#include "reference/ACFMBreedDlg.h"
#include "reference/ACFMContactLinks.h"

#include "core/TextBuffer.h"
#include "core/Texts.h"
#include "db/ContactLinks.h"
#include "ui/DialogLayout.h"
#include "ui/Prompt.h"

std::optional<std::vector<RecordId>> PickAnimalContacts(QWidget* window, DbHandle database,
                                                        const std::vector<RecordId>& held, bool owners) {
  return PickLinkedContacts(window, database, held, owners ? kContactOwner : kContactBreeder, owners ? 10446 : 10447,
                            owners ? u"Owner(s) of Animal" : u"Breeder(s) of Animal");
}

void ShowAnimalContactsTip(DialogLayout* layout, int controlId, DbHandle database, const std::vector<RecordId>& ids,
                           bool owners) {
  char16_t text[1025] = {};
  CopyToBuffer(owners ? Text(10446, u"Owner(s) of Animal") : Text(10447, u"Breeder(s) of Animal"), text, 1025);
  FormatContactNames(database, ids, text, 1025);
  layout->setTip(controlId, 0, text, 10392, u"Animal");
}

RecordId AddBreedOfSpecies(QWidget* window, DbHandle database, RecordId species, int specieComboId, int breedComboId,
                           int* breedIndex) {
  if (species == 0) {
    ShowFieldError(window, DialogLayout::Of(window)->control(specieComboId), kFieldDropDownList, 10321, u"Specie",
                   10540, u"Specie must be selected in order to specify a breed");
    return 0;
  }
  const RecordId breed = BreedListAdd(window, database, nullptr, 0, species);
  if (breed == 0) return 0;
  *breedIndex = FillBreedCombo(window, 0, breedComboId, database, species, breed, nullptr, 1);
  return breed;
}
