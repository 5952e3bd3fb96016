// The Edit Animal dialog: its checks and their order, what a save writes (all of it or
// nothing), Cancel after Apply, the breeding values it shows, and new animals made from
// a list.
#include "core/texts/TextUtil.h"
#include "app/animals/AnimalEditingFixture.h"

#include "animals/AnimalChoosers.h"
#include "animals/AnimalListRows.h"
#include "animals/EditAnimalDlg.h"
#include "animals/EditAnimalLaunchers.h"
#include "animals/AnimalEditorServices.h"
#include "core/prompts/PromptSettings.h"
#include "db/animals/AnimalWrites.h"
#include "db/reference/ContactLinks.h"
#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"
#include "ui/prompts/DbErrorBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using Dlg = EditAnimalDlg;

// Works the Edit Animal dialog through its controls and then looks at three things: the message
// boxes it raised, its result code and the rows in the database. A test usually builds a record,
// opens the dialog on it by reference, fills fields with the helpers and presses a button. Modal
// boxes and nested dialogs are answered by a UiScript, whose answers must be queued before the
// press that needs them. A result of 1 tells the caller that something was written, 2 that nothing
// was.
class EditAnimalTest : public AnimalEditingTest {
 protected:
  void SetUp() override {
    AnimalEditingTest::SetUp();
    // Loaded before the two overrides, so that they are what stays in force. Both prompts start at
    // Ask for each test, because the order test changes the duplicate-name one.
    LoadPromptSettings();
    SetPromptSetting(kPromptUnknownGender, kPromptAsk, 0);
    SetPromptSetting(kPromptDuplicateName, kPromptAsk, 0);
    // Ranges are packed as minimum, average and maximum, three digits each: 270283290 is 270, 283
    // and 290 days of gestation, and 18021024 is a heat cycle of 18, 21 and 24. The range checks
    // below rely on these numbers.
    cattle_ = AddSpecies(u"Cattle", 270283290, 18021024);
    herd_ = AddCategory(u"Herd");
  }

  // A placeholder row as the list operations write it, and its record for the dialog.
  std::unique_ptr<AnimalRecord> Placeholder() {
    auto animal = std::make_unique<AnimalRecord>();
    // Marks the record as not yet saved by the user; a successful save sets it back to 0.
    animal->NewAnimal = 1;
    animal->TitleId = 11503;
    CopyToField(animal->Title, u"New Animal");
    // The insert also puts the new row's key into the record, and the tests use that key to read
    // the row back.
    EXPECT_EQ(InsertPlaceholderAnimal(db_, *animal), 1);
    return animal;
  }
  // Picks an entry as a user would: setCurrentIndex alone does not emit activated, so it is sent
  // by hand. A missing entry ends only this helper, as a fatal assertion does not leave the
  // calling test.
  static void Choose(QDialog& dialog, int comboId, const QString& text) {
    auto* combo = Control<QComboBox>(dialog, comboId);
    const int index = combo->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  }
  // Finds the category by the text in its first column. A name that is not listed ticks nothing
  // and is not reported here.
  static void Tick(QDialog& dialog, const QString& category) {
    auto* list = Control<RecordListView>(dialog, Dlg::kCategories);
    for (int row = 0; row < list->records()->count(); ++row)
      if (list->records()->cellText(row, 0) == category) list->records()->setChecked(row, true);
  }
  // setText emits textChanged but not textEdited, which Qt keeps for typing. Sending it by hand
  // makes the dialog treat the text as the user's input.
  static void Type(QDialog& dialog, int id, const QString& text) {
    auto* edit = Control<QLineEdit>(dialog, id);
    edit->setText(text);
    Q_EMIT edit->textEdited(text);
  }
  static QString Field(QDialog& dialog, int id) { return Control<QLineEdit>(dialog, id)->text(); }
  static QString Title(QDialog& dialog, int groupId) { return Control<QGroupBox>(dialog, groupId)->title(); }
  // Fills a new animal so that it passes every check.
  void FillValid(QDialog& dialog, const QString& name) {
    // A gender is chosen because Unknown would raise a question on saving. Cattle brings ranges in
    // ascending order, so a female passes the range checks without typing them.
    Type(dialog, Dlg::kName, name);
    Choose(dialog, Dlg::kSpecie, QStringLiteral("Cattle"));
    Tick(dialog, QStringLiteral("Herd"));
    Control<QRadioButton>(dialog, Dlg::kFemale)->click();
  }

  RecordId cattle_ = 0;
  RecordId herd_ = 0;
};

TEST_F(EditAnimalTest, ChecksComeInTheirOrderAndEachKeepsTheDialogOpenOnItsField) {
  // The same name in capitals: the duplicate check must find it although " Bess " is typed in
  // another case and with blanks around it.
  AddAnimal({.name = u"BESS", .species = cattle_});
  auto animal = Placeholder();
  Dlg dialog(*animal, db_);
  dialog.show();
  UiScript ui;
  struct Step {
    std::function<void()> fixPrevious;
    const char* title;  // of the box; "" none
    int focus;          // the control that has the focus afterwards
  };
  // Each step repairs the fault of the step before and leaves the next one to be found, so the
  // order of the list is the order of the checks: name, species, categories, gestation, heat
  // cycle, duplicate name, gender.
  const std::vector<Step> steps = {
      {[] {}, "Name most commonly used for animal", Dlg::kName},
      {[&] { Type(dialog, Dlg::kName, QStringLiteral(" Bess ")); }, "Specie", Dlg::kSpecie},
      {[&] { Choose(dialog, Dlg::kSpecie, QStringLiteral("Cattle")); }, "Categories", Dlg::kCategories},
      {[&] {
         // Female is needed here because only her ranges are kept and checked. A minimum of 300
         // lies above the species' average of 283, so the gestation check stops the save.
         Tick(dialog, QStringLiteral("Herd"));
         Control<QRadioButton>(dialog, Dlg::kFemale)->click();
         Type(dialog, Dlg::kGestationMin, QStringLiteral("300"));
       },
       "Min.", Dlg::kGestationMin},
      {[&] {
         // 270 puts the gestation right again. A heat maximum of 10 lies below the minimum of 18,
         // and the focus goes to the minimum although the maximum was typed.
         Type(dialog, Dlg::kGestationMin, QStringLiteral("270"));
         Type(dialog, Dlg::kHeatMax, QStringLiteral("10"));
       },
       "Min.", Dlg::kHeatMin},
      {[&] {
         // With the heat cycle right again the duplicate check is reached. The prompt set to No
         // answers by itself: the save stops at the name without a box.
         Type(dialog, Dlg::kHeatMax, QStringLiteral("24"));
         SetPromptSetting(kPromptDuplicateName, kPromptNo, 0);
       },
       "", Dlg::kName},
      {[&] {
         // Set to Yes, the prompt lets the duplicate through silently, so the question about the
         // unknown gender comes next.
         SetPromptSetting(kPromptDuplicateName, kPromptYes, 0);
         Control<QRadioButton>(dialog, Dlg::kUnknown)->click();
       },
       "Acrefield Manager", Dlg::kUnknown},
  };
  for (const Step& step : steps) {
    step.fixPrevious();
    const size_t before = ui.boxes().size();
    // The gender question is refused with No, while the plain messages need only OK. The silent
    // step plans nothing, as an unused answer would be left for a later box.
    if (step.title[0] != 0) ui.planAnswer(step.focus == Dlg::kUnknown ? IDNO : IDOK);
    Press(dialog, Dlg::kOk);
    SCOPED_TRACE(step.title);
    EXPECT_TRUE(dialog.isVisible());
    if (step.title[0] == 0) {
      EXPECT_EQ(ui.boxes().size(), before);
    } else {
      // Fatal, because the next line reads the last box and there may be none.
      ASSERT_EQ(ui.boxes().size(), before + 1);
      EXPECT_EQ(ui.boxes().back().title, QString::fromLatin1(step.title));
    }
    EXPECT_EQ(dialog.focusWidget(), Control(dialog, step.focus));
      EXPECT_EQ(QString::fromUtf16(Animal(animal->AFID_ANI)->NAME), QString()) << "nothing written";
  }
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Gender is set to 'Unknown'.  Continue?"));

  // Nothing is changed between the two presses; the answer Yes alone lets the save go through.
  ui.planAnswer(IDYES);
  Press(dialog, Dlg::kOk);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), 1);
  const auto stored = Animal(animal->AFID_ANI);
  // The blanks typed around the name are gone in the stored row.
  EXPECT_EQ(QString::fromUtf16(stored->NAME), QStringLiteral("Bess"));
  EXPECT_EQ(stored->GENDER, kGenderUnknown);
  EXPECT_EQ(stored->GESTATION, 0) << "a gender other than female keeps no ranges";
  EXPECT_EQ(stored->FLAGS, kAnimalActive) << "a new animal starts Active";
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbCatXref"), 1);
  EXPECT_EQ(animal->NewAnimal, 0);
  EXPECT_TRUE(animal->OwnerIds.empty()) << "the held owners go with the dialog";
}

TEST_F(EditAnimalTest, CancelAfterApplyAnswersOneAndNewAnimalsGetTheFarmsOwners) {
  const RecordId owner = AddContact(u"Farmer");
  // Makes the contact an owner of the farm itself. Saving the new animal must give it the same
  // owner without anyone picking one.
  LinkContact(0, 0, 1, owner);
  auto animal = Placeholder();
  Dlg dialog(*animal, db_);
  dialog.show();
  UiScript ui;
  FillValid(dialog, QStringLiteral("Daisy"));
  EXPECT_FALSE(Control(dialog, Dlg::kAltNames)->isVisible()) << "a new animal has no names list yet";
  Press(dialog, Dlg::kApply);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_TRUE(Control(dialog, Dlg::kAltNames)->isVisible());
  // Apply already writes the owner link, so the OK that follows has to leave the count as it is.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbContactXref WHERE TARGET = 1 AND TYPE = 1"), 1);
  Press(dialog, Dlg::kOk);  // the same owners once more, not twice
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(One("SELECT AFID_CON FROM dbContactXref WHERE TARGET = 1"), QString::number(owner));

  // Read afresh from the database, so the second dialog edits a stored animal and not the
  // placeholder.
  auto again = Animal(animal->AFID_ANI);
  Dlg edit(*again, db_);
  edit.show();
  Type(edit, Dlg::kName, QStringLiteral("Daisy May"));
  Press(edit, Dlg::kApply);
  Press(edit, Dlg::kCancel);
  EXPECT_EQ(edit.result(), 1) << "the caller must show what Apply wrote";
  EXPECT_EQ(QString::fromUtf16(Animal(animal->AFID_ANI)->NAME), QStringLiteral("Daisy May"));

  Dlg untouched(*again, db_);
  untouched.show();
  Press(untouched, Dlg::kCancel);
  // Cancel answers 2 here because this dialog wrote nothing; after an Apply the same button
  // answers 1.
  EXPECT_EQ(untouched.result(), 2);
  // Covers the three dialogs together: none of the saves raised a question or an error.
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(EditAnimalTest, AWriteThatFailsHalfWayLeavesTheFarmAsItWasAndTheDialogOpen) {
  const RecordId animalKey = AddAnimal({.name = u"Bess", .species = cattle_, .gender = kGenderFemale});
  LinkCategory(animalKey, herd_);
  AddCategory(u"Dairy");
  const RecordId owner = AddContact(u"Farmer");
  // Taken after the test's own rows are in place and before the dialog opens, so a difference can
  // come only from the failed save.
  const QString before = Snapshot();
  // Only the owner link is refused. The changes to the animal and its categories could be written,
  // and must be undone with it.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbContactXref BEGIN SELECT RAISE(ABORT, 'disk full'); END");

  auto animal = Animal(animalKey);
  Dlg dialog(*animal, db_);
  dialog.show();
  UiScript ui;
  // One failure raises two boxes, first SQLite's own message and then the general one, so two
  // answers are queued.
  ui.planAnswer(IDOK);
  ui.planAnswer(IDOK);
  Type(dialog, Dlg::kName, QStringLiteral("Bessie"));
  Tick(dialog, QStringLiteral("Dairy"));
  animal->OwnerIds = {owner};  // as a pick of the owners leaves them
  Press(dialog, Dlg::kOk);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Snapshot(), before) << "animal, category links and owners: all or nothing";
  ASSERT_GE(ui.boxes().size(), 2u);
  EXPECT_TRUE(ui.boxes()[ui.boxes().size() - 2].text.contains(QStringLiteral("disk full")));
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Database error"));
  EXPECT_EQ(Field(dialog, Dlg::kName), QStringLiteral("Bessie")) << "the user's input stays";

  Exec("DROP TRIGGER refuse");
  // The name, the tick and the owners are still held by the dialog and its record, so pressing OK
  // again is enough.
  Press(dialog, Dlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  // Herd was linked before and Dairy is added by this save, which makes two.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbCatXref"), 2);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbContactXref"), 1);
}

TEST_F(EditAnimalTest, AFemaleShowsTheRangesSheInheritsUntilSheHasHerOwn) {
  // This breed has a gestation but no heat cycle. The dialog should therefore take the first from
  // the breed and fall back to the species for the second.
  const RecordId jersey = Add<BreedRecord>(kTableBreeds, [&](BreedRecord& b) {
    CopyToField(b.NAME, u"Jersey");
    b.AFID_SPE = cattle_;
    b.GESTATION = 275280285;
  });
  auto animal = std::make_unique<AnimalRecord>(
      *Animal(AddAnimal({.name = u"Bess", .species = cattle_, .gender = kGenderFemale, .breed = jersey})));
  // Zero means no range of her own, which is what makes the dialog look to the breed and the
  // species.
  animal->GESTATION = 0;
  Dlg dialog(*animal, db_);
  // Qt reports a child of a hidden window as not visible, so the visibility checks below need the
  // dialog shown.
  dialog.show();
  EXPECT_EQ(Title(dialog, Dlg::kGestationGroup), QStringLiteral("Gestation (Values from Breed)"));
  EXPECT_EQ(Field(dialog, Dlg::kGestationAvg), QStringLiteral("280"));
  EXPECT_EQ(Title(dialog, Dlg::kHeatGroup), QStringLiteral("Heat Cycle (Values from Specie)"));

  Type(dialog, Dlg::kGestationAvg, QStringLiteral("281"));
  // Only the average was typed. The minimum 275 and maximum 285 come from the breed's values on
  // show, giving 275, 281 and 285 packed into one number.
  EXPECT_EQ(animal->GESTATION, 275281285) << "any value typed makes her own triple";
  EXPECT_EQ(Title(dialog, Dlg::kGestationGroup), QStringLiteral("Gestation"));
  // Her own triple goes back to 0 once the three fields are empty, and the inherited values then
  // fill them again.
  for (int id : {Dlg::kGestationMin, Dlg::kGestationAvg, Dlg::kGestationMax}) Type(dialog, id, QString());
  EXPECT_EQ(animal->GESTATION, 0);
  EXPECT_EQ(Field(dialog, Dlg::kGestationMin), QStringLiteral("275")) << "cleared: the breed's values come back";

  // The group follows the gender: it is hidden for a male and would return for a female, but not
  // for one that is spayed.
  Control<QRadioButton>(dialog, Dlg::kMale)->click();
  EXPECT_FALSE(Control(dialog, Dlg::kGestationGroup)->isVisible());
  Control<QRadioButton>(dialog, Dlg::kFemale)->click();
  Control<QCheckBox>(dialog, Dlg::kFixed)->click();
  EXPECT_EQ(Control<QCheckBox>(dialog, Dlg::kFixed)->text(), QStringLiteral("Spayed"));
  EXPECT_FALSE(Control(dialog, Dlg::kGestationGroup)->isVisible());
}

TEST_F(EditAnimalTest, AHenOfAnEggLayingSpeciesHasAnIncubationAndNoHeatCycle) {
  const RecordId hens = Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
    CopyToField(s.NAME, u"Chicken");
    // The value that makes the dialog treat the species as egg-laying: the gestation group is
    // titled Incubation and the heat cycle is hidden.
    s.OPTIONS = 0x2;
    s.GESTATION = 21;
  });
  auto animal = std::make_unique<AnimalRecord>(
      *Animal(AddAnimal({.name = u"Henny", .species = hens, .gender = kGenderFemale})));
  // A heat cycle left over from before, 5, 5 and 5. Opening the dialog must clear it, since the
  // hidden group gives the user no way to do so.
  animal->HEAT = 5005005;
  Dlg dialog(*animal, db_);
  dialog.show();
  EXPECT_EQ(Title(dialog, Dlg::kGestationGroup), QStringLiteral("Incubation (Values from Specie)"));
  EXPECT_FALSE(Control(dialog, Dlg::kHeatGroup)->isVisible());
  EXPECT_EQ(animal->HEAT, 0);
}

TEST_F(EditAnimalTest, ANewAnimalFromAListIsKeptOnOkAndLeavesNothingOnCancel) {
  QDialog window;
  // Its changed flag shows whether the window was told about a new animal: it must stay false
  // after Cancel and be set after OK.
  DialogLayout layout(&window);
  RecordListView list(&window);
  PrepareListView(&list, 1040, 0);
  UseAnimalListRows(&list, 2);
  UiScript ui;

  RecordId cancelledKey = 0;
  // The callback runs inside AnimalListAdd, while the new animal's dialog is open. That is the
  // only moment at which the placeholder row can be seen.
  ui.planDialog([&](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - New Animal"));
    cancelledKey = static_cast<Dlg&>(dialog).animal().AFID_ANI;
    EXPECT_EQ(Count("SELECT COUNT(*) FROM dbAnimals"), 1) << "the placeholder row";
    Press(dialog, Dlg::kCancel);
  });
  // A result of 0 means that no animal was added; otherwise the new key is returned.
  EXPECT_EQ(AnimalListAdd(&window, db_, &list, 1, herd_, 0, 0, 0), 0);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbAnimals"), 0);
  EXPECT_EQ(list.records()->count(), 0);
  EXPECT_FALSE(layout.changed);
  // Also proves that the planned dialog was opened, since the key is set only in its callback.
  ASSERT_NE(cancelledKey, 0);

  ui.planDialog([this](QDialog& dialog) {
    EXPECT_TRUE(Control<QRadioButton>(dialog, Dlg::kUnknown)->isChecked());
    EXPECT_TRUE(Control<QCheckBox>(dialog, Dlg::kActive)->isChecked());
    EXPECT_EQ(Field(dialog, Dlg::kBorn), QString());
    Type(dialog, Dlg::kName, QStringLiteral("Clover"));
    Choose(dialog, Dlg::kSpecie, QStringLiteral("Cattle"));  // the category comes preset
    Control<QRadioButton>(dialog, Dlg::kMale)->click();
    SaveScreenshot(dialog, "edit-animal-new");
    Press(dialog, Dlg::kOk);
  });
  const RecordId added = AnimalListAdd(&window, db_, &list, 1, herd_, 0, 0, 0);
  // A key used again could make something that still refers to the cancelled animal point to the
  // new one.
  EXPECT_GT(added, cancelledKey) << "a cancelled placeholder's key is not handed out again";
  EXPECT_EQ(list.records()->count(), 1);
  EXPECT_EQ(list.records()->cellText(0, 0), QStringLiteral("Clover"));
  EXPECT_EQ(list.records()->cellText(0, 2), QStringLiteral("Cattle"));
  EXPECT_TRUE(layout.changed);
  // The category was never ticked in the dialog; it comes from the herd_ argument of the call.
  EXPECT_EQ(One("SELECT AFID_CAT FROM dbCatXref"), QString::number(herd_));

  // The parent picker's new animal: species and gender fixed.
  ui.planDialog([](QDialog& dialog) {
    EXPECT_FALSE(Control(dialog, Dlg::kSpecie)->isEnabled());
    EXPECT_FALSE(Control(dialog, Dlg::kMale)->isEnabled());
    EXPECT_TRUE(Control<QRadioButton>(dialog, Dlg::kFemale)->isChecked());
    EXPECT_FALSE(Control(dialog, kDamComboId)->isVisible()) << "parents fixed: no parent pickers";
    Press(dialog, Dlg::kCancel);
  });
  // No list is passed here, so the picker's variant has to manage without one. Cancel answers 0
  // and removes its placeholder.
  EXPECT_EQ(ParentPickerListAdd(&window, db_, nullptr, 1, herd_, cattle_, 0, kGenderFemale), 0);
  // The one animal left is Clover from the step before.
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbAnimals"), 1);
}

TEST_F(EditAnimalTest, AQuickCreatedParentIsLinkedOnOkAndLeavesNothingOnCancel) {
  auto animal = std::make_unique<AnimalRecord>(
      *Animal(AddAnimal({.name = u"Calf", .species = cattle_, .gender = kGenderFemale})));
  // The child's category is what the new parent gets preset, so that a name is enough to save it
  // below.
  LinkCategory(animal->AFID_ANI, herd_);
  Dlg dialog(*animal, db_);
  dialog.show();
  UiScript ui;
  // Planned before the button is pressed, because the parent's dialog is modal and Press returns
  // only after it has closed.
  ui.planDialog([](QDialog& parent) {
    EXPECT_EQ(parent.windowTitle(), QStringLiteral("Acrefield Manager - Parent of Animal"));
    Press(parent, Dlg::kCancel);
  });
  Press(dialog, kNewDamButtonId);
  EXPECT_EQ(Count("SELECT COUNT(*) FROM dbAnimals"), 1);
  // Cancelling must also leave the child's record without a link, as the placeholder's key no
  // longer leads to a row.
  EXPECT_EQ(animal->AFID_MOTHER, 0);

  ui.planDialog([](QDialog& parent) {
    Type(parent, Dlg::kName, QStringLiteral("Bess"));
    Press(parent, Dlg::kOk);  // the child's category comes preset
  });
  Press(dialog, kNewDamButtonId);
  const RecordId dam = One("SELECT AFID_ANI FROM dbAnimals WHERE NAME = 'Bess'").toInt();
  // The link is held in the child's record as soon as the parent is saved, before the child itself
  // is.
  EXPECT_EQ(animal->AFID_MOTHER, dam);
  EXPECT_EQ(Control<QComboBox>(dialog, kDamComboId)->currentText(), QStringLiteral("Bess"));
  EXPECT_FALSE(Control(dialog, Dlg::kSpecie)->isEnabled()) << "with a parent the species stays";
  // The child is not saved, yet the result is 1 and not 2: the list behind must be refreshed to
  // show the new parent.
  Press(dialog, Dlg::kCancel);
  EXPECT_EQ(dialog.result(), 1) << "a parent was written meanwhile";
}

TEST_F(EditAnimalTest, AParentThatWouldMakeTheAnimalItsOwnAncestorIsRefused) {
  const RecordId ada = AddAnimal({.name = u"Ada", .species = cattle_, .gender = kGenderFemale});
  LinkCategory(ada, herd_);
  // Builds three generations: Ada is the mother of Bea, and Bea is the mother of Son. Choosing
  // either descendant as Ada's parent would close a circle.
  const RecordId bea = AddAnimal({.name = u"Bea", .species = cattle_, .gender = kGenderFemale, .mother = ada});
  const RecordId son = AddAnimal({.name = u"Son", .species = cattle_, .gender = kGenderMale, .mother = bea});
  const RecordId stranger = AddAnimal({.name = u"Stranger", .species = cattle_, .gender = kGenderFemale});
  auto animal = Animal(ada);
  Dlg dialog(*animal, db_);
  dialog.show();
  UiScript ui;
  // Her daughter as her dam, her grandson as her sire: each puts her above herself.
  for (const auto& [comboId, name] : {std::pair{kDamComboId, QStringLiteral("Bea")},
                                      std::pair{kSireComboId, QStringLiteral("Son")}}) {
    // The refusal comes at the moment of choosing, not on OK, so the answer is planned before
    // Choose.
    ui.planAnswer(IDOK);
    const size_t before = ui.boxes().size();
    Choose(dialog, comboId, name);
    ASSERT_EQ(ui.boxes().size(), before + 1) << name.toStdString();
    EXPECT_TRUE(ui.boxes().back().text.contains(QStringLiteral("ancestor conflicts")));
    // The refused name must not stay in the combo, or it would look as if the parent had been
    // accepted.
    EXPECT_EQ(Control<QComboBox>(dialog, comboId)->currentText(), QString()) << name.toStdString();
  }
  // An unrelated female passes, which shows that the earlier refusals leave the dialog usable.
  Choose(dialog, kDamComboId, QStringLiteral("Stranger"));
  Press(dialog, Dlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(Animal(ada)->AFID_MOTHER, stranger);
  // The refused sire left nothing behind that the save could write.
  EXPECT_EQ(Animal(ada)->AFID_FATHER, 0);
  EXPECT_NE(son, 0);
}

TEST_F(EditAnimalTest, AnExistingAnimalShowsItsStoredState) {
  const RecordId bull = AddAnimal({.name = u"Bull", .species = cattle_, .gender = kGenderMale});
  const RecordId bess =
      AddAnimal({.name = u"Bess", .species = cattle_, .gender = kGenderFemale, .father = bull, .flags = kAnimalActive});
  LinkCategory(bess, herd_);
  // The dialog has no stored birth date to show here; it finds one through a linked event whose
  // type is the born type.
  LinkEvent(AddEvent(AddEventType(u"Born", 3), u"a20190315"), bess);
  auto animal = Animal(bess);
  Dlg dialog(*animal, db_);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - Edit Animal"));
  // Checks only that a date is shown, not how it is written.
  EXPECT_FALSE(Field(dialog, Dlg::kBorn).isEmpty()) << "worked out from the born event";
  EXPECT_EQ(Field(dialog, Dlg::kDied), QString());
  EXPECT_EQ(Control<QComboBox>(dialog, kSireComboId)->currentText(), QStringLiteral("Bull"));
  EXPECT_TRUE(Control<QRadioButton>(dialog, Dlg::kFemale)->isChecked());
  EXPECT_TRUE(Control<QCheckBox>(dialog, Dlg::kActive)->isChecked());
  auto* categories = Control<RecordListView>(dialog, Dlg::kCategories);
  // Fatal, because the next line reads row 0.
  ASSERT_EQ(categories->records()->count(), 1);
  EXPECT_TRUE(categories->records()->isChecked(0));
  EXPECT_FALSE(Control(dialog, Dlg::kOffspring)->isEnabled()) << "no offspring list installed";
  EXPECT_FALSE(Control(dialog, Dlg::kBornButton)->isEnabled()) << "no event editor installed";
  SaveScreenshot(dialog, "edit-animal-existing");
}

// The species, breed, category and contact buttons open editors of the program above
// the animal screens: greyed while nothing is installed, and each reaches its own.
TEST_F(EditAnimalTest, TheReferenceButtonsReachTheInstalledEditorsAndAreGreyedWithout) {
  const RecordId bess = AddAnimal({.name = u"Bess", .species = cattle_, .gender = kGenderFemale});
  const std::array<int, 6> buttons = {Dlg::kNewSpecie, Dlg::kSpeciesList, Dlg::kNewBreed,
                                      Dlg::kNewCategory, Dlg::kOwners,    Dlg::kBreeders};
  {
    // The block closes this dialog before the services are installed, so the next dialog is built
    // with them in place.
    auto animal = Animal(bess);
    Dlg dialog(*animal, db_);
    for (int id : buttons) EXPECT_FALSE(Control(dialog, id)->isEnabled()) << id;
  }

  // A copy of what was installed before. It is the base for the changed set, so other services
  // stay as they are, and it is put back at the end.
  const AnimalEditorServices before = GetAnimalEditorServices();
  const RecordId sheep = AddSpecies(u"Sheep");
  const RecordId ann = AddContact(u"Ann");
  std::vector<std::string> calls;
  AnimalEditorServices services = before;
  // Answers with a real key, which the dialog must then select in its species combo.
  services.addSpecies = [&](QWidget*, DbHandle) { calls.push_back("addSpecies"); return sheep; };
  services.chooseSpecies = [&](QWidget*, DbHandle, RecordId select) {
    calls.push_back("chooseSpecies " + std::to_string(select));
    // 0 stands for nothing chosen, so the species must stay Cattle, as the next call's argument
    // shows.
    return RecordId{0};
  };
  services.addBreed = [&](QWidget*, DbHandle, RecordId species) {
    calls.push_back("addBreed " + std::to_string(species));
    return RecordId{0};
  };
  services.addCategory = [&](QWidget*, DbHandle, RecordListView* list) {
    // Records whether the dialog handed over its category list, so a missing list would show up in
    // the comparison at the end.
    calls.push_back(list ? "addCategory" : "addCategory without a list");
    return RecordId{0};
  };
  services.pickContacts = [&](QWidget*, DbHandle, const std::vector<RecordId>&, int type, TextId) {
    calls.push_back("pickContacts " + std::to_string(type));
    // A list in the optional is a completed pick, and its contacts replace the animal's owners or
    // breeders.
    return std::optional<std::vector<RecordId>>(std::vector<RecordId>{ann});
  };
  SetAnimalEditorServices(services);
  {
    auto animal = Animal(bess);
    Dlg dialog(*animal, db_);
    for (int id : buttons) EXPECT_TRUE(Control(dialog, id)->isEnabled()) << id;
    SaveScreenshot(dialog, "edit-animal-services-installed");
    // New species comes last because it switches the animal to Sheep; pressed earlier, it would
    // change the species key that the other calls receive.
    for (int id : {Dlg::kSpeciesList, Dlg::kNewBreed, Dlg::kNewCategory, Dlg::kOwners, Dlg::kBreeders, Dlg::kNewSpecie})
      Press(dialog, id);
    EXPECT_EQ(Control<QComboBox>(dialog, Dlg::kSpecie)->currentText(), QStringLiteral("Sheep")) << "the new species chosen";
    EXPECT_EQ(animal->OwnerIds, std::vector<RecordId>{ann});
    EXPECT_EQ(animal->BreederIds, std::vector<RecordId>{ann});
  }
  // The installed functions refer to local variables of this test, so they have to be replaced
  // before it returns.
  SetAnimalEditorServices(before);
  const std::vector<std::string> expected = {"chooseSpecies " + std::to_string(cattle_), "addBreed " + std::to_string(cattle_),
                                             "addCategory", "pickContacts " + std::to_string(kContactOwner),
                                             "pickContacts " + std::to_string(kContactBreeder), "addSpecies"};
  // Compares the order and the arguments together: one call per button, with owners and breeders
  // told apart by the contact type.
  EXPECT_EQ(calls, expected);
}

}  // namespace
