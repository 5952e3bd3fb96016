// Edit Animal's parents and breeding values: choosing the dam and sire from their combos
// or a picker, creating a missing parent on the spot, and the gestation (incubation) and
// heat-cycle ranges with the breed's or species' values shown where she has none.
#include "animals/ACFMEditAnimalDlg.h"

#include "animals/ACFMAnimalChoosers.h"
#include "animals/ACFMAnimalEdit.h"
#include "animals/ACFMAnimalList.h"
#include "animals/ACFMPedigree.h"
#include "reference/ACFMSpeciesFields.h"

#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "core/Texts.h"
#include "db/AnimalLists.h"
#include "db/AnimalWrites.h"
#include "db/PedigreeRules.h"
#include "db/Queries.h"
#include "db/RowAccess.h"
#include "db/SpeciesRules.h"
#include "ui/DialogLayout.h"
#include "ui/ListDialogParams.h"
#include "ui/ListManagerDlg.h"
#include "ui/ListView.h"
#include "ui/MessageBox.h"
#include "ui/Prompt.h"
#include "ui/DbErrorBox.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

#include <memory>

namespace {

// Limits how many ticked categories a new parent takes over; PresetCategoryIds must have room for
// at least this many.
constexpr int kPresetCategories = 10;

// Names the origin of inherited values for a group title; any other source gives no suffix, so the
// title stands alone.
QString SourceSuffix(RangeSource source) {
  switch (source) {
    case RangeSource::Breed: return QStringLiteral(" (") + Text(kTextValuesFromBreed) + u')';
    case RangeSource::Specie: return QStringLiteral(" (") + Text(kTextValuesFromSpecie) + u')';
    default: return {};
  }
}

}  // namespace

// Shows the ranges that apply to the animal, its own or inherited ones. With `refill` false,
// enabled boxes keep their text, so a user who is typing is not interrupted.
void EditAnimalDlg::showGestationAndHeat(bool refill) {
  const bool wasReady = layout_->ready;
  // Setting a box's text can call onRangeEdited, which would store a half-filled range; it returns
  // at once while `ready` is false. The former state is restored at the end, not simply true, so a
  // call during setup does not switch editing on early.
  layout_->ready = false;
  auto specie = std::make_unique<SpecieRecord>();
  auto breed = std::make_unique<BreedRecord>();
  if (!ReadRecordInto(database_, animal_.AFID_SPE, *specie, &ReadSpecie) ||
      !ReadRecordInto(database_, animal_.AFID_BRE, *breed, &ReadBreed))
    ShowDbError(this, DbLastFailure(database_));
  const AnimalRangeView view = AnimalBreedingRanges(animal_, *specie, *breed);

  const auto show = [this](const ControlId (&edits)[3], int32_t value, bool enabled, bool write) {
    const uint32_t packed = static_cast<uint32_t>(enabled ? value : 0);
    // Three decimal digits per part: 280283290 splits into minimum 280, average 283 and maximum
    // 290.
    const uint32_t parts[3] = {packed / 1000000u, packed / 1000u % 1000u, packed % 1000u};
    for (int i = 0; i < 3; ++i) {
      auto* edit = layout_->control<QLineEdit>(edits[i]);
      // Disabled boxes are written even without a refill, because they must show 0 and not a
      // leftover number.
      if (write || !enabled) edit->setText(QString::number(parts[i]));
      edit->setEnabled(enabled);
    }
  };
  const ControlId gestation[3] = {kGestationMin, kGestationAvg, kGestationMax};
  const ControlId heat[3] = {kHeatMin, kHeatAvg, kHeatMax};
  show(gestation, view.gestation, view.gestationEnabled, refill);
  show(heat, view.heat, view.heatEnabled, refill);
  const QString gestationTitle = view.incubation ? Text(kTextIncubation) : Text(kTextGestation);
  gestationGroup_->setTitle(gestationTitle + SourceSuffix(view.gestationSource));
  heatGroup_->setTitle(Text(kTextHeatCycle) + SourceSuffix(view.heatSource));
  gestationGroup_->setVisible(view.applies);
  // Heat cycles need both conditions: the ranges must apply at all, and the heat group must be
  // wanted for this animal.
  heatGroup_->setVisible(view.applies && view.heatShown);
  layout_->ready = wasReady;
}

// Stores the three boxes as one packed value in the animal and then refreshes titles and boxes.
void EditAnimalDlg::onRangeEdited(bool heat) {
  if (!layout_->ready) return;
  const ControlId gestationEdits[3] = {kGestationMin, kGestationAvg, kGestationMax};
  const ControlId heatEdits[3] = {kHeatMin, kHeatAvg, kHeatMax};
  const ControlId* edits = heat ? heatEdits : gestationEdits;
  uint32_t parts[3] = {};
  // An empty or non-numeric box counts as 0, so a range may be partly filled: 60, 63 and an empty
  // box give the parts 60, 63 and 0.
  for (int i = 0; i < 3; ++i) parts[i] = layout_->control<QLineEdit>(edits[i])->text().trimmed().toUInt();
  const int32_t value = PackDayRange(parts[0], parts[1], parts[2]);
  (heat ? animal_.HEAT : animal_.GESTATION) = value;
  // Clearing the three boxes brings back the breed's or species' values.
  showGestationAndHeat(value == 0);
}

// Checks the choice against the animal itself and both its present parents; true means that the
// caller must not store it.
bool EditAnimalDlg::refusedAsParent(bool sire, RecordId chosen) {
  const PedigreeChoice choice = CheckParentChoice(database_, animal_.AFID_ANI, animal_.AFID_MOTHER, animal_.AFID_FATHER,
                                                  sire ? kPedigreeSire : kPedigreeDam, chosen);
  return RefusedPedigreeChoice(this, choice);
}

void EditAnimalDlg::onParentChosen(bool sire) {
  auto* combo = layout_->control<QComboBox>(sire ? kSireComboId : kDamComboId);
  const int index = combo->currentIndex();
  // Besides skipping a choice that changes nothing, this ends the call caused by putting the old
  // index back after a refusal, since the index then equals the remembered one.
  if (index == RememberedParentIndex(combo)) return;
  // The entry's own animal, even when another animal bears the same name.
  const RecordId chosen = SelectedParentKey(combo);
  if (refusedAsParent(sire, chosen)) {
    combo->setCurrentIndex(RememberedParentIndex(combo));
    return;
  }
  RememberParentIndex(combo, index);
  (sire ? animal_.AFID_FATHER : animal_.AFID_MOTHER) = chosen;
  applySpecieRule();
}

// Lets the user pick a parent from a list of animals and stores it only after the pedigree check.
void EditAnimalDlg::pickParent(bool sire) {
  // The list is narrowed by species, so the animal's own must be known first.
  if (animal_.AFID_SPE == 0) {
    ShowFieldError(this, layout_->control(kSpecie), kFieldDropDownList, kTextSpecie, kTextErrorMissingInformation);
    return;
  }
  const int gender = sire ? kGenderMale : kGenderFemale;
  const RecordId species = ParentSpecies(database_, animal_.AFID_SPE, gender);
  ListDialogParams params;
  params.db = database_;
  params.titleId = 11505;
  CopyToField(params.title, u"Parent of Animal");
  // These contexts and the kind reach the fill below as ofSpecies, animal and ofGender.
  params.context2 = species;
  params.context3 = animal_.AFID_ANI;
  params.kind = static_cast<uint16_t>(gender);
  params.columnListId = 1040;
  params.sortSlot = 2;
  params.okTextId = kTextSelect.number;
  CopyToField(params.okText, kTextSelect.text);
  params.cancelTextId = kTextCancel.number;
  CopyToField(params.cancelText, kTextCancel.text);
  UseAnimalListDialog(params);
  // Assigned after UseAnimalListDialog, so that this fill and the selection below replace any that
  // it has set.
  params.fill = [](QDialog* dialog, int32_t db, int listId, int, const ListCompare&, int sortSlot, int32_t category,
                   int32_t ofSpecies, int32_t animal, uint16_t ofGender, int32_t, int32_t) {
    auto* list = DialogLayout::Of(dialog)->control<RecordListView>(listId);
    return list ? ParentPickerFill(dialog, db, list, sortSlot, category, ofSpecies, animal, ofGender) : 0;
  };
  params.select1 = [](QDialog* dialog, RecordListView* list) { return AnimalListSelect(dialog, list); };
  RunListDialog(this, params);
  // A result of 0 means nothing was picked; in that case, or on refusal, the parent and the combo
  // stay as they were.
  if (params.result1 == 0 || refusedAsParent(sire, params.result1)) return;
  (sire ? animal_.AFID_FATHER : animal_.AFID_MOTHER) = params.result1;
  auto* combo = layout_->control<QComboBox>(sire ? kSireComboId : kDamComboId);
  // The combo is filled again around the picked animal, and the index of its entry is remembered
  // so that onParentChosen sees no change in it.
  RememberParentIndex(combo, FillParentCombo(this, combo, database_, species, gender, animal_.AFID_ANI,
                                             params.result1, 1));
  applySpecieRule();
}

// Creates a parent in the database first, opens it in the editor, and deletes it again unless the
// user saved it.
void EditAnimalDlg::quickCreateParent(bool sire) {
  const int gender = sire ? kGenderMale : kGenderFemale;
  const RecordId species = ParentSpecies(database_, animal_.AFID_SPE, gender);
  auto* breedCombo = layout_->control<QComboBox>(kBreed);
  const QString breedText = TrimmedText(u'B', breedCombo->currentText());
  if (species == 0) {
    ShowFieldError(this, layout_->control(kSpecie), kFieldDropDownList, kTextSpecie, kTextErrorMissingInformation);
    return;
  }
  auto parent = std::make_unique<AnimalRecord>();
  if (!breedText.isEmpty()) {
    auto breed = std::make_unique<BreedRecord>();
    const std::u16string name = breedText.toStdU16String();
    // Searches within the parent's species, which ParentSpecies may give differently from the
    // animal's own. An empty breed text skips the search and leaves the breed unset.
    if (!FindBreedByName(database_, species, name.c_str(), breed.get())) {
      ShowLibraryError(this, database_);
      ShowFieldError(this, breedCombo, kFieldDropDownList, kTextBreeds, kTextDatabaseError);
      return;
    }
    parent->AFID_BRE = breed->AFID_BRE;
  }
  parent->AFID_SPE = species;
  parent->GENDER = static_cast<int16_t>(gender);
  parent->ParentsFixed = 1;
  parent->SpecieLocked = 1;
  parent->GenderLocked = 1;
  // Marks the row as not yet saved; the editor has to clear it for the parent to be kept.
  parent->NewAnimal = 1;
  int preset = 0;
  // Takes ticked categories in list order up to the limit: with 12 ticked, the first 10 are passed
  // on. Each record must begin with its 32-bit key, which is what gets copied.
  for (int row = 0; row < categories_->records()->count() && preset < kPresetCategories; ++row) {
    if (!categories_->records()->isChecked(row)) continue;
    const void* record = categories_->records()->rawRecordAt(row);
    if (record) parent->PresetCategoryIds[preset++] = *static_cast<const int32_t*>(record);
  }
  parent->TitleId = 11505;
  CopyToField(parent->Title, u"Parent of Animal");
  if (!InsertPlaceholderAnimal(database_, *parent)) {
    ShowLibraryError(this, database_);
    return;
  }
  // Kept apart because the editor receives the record by reference, while the key is still needed
  // afterwards for linking or deleting.
  const RecordId key = parent->AFID_ANI;
  // Both conditions are needed: a result of 1 with NewAnimal still set means the placeholder was
  // never saved as a real animal.
  if (RunEditAnimal(this, database_, *parent) == 1 && !parent->NewAnimal) {
    layout_->changed = true;
    (sire ? animal_.AFID_FATHER : animal_.AFID_MOTHER) = key;
    auto* combo = layout_->control<QComboBox>(sire ? kSireComboId : kDamComboId);
    RememberParentIndex(combo, FillParentCombo(this, combo, database_, species, gender, animal_.AFID_ANI, key, 1));
    applySpecieRule();
  } else {
    // Removes the placeholder, which would otherwise stay behind as an animal nobody entered.
    DeleteAnimal(this, database_, key);
  }
}
