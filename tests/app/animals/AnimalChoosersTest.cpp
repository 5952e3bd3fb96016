/*
 * Checks the choosers of the animal dialogs against a real farm database: the gender, active and
 * parent combos, the rule for changing a species, and ticking list rows by key. Most tests store
 * animals first, fill a control from a record and then compare its entries and selection. The
 * gender and active combos are also read back into a record, which needs the same record as the
 * fill, because the entries offered depend on it. Parent combos carry the key of an animal with
 * each entry, so equal names stay distinguishable.
 */
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "core/texts/TextUtil.h"
#include "animals/AnimalChoosers.h"
#include "app/details/DetailsFixture.h"
#include "db/animals/AnimalLists.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"

using namespace Qt::StringLiterals;

namespace {

class AnimalChoosersTest : public DetailsTest {
 protected:
  static QStringList Entries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i) entries << combo.itemText(i);
    return entries;
  }
  // Returns a copy of the stored animal, so a test can change its fields without touching the
  // database. ReadAnimal takes the address of a pointer to the record, hence the extra slot
  // variable.
  AnimalRecord Record(RecordId key) {
    auto record = std::make_unique<AnimalRecord>();
    AnimalRecord* slot = record.get();
    EXPECT_EQ(ReadAnimal(db_, key, &slot), 1);
    return *record;
  }
  QComboBox combo_;
};

TEST_F(AnimalChoosersTest, TheGenderComboOffersOnlyTheOwnGenderOnceTheGenderIsLocked) {
  // Dam is locked by her calf and Sire by his breeding. Ram has neither, and Father has a foal but
  // no breeding, so both keep the full choice.
  const RecordId dam = AddAnimal({.name = u"Dam", .gender = kGenderFemale, .flags = kAnimalFixed});
  AddAnimal({.name = u"Calf", .mother = dam});
  const RecordId sire = AddAnimal({.name = u"Sire", .gender = kGenderMale});
  AddBreeding(sire, u"a20200101");
  const RecordId ram = AddAnimal({.name = u"Ram", .gender = kGenderMale, .flags = kAnimalFixed});
  const RecordId father = AddAnimal({.name = u"Father", .gender = kGenderMale});
  AddAnimal({.name = u"Foal", .father = father});  // a sire outside any breeding does not lock

  struct Case {
    AnimalRecord animal;
    QStringList entries;
    int selected;
  };
  // Has no stored row at all: the GenderLocked field by itself must be enough to shorten the list.
  AnimalRecord lockedUnknown{};
  lockedUnknown.GenderLocked = 1;
  const QStringList all = {u"Unknown"_s,         u"Unknown (Fixed)"_s, u"Male"_s,
                           u"Male (Neutered)"_s, u"Female"_s,          u"Female (Spayed)"_s};
  // The last value is the index within the entries offered. The fixed female is at 1 of her two
  // entries, while the fixed male is at 3 of all six.
  const std::vector<Case> cases = {
      {Record(dam), {u"Female"_s, u"Female (Spayed)"_s}, 1},
      {Record(sire), {u"Male"_s, u"Male (Neutered)"_s}, 0},
      {lockedUnknown, {u"Unknown"_s, u"Unknown (Fixed)"_s}, 0},
      {Record(ram), all, 3},
      {Record(father), all, 2},
  };
  // One combo serves all cases, so each fill must also replace the entries of the one before.
  for (const Case& c : cases) {
    EXPECT_EQ(FillGenderCombo(&combo_, db_, c.animal), 1);
    EXPECT_EQ(Entries(combo_), c.entries) << QString::fromUtf16(c.animal.NAME).toStdString();
    EXPECT_EQ(combo_.currentIndex(), c.selected) << QString::fromUtf16(c.animal.NAME).toStdString();
  }

  AnimalRecord locked = Record(dam);
  FillGenderCombo(&combo_, db_, locked);
  // In the shortened list index 0 is Female, where the full list has Unknown. The read must
  // therefore map the index through the locked record, and it clears the fixed flag that Dam was
  // stored with.
  combo_.setCurrentIndex(0);
  ReadGenderCombo(&combo_, db_, locked);
  EXPECT_EQ(locked.GENDER, kGenderFemale);
  EXPECT_EQ(locked.FLAGS & kAnimalFixed, 0);
  AnimalRecord free = Record(ram);
  FillGenderCombo(&combo_, db_, free);
  // Index 5 of the full list is Female (Spayed), so both the gender and the fixed flag must come
  // out of one entry.
  combo_.setCurrentIndex(5);
  ReadGenderCombo(&combo_, db_, free);
  EXPECT_EQ(free.GENDER, kGenderFemale);
  EXPECT_EQ(free.FLAGS & kAnimalFixed, kAnimalFixed);
  combo_.setCurrentIndex(-1);
  ReadGenderCombo(&combo_, db_, free);
  EXPECT_EQ(free.GENDER, kGenderFemale) << "no selection changes nothing";

  // The record was stored without the active flag, which is entry 1; entry 0 sets the flag.
  FillActiveCombo(&combo_, free);
  EXPECT_EQ(combo_.currentIndex(), 1);
  combo_.setCurrentIndex(0);
  ReadActiveCombo(&combo_, free);
  EXPECT_EQ(free.FLAGS & kAnimalActive, kAnimalActive);
}

TEST_F(AnimalChoosersTest, AParentComboNeverOffersTheAnimalItselfAndCarriesEachParentsKey) {
  const RecordId cattle = AddSpecies(u"Cattle");
  const RecordId self = AddAnimal({.name = u"Bess", .species = cattle, .gender = kGenderFemale});
  // The spaces around this name are stored but must not show in the combo.
  const RecordId first = AddAnimal({.name = u" Bess ", .species = cattle, .gender = kGenderFemale});
  const RecordId second = AddAnimal({.name = u"Bess", .species = cattle, .gender = kGenderFemale});
  const RecordId bull = AddAnimal({.name = u"Bull", .species = cattle, .gender = kGenderMale});

  // The result is the index selected: 0 is the blank entry, 1 the first other Bess and 2 the
  // second. The animal itself is missing although its species and gender fit.
  EXPECT_EQ(FillParentCombo(nullptr, &combo_, db_, cattle, kGenderFemale, self, second, 1), 2);
  EXPECT_EQ(Entries(combo_), (QStringList{QString(), u"Bess"_s, u"Bess"_s}));
  EXPECT_EQ(SelectedParentKey(&combo_), second) << "the same name, yet the chosen entry's own animal";
  combo_.setCurrentIndex(1);
  EXPECT_EQ(SelectedParentKey(&combo_), first);
  combo_.setCurrentIndex(0);
  // The blank entry stands for no parent and carries the key 0.
  EXPECT_EQ(SelectedParentKey(&combo_), 0);

  // A current parent of another gender or species is not offered: nothing is selected.
  EXPECT_EQ(FillParentCombo(nullptr, &combo_, db_, cattle, kGenderFemale, self, bull, 1), -1);
  EXPECT_EQ(combo_.currentIndex(), -1);
}

TEST_F(AnimalChoosersTest, ACrossBredSpeciesOffersParentsOfItsDamAndSireSpecies) {
  const RecordId horse = AddSpecies(u"Horse");
  const RecordId donkey = AddSpecies(u"Donkey");
  // Only the dam's label is set, so the sire's label has to fall back to its default text, as
  // checked below.
  const RecordId mule = Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
    CopyToField(s.NAME, u"Mule");
    CopyToField(s.DAM_LABEL, u"Mare");
    s.AFID_DAM = horse;
    s.AFID_SIRE = donkey;
  });
  const RecordId mare = AddAnimal({.name = u"Mare", .species = horse, .gender = kGenderFemale});
  // Stallion and Jenny belong to the two parent species but have the wrong gender for their side,
  // so neither may be offered.
  AddAnimal({.name = u"Stallion", .species = horse, .gender = kGenderMale});
  AddAnimal({.name = u"Jenny", .species = donkey, .gender = kGenderFemale});
  const RecordId jack = AddAnimal({.name = u"Jack", .species = donkey, .gender = kGenderMale});

  QDialog dialog;
  DialogLayout layout(&dialog);
  QComboBox dam(&dialog), sire(&dialog);
  QLabel damLabel(&dialog), sireLabel(&dialog);
  QPushButton newDam(&dialog), pickDam(&dialog), newSire(&dialog), pickSire(&dialog);
  // SetupParentCombos and ShowParentLabels are given just the dialog, so the controls must be
  // registered under their ids before either is called.
  layout.registerControl(kDamComboId, &dam);
  layout.registerControl(kSireComboId, &sire);
  layout.registerControl(kDamLabelId, &damLabel);
  layout.registerControl(kSireLabelId, &sireLabel);
  layout.registerControl(kNewDamButtonId, &newDam);
  layout.registerControl(kPickDamButtonId, &pickDam);
  layout.registerControl(kNewSireButtonId, &newSire);
  layout.registerControl(kPickSireButtonId, &pickSire);

  EXPECT_EQ(SetupParentCombos(&dialog, db_, 0, 0, mule, 0, mare, jack), 1);
  EXPECT_EQ(Entries(dam), (QStringList{QString(), u"Mare"_s}));
  EXPECT_EQ(Entries(sire), (QStringList{QString(), u"Jack"_s}));
  EXPECT_EQ(SelectedParentKey(&dam), mare);
  EXPECT_EQ(SelectedParentKey(&sire), jack);
  // Mare is entry 1, after the blank one, and the combo remembers that index apart from its
  // current selection.
  EXPECT_EQ(RememberedParentIndex(&dam), 1);
  EXPECT_TRUE(dam.isEnabled());
  EXPECT_TRUE(pickSire.isEnabled());
  ShowParentLabels(&dialog, db_, mule);
  EXPECT_EQ(damLabel.text(), u"Mare"_s);
  EXPECT_EQ(sireLabel.text(), u"Sire"_s);

  // Parents fixed by the caller: the set one shown but disabled, the unset one hidden.
  SetupParentCombos(&dialog, db_, 1, 0, mule, 0, mare, 0);
  // The third argument is now 1 and only the dam has a key: mare stays visible, and the sire's
  // combo and label disappear.
  EXPECT_FALSE(dam.isEnabled());
  EXPECT_TRUE(dam.isVisibleTo(&dialog));
  EXPECT_FALSE(sire.isVisibleTo(&dialog));
  EXPECT_FALSE(sireLabel.isVisibleTo(&dialog));
  EXPECT_FALSE(pickSire.isEnabled());

  // Born from a breeding result: its dam and the breeding's sire, both disabled.
  const RecordId result = AddResult(AddBreeding(jack, u"a20200101"), mare, 2);
  SetupParentCombos(&dialog, db_, 0, 0, mule, result, 0, 0);
  // Both parent arguments of this call were 0, so these keys can only have come from the breeding
  // result.
  EXPECT_EQ(SelectedParentKey(&dam), mare);
  EXPECT_EQ(SelectedParentKey(&sire), jack);
  EXPECT_FALSE(sire.isEnabled());
  EXPECT_TRUE(sire.isVisibleTo(&dialog));
}

TEST_F(AnimalChoosersTest, TheSpeciesStaysOnceParentsOffspringOrBreedingsTieItDown) {
  const RecordId mother = AddAnimal({.name = u"Mother", .gender = kGenderFemale});
  AddAnimal({.name = u"Child", .mother = mother});
  const RecordId sire = AddAnimal({.name = u"Sire", .gender = kGenderMale});
  AddBreeding(sire, u"a20200101");
  const RecordId loose = AddAnimal({.name = u"Loose"});

  // Same animal as the refused Record(mother) case: being marked new outweighs having offspring.
  AnimalRecord newWithOffspring = Record(mother);
  newWithOffspring.NewAnimal = 1;
  AnimalRecord locked = Record(loose);
  locked.SpecieLocked = 1;
  AnimalRecord withMother = Record(loose);
  withMother.AFID_MOTHER = mother;
  // No breeding result with this key is stored; a link that is not 0 is enough to refuse the
  // change.
  AnimalRecord bred = Record(loose);
  bred.AFID_BRX = 9;
  const std::vector<std::pair<AnimalRecord, bool>> cases = {
      {Record(loose), true}, {newWithOffspring, true}, {Record(mother), false}, {locked, false}, {withMother, false},
      {bred, false},         {Record(sire), false},
  };
  int n = 0;
  for (const auto& [animal, changeable] : cases) EXPECT_EQ(CanChangeAnimalSpecie(db_, animal), changeable) << n++;
}

TEST_F(AnimalChoosersTest, CheckListItemsByKeyTicksTheRowsOfTheKeys) {
  RecordListView list;
  list.records()->setCheckable(true);
  // Rows 0, 1 and 2 get the keys 3, 5 and 8.
  for (RecordId key : {3, 5, 8}) {
    CategoryRecord category{};
    category.AFID_CAT = key;
    InsertListItem(&list, list.records()->count(), category);
  }
  int first = 0;
  EXPECT_EQ(CheckListItemsByKey(&list, {8, 5}, &first), 1);
  // The lowest ticked row is reported, not the row of the first key asked for: 8 is in row 2 and 5
  // in row 1, which gives 1.
  EXPECT_EQ(first, 1);
  EXPECT_FALSE(list.records()->isChecked(0));
  EXPECT_TRUE(list.records()->isChecked(1));
  EXPECT_TRUE(list.records()->isChecked(2));

  RecordListView other;
  other.records()->setCheckable(true);
  CategoryRecord category{};
  category.AFID_CAT = 4;
  InsertListItem(&other, 0, category);
  // The variable still holds 1 from the call above, so a search without a match must overwrite it
  // with -1.
  CheckListItemsByKey(&other, {9}, &first);
  EXPECT_EQ(first, -1);
  EXPECT_FALSE(other.records()->isChecked(0));
}

}  // namespace
