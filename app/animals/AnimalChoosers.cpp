/*
 * Fills and reads the combo boxes for an animal's gender, active state and parents, and decides
 * whether its gender or species may still change. Controls are looked up by id through the
 * dialog's DialogLayout, so a dialog may lack some of them. The gender and active combos are read
 * back by row position, which ties each read function to the row order of its fill function.
 * Parent combos carry the animal's key in each row and remember their first index as a property.
 */
#include "animals/AnimalChoosers.h"

#include <QComboBox>
#include <QLabel>
#include <cstring>
#include <memory>
#include <tuple>

#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/rows/ChoiceRows.h"
#include "ui/prompts/DbErrorBox.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

namespace {

constexpr char kRememberedIndex[] = "rememberedParentIndex";

QString GenderWord(int gender) {
  switch (gender) {
    case kGenderMale: return Text(kTextMale);
    case kGenderFemale: return Text(kTextFemale);
    default: return Text(kTextUnknown);
  }
}

QString FixedWord(int gender) {
  switch (gender) {
    case kGenderMale: return Text(kTextNeutered);
    case kGenderFemale: return Text(kTextSpayed);
    default: return Text(kTextFixed);
  }
}

// "Male (Neutered)" and the like.
QString FixedEntry(int gender) {
  return (GenderWord(gender) + QStringLiteral(" (") + FixedWord(gender) + u')').left(256);
}

// Keeps the row arithmetic in FillGenderCombo within its six rows: any other stored value counts
// as unknown.
int KnownGender(int gender) { return gender == kGenderMale || gender == kGenderFemale ? gender : kGenderUnknown; }

template <class W>
W* Control(QWidget* dialog, int id) {
  const DialogLayout* layout = dialog ? DialogLayout::Of(dialog) : nullptr;
  return layout ? layout->control<W>(id) : nullptr;
}

void ShowControl(QWidget* dialog, int id, bool shown) {
  if (QWidget* control = Control<QWidget>(dialog, id)) control->setVisible(shown);
}

void EnableControl(QWidget* dialog, int id, bool enabled) {
  if (QWidget* control = Control<QWidget>(dialog, id)) {
    control->setEnabled(enabled);
    control->setVisible(enabled);
  }
}

// Fills one parent combo of the dialog (nothing when the dialog lacks it).
void FillDialogParent(QWidget* dialog, DbHandle database, int comboId, int labelId, RecordId species, int gender,
                      RecordId animal, RecordId current, bool enabled) {
  auto* combo = Control<QComboBox>(dialog, comboId);
  if (!combo) return;
  // The index counts the empty row asked for by the last argument, so the first animal is at 1.
  const int index =
      FillParentCombo(dialog, combo, database, ParentSpecies(database, species, gender), gender, animal, current, 1);
  RememberParentIndex(combo, index);
  combo->setEnabled(enabled);
  combo->setVisible(true);
  ShowControl(dialog, labelId, true);
}

}  // namespace

// An animal with key 0 is not stored yet, so without the flag it is unlocked and no query is made.
bool IsGenderLocked(DbHandle database, const AnimalRecord& animal) {
  if (animal.GenderLocked) return true;
  if (animal.AFID_ANI == 0) return false;
  int inBreeding = 0;
  CountBreedingsOfAnimal(database, animal.AFID_ANI, &inBreeding);
  if (inBreeding) return true;
  return AnimalHasOffspring(database, animal.AFID_ANI, 0, 1) == 1;
}

int FillGenderCombo(QComboBox* combo, DbHandle database, const AnimalRecord& animal) {
  combo->clear();
  const bool fixed = (animal.FLAGS & kAnimalFixed) != 0;
  // A locked gender still gets two rows, plain and fixed, so that the fixed state can be changed.
  if (IsGenderLocked(database, animal)) {
    combo->addItem(GenderWord(animal.GENDER));
    combo->addItem(FixedEntry(animal.GENDER));
    combo->setCurrentIndex(fixed ? 1 : 0);
    return 1;
  }
  for (int gender : {kGenderUnknown, kGenderMale, kGenderFemale}) {
    combo->addItem(GenderWord(gender));
    combo->addItem(FixedEntry(gender));
  }
  // The rows come in pairs, plain then fixed, and the formula needs the constants for unknown,
  // male and female to be 0, 1 and 2. A fixed female gets 2 * 2 + 1 = 5.
  combo->setCurrentIndex(2 * KnownGender(animal.GENDER) + (fixed ? 1 : 0));
  return 1;
}

// The lock state must be the same as when the combo was filled, because the rows differ in
// meaning: row 0 leaves the gender alone in the locked list but sets it to unknown in the full
// one.
int ReadGenderCombo(QComboBox* combo, DbHandle database, AnimalRecord& animal) {
  const int index = combo->currentIndex();
  if (index < 0) return 1;
  bool fixed = false;
  if (IsGenderLocked(database, animal)) {
    fixed = index == 1;
  } else {
    const bool known = index >= 0 && index <= 5;
    // Row 3 gives 3 / 2 = 1, male, and is odd, so fixed.
    animal.GENDER = static_cast<int16_t>(known ? index / 2 : kGenderUnknown);
    fixed = known && index % 2 == 1;
  }
  if (fixed)
    animal.FLAGS |= kAnimalFixed;
  else
    animal.FLAGS &= ~kAnimalFixed;
  return 1;
}

int FillActiveCombo(QComboBox* combo, const AnimalRecord& animal) {
  combo->clear();
  combo->addItem(Text(kTextYes));
  combo->addItem(Text(kTextNo));
  combo->setCurrentIndex((animal.FLAGS & kAnimalActive) ? 0 : 1);
  return 1;
}

int ReadActiveCombo(QComboBox* combo, AnimalRecord& animal) {
  const int index = combo->currentIndex();
  if (index < 0) return 1;
  if (index == 0)
    animal.FLAGS |= kAnimalActive;
  else
    animal.FLAGS &= ~kAnimalActive;
  return 1;
}

// Returns the row of the current parent. If there is none, if it is not among the animals read or
// if the read fails, the result is -1 and no row is selected, not even the empty one.
int FillParentCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId species, int gender, RecordId self,
                    RecordId current, int emptyRow) {
  combo->clear();
  if (emptyRow) combo->addItem(QString(), 0);
  std::vector<AnimalChoice> animals;
  if (!CheckDbResult(dialog, ReadAnimalsOfSpeciesAndGender(database, species, gender, &animals))) {
    combo->setCurrentIndex(-1);
    return -1;
  }
  bool currentFound = false;
  for (const AnimalChoice& animal : animals) {
    // An animal must not be offered as its own parent.
    if (animal.animal == self) continue;
    combo->addItem(animal.name, animal.animal);
    if (current != 0 && animal.animal == current) currentFound = true;
  }
  if (!currentFound) {
    combo->setCurrentIndex(-1);
    return -1;
  }
  const int index = combo->findData(current);
  combo->setCurrentIndex(index);
  return index;
}

// A species can name other species for its dam and sire. If species 7 has AFID_SIRE 3 and AFID_DAM
// 0, male parents are sought in 3 and female ones in 7. A species that cannot be read stands for
// itself.
RecordId ParentSpecies(DbHandle database, RecordId species, int gender) {
  if (species == 0) return 0;
  auto specie = std::make_unique<SpecieRecord>();
  SpecieRecord* slot = specie.get();
  if (ReadSpecie(database, species, &slot) != 1 || specie->AFID_SPE == 0) return species;
  const RecordId parent = gender == kGenderFemale ? specie->AFID_DAM : specie->AFID_SIRE;
  return parent ? parent : species;
}

// The first case that applies wins. A breeding result sets both parents, whatever mother and
// father say; fixed parents are shown disabled, or hidden when their key is 0; otherwise both can
// be chosen, and only then do the buttons for new and picked parents appear.
int SetupParentCombos(QWidget* dialog, DbHandle database, int parentsFixed, RecordId animal, RecordId species,
                      RecordId breedingResult, RecordId mother, RecordId father) {
  bool choosable = false;
  if (breedingResult) {
    BreedingXrefRecord result{};
    BreedingXrefRecord* resultSlot = &result;
    ReadBreedingXref(database, breedingResult, &resultSlot);
    auto breeding = std::make_unique<BreedingRecord>();
    BreedingRecord* breedingSlot = breeding.get();
    ReadBreeding(database, result.AFID_BRD, &breedingSlot);
    // The dam comes from the breeding result's row, the sire from the breeding it belongs to.
    FillDialogParent(dialog, database, kDamComboId, kDamLabelId, species, kGenderFemale, animal, result.AFID_ANI,
                     false);
    FillDialogParent(dialog, database, kSireComboId, kSireLabelId, species, kGenderMale, animal, breeding->AFID_SIRE,
                     false);
  } else if (parentsFixed) {
    for (const auto& [parent, comboId, labelId, gender] :
         {std::tuple{mother, kDamComboId, kDamLabelId, kGenderFemale},
          std::tuple{father, kSireComboId, kSireLabelId, kGenderMale}}) {
      if (parent) {
        FillDialogParent(dialog, database, comboId, labelId, species, gender, animal, parent, false);
      } else {
        ShowControl(dialog, labelId, false);
        ShowControl(dialog, comboId, false);
      }
    }
  } else {
    choosable = true;
    FillDialogParent(dialog, database, kDamComboId, kDamLabelId, species, kGenderFemale, animal, mother, true);
    FillDialogParent(dialog, database, kSireComboId, kSireLabelId, species, kGenderMale, animal, father, true);
  }
  for (int button : {kNewDamButtonId, kNewSireButtonId, kPickDamButtonId, kPickSireButtonId})
    EnableControl(dialog, button, choosable);
  return 1;
}

int RememberedParentIndex(const QComboBox* combo) {
  const QVariant index = combo->property(kRememberedIndex);
  return index.isValid() ? index.toInt() : -1;
}

void RememberParentIndex(QComboBox* combo, int index) { combo->setProperty(kRememberedIndex, index); }

// The empty row carries key 0, so it reads the same as no selection.
RecordId SelectedParentKey(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

void ShowParentLabels(QWidget* dialog, DbHandle database, RecordId species) {
  auto specie = std::make_unique<SpecieRecord>();
  SpecieRecord* slot = specie.get();
  if (species) ReadSpecie(database, species, &slot);
  const QString dam = QString::fromUtf16(specie->DAM_LABEL).left(20);
  const QString sire = QString::fromUtf16(specie->SIRE_LABEL).left(20);
  if (auto* label = Control<QLabel>(dialog, kDamLabelId)) label->setText(dam.isEmpty() ? Text(kTextDam) : dam);
  if (auto* label = Control<QLabel>(dialog, kSireLabelId)) label->setText(sire.isEmpty() ? Text(kTextSire) : sire);
}

// The fields of the record are tested first, as they can settle the answer without a query. A new
// animal is not searched for offspring, nor one with key 0 for breedings.
bool CanChangeAnimalSpecie(DbHandle database, const AnimalRecord& animal) {
  if (animal.SpecieLocked || animal.AFID_BRX || animal.AFID_MOTHER || animal.AFID_FATHER) return false;
  if (!animal.NewAnimal && AnimalHasOffspring(database, animal.AFID_ANI, 1, 1) == 1) return false;
  int inBreeding = 0;
  if (animal.AFID_ANI) CountBreedingsOfAnimal(database, animal.AFID_ANI, &inBreeding);
  return !inBreeding;
}

// Each record must begin with its 32-bit key, which is copied from the raw bytes whatever the row
// type. Ticks are only added, never cleared. With keys 4 and 9 and rows 2, 9, 4, rows 1 and 2 are
// ticked and *firstIndex is 1; it stays -1 without a match.
int CheckListItemsByKey(RecordListView* list, const int32_t (&keys)[10], int* firstIndex) {
  *firstIndex = -1;
  RecordListModel* model = list->records();
  for (int row = 0; row < model->count(); ++row) {
    const void* record = model->rawRecordAt(row);
    if (!record) continue;
    int32_t key = 0;
    std::memcpy(&key, record, sizeof key);
    // Without this a record with key 0 would match any slot of keys that holds 0.
    if (key == 0) continue;
    for (int32_t wanted : keys) {
      if (wanted != key) continue;
      model->setChecked(row, true);
      if (*firstIndex < 0) *firstIndex = row;
      break;
    }
  }
  return 1;
}
