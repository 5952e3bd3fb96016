/*
 * Settles which species an egg's hen, cock or brooding hen may belong to, then gets an animal of
 * that species by creating one or by choosing from a list. PickIncubationAnimal drives the steps:
 * it derives a reference species and a rule from the known parents, lets PickIncubationSpecie
 * narrow them to one species, reads that record and hands it to NewIncubationAnimal or
 * ListIncubationAnimal. A result of 0 at any of these stages ends the pick with nothing chosen.
 */
#include "incubation/IncubationPickers.h"

#include "animals/AnimalEdits.h"
#include "animals/AnimalListRows.h"
#include "animals/EditAnimalDlg.h"
#include "animals/EditAnimalLaunchers.h"
#include "core/texts/TextBuffer.h"
#include "reference/SpeciesLists.h"
#include "reference/SpeciesListRows.h"

#include "db/animals/AnimalLists.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalWrites.h"
#include "db/breeding/Incubations.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/editors/EditorFields.h"
#include "ui/lists/ListDialogParams.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/DbErrorBox.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace {

// Sets text and number together; callers pass number 0 when the text is a species' own label.
void SetTitle(const QString& text, int32_t number, char16_t* title, int capacity, int32_t* titleNumber) {
  *titleNumber = number;
  CopyText(Utf16Chars(text), title, capacity, 0);
}

// The picker's title: "Hen" (or the species' dam label) for the hens, "Cock" for the cock;
// the cock's list keeps "Cock" while a new cock takes the species' sire label.
void PickTitle(const SpecieRecord& specie, int role, bool sireLabel, char16_t* title, int capacity,
               int32_t* number) {
  if (role != kPickEggCock) {
    // Both hen roles come through here. A species with the dam label "Doe" gives "Doe" and number
    // 0; one with an empty label gives the general hen text and 11677.
    if (specie.DAM_LABEL[0])
      SetTitle(QString::fromUtf16(specie.DAM_LABEL), 0, title, capacity, number);
    else
      SetTitle(Text(kTextHen), 11677, title, capacity, number);
  } else if (sireLabel && specie.SIRE_LABEL[0]) {
    SetTitle(QString::fromUtf16(specie.SIRE_LABEL), 0, title, capacity, number);
  } else {
    SetTitle(Text(kTextCock), 11678, title, capacity, number);
  }
}

// Stores a placeholder first, so the editor works on an animal that already has a key, and deletes
// it again unless the edit was completed.
RecordId NewIncubationAnimal(QWidget* dialog, DbHandle database, const SpecieRecord& specie, int role) {
  auto animal = std::make_unique<AnimalRecord>();
  animal->AFID_SPE = specie.AFID_SPE;
  animal->GENDER = role == kPickEggCock ? kGenderMale : kGenderFemale;
  animal->ParentsFixed = 1;
  animal->SpecieLocked = 1;
  animal->GenderLocked = 1;
  animal->NewAnimal = 1;
  PickTitle(specie, role, true, animal->Title, 261, &animal->TitleId);
  if (!InsertPlaceholderAnimal(database, *animal)) {
    ShowLibraryError(dialog, database);
    return 0;
  }
  // Kept separately because the editor receives the record by reference, and the delete below must
  // hit the placeholder's row.
  const RecordId key = animal->AFID_ANI;
  // Both signs are needed: an editor that ends with 1 but leaves NewAnimal set still counts as not
  // completed, and the placeholder goes.
  if (RunEditAnimal(dialog, database, *animal) == 1 && !animal->NewAnimal) return key;
  DeleteAnimal(dialog, database, key);
  return 0;
}

RecordId ListIncubationAnimal(QWidget* dialog, DbHandle database, const SpecieRecord& specie, int role) {
  ListDialogParams params;
  params.db = database;
  PickTitle(specie, role, false, params.title, 256, &params.titleId);
  params.context2 = specie.AFID_SPE;
  params.kind = static_cast<uint16_t>(role == kPickEggCock ? kGenderMale : kGenderFemale);
  params.columnListId = 1040;
  params.sortSlot = 2;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  // Runs before onNew and select1 are assigned, so the two handlers below replace whatever it may
  // have put there.
  UseAnimalListDialog(params);
  params.onNew = [](QDialog* list, int32_t db, RecordListView* view, int one, int32_t category, int32_t ofSpecies,
                    int32_t current, uint16_t ofGender) {
    return ParentPickerListAdd(list, db, view, one, category, ofSpecies, current, ofGender);
  };
  params.select1 = [](QDialog* list, RecordListView* view) { return IncubationCandidateSelect(list, view); };
  RunListDialog(dialog, params);
  return params.result1;
}

}  // namespace

// *species carries the reference species in and the choice out. It is assigned only right before a
// return of 1, so a caller should use it only then.
int PickIncubationSpecie(QWidget* dialog, DbHandle database, int rule, RecordId* species, bool eggsOption) {
  std::vector<IncubationSpeciesChoice> choices;
  if (!CheckDbResult(dialog, IncubationSpeciesChoices(database, rule, *species, eggsOption, &choices)) || choices.empty()) return 0;
  if (choices.size() == 1) {
    *species = choices.front().specie.AFID_SPE;
    return 1;
  }
  std::vector<SpeciesListRow> rows(choices.size());
  for (size_t i = 0; i < choices.size(); ++i) {
    rows[i].specie = choices[i].specie;
    rows[i].listed = 1;
    // A preselected row is only marked; with several choices the user still has to confirm one in
    // the list.
    rows[i].selected = choices[i].preselected ? 1 : 0;
  }
  ListDialogParams params;
  params.db = database;
  params.titleId = 11509;
  CopyToField(params.title, u"Select specie to display animal list");
  params.columnListId = 1240;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  // The fill handler holds a bare pointer into rows, so rows must not be resized or destroyed
  // before RunListDialog returns.
  const SpeciesListRow* data = rows.data();
  const int count = int(rows.size());
  params.fill = [data, count](QDialog* dialog, int32_t, RecordListView* list, int, const ListCompare& compare, int sortSlot, int32_t,
                              int32_t, int32_t, uint16_t, int32_t, int32_t) {
    return SpeciesPickerFill(dialog, list, compare, sortSlot, data, count);
  };
  params.cellText = SpeciesListGetText;
  params.compare = SpeciesListCompare;
  params.findMatch = SpeciesListFind;
  params.select1 = SpeciesListSelect;
  RunListDialog(dialog, params);
  if (params.result1 == 0) return 0;
  *species = params.result1;
  return 1;
}

RecordId PickIncubationAnimal(QWidget* dialog, DbHandle database, int role, int way,
                              const IncubationPickContext& context) {
  // For the cock the other parent is the hen; for the egg's hen and the brooding hen alike it is
  // the cock.
  const RecordId other = role == kPickEggCock ? context.hen : context.cock;
  RecordId reference = 0;
  int rule = kSireRule;
  // A known other parent decides both values. Picking a hen for an egg whose cock is 12 takes the
  // reference species from animal 12 and uses the sire rule; picking a cock for hen 8 takes it
  // from 8 and uses the dam rule.
  if (other != 0) {
    reference = IncubationReferenceSpecies(database, other, 0, 0);
    rule = role == kPickEggCock ? kDamRule : kSireRule;
  } else {
    reference = IncubationReferenceSpecies(database, context.hen, context.cock, context.openedFor);
    // Without the other parent the rule follows the opened animal's gender, and anything but
    // female gives the sire rule.
    rule = context.openedForGender == kGenderFemale ? kDamRule : kSireRule;
  }
  RecordId species = reference;
  // Only the brooding hen asks for the wider choice of laying species, since she need not be of
  // the egg's own species.
  if (!PickIncubationSpecie(dialog, database, rule, &species, role == kPickBroodingHen)) return 0;
  auto specie = std::make_unique<SpecieRecord>();
  if (!ReadRecordInto(database, species, *specie, ReadSpecie) || specie->AFID_SPE == 0) return 0;
  return way == kPickNew ? NewIncubationAnimal(dialog, database, *specie, role)
                         : ListIncubationAnimal(dialog, database, *specie, role);
}
