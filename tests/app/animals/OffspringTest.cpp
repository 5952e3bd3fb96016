// The offspring of an animal: the list through parent links and breeding results, and
// the Offspring Information dialog.
#include "core/texts/TextUtil.h"
#include "PedigreeFixture.h"

#include "animals/OffspringList.h"
#include "animals/OffspringDlg.h"
#include "db/animals/Offspring.h"
#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// One list view serves a whole test: Offspring() fills it for one animal after another and
// compares complete lists, so a fill has to replace the rows of the one before it.
class OffspringTest : public PedigreeFixture {
 protected:
  void SetUp() override {
    PedigreeFixture::SetUp();
    ASSERT_TRUE(PrepareListView(&list_, 1040, 0));
  }
  void TearDown() override {
    list_.records()->clear();
    PedigreeFixture::TearDown();
  }
  // The names the Offspring list shows for the animal, in list order.
  QStringList Offspring(RecordId animal, int gender) {
    EXPECT_EQ(OffspringListFill(nullptr, db_, &list_, 1, animal, gender), 1);
    QStringList names;
    for (int row = 0; row < list_.records()->count(); ++row) names << Name(list_, row);
    return names;
  }
  // Column 0 without the mark of an animal that is not Active.
  static QString Name(const RecordListView& list, int row) { return list.records()->cellText(row, 0).remove(QChar(0x2717)); }
  // A breeding of `sire` with one delivered result of `dam` and the calves born of it.
  RecordId Delivered(RecordId sire, RecordId dam, std::initializer_list<const char16_t*> calves) {
    const RecordId result = AddResult(AddBreeding(sire, u"a20230101"), dam, 2);
    // The calves get no mother or father link, so the list can reach them only by way of sire or
    // dam, breeding and result.
    for (const char16_t* calf : calves) AddAnimal({.name = calf, .breedingResult = result});
    return result;
  }
  RecordListView list_;
};

// The bull's list merges a calf with a parent link (Linked), the calves of two dams (Bred A to C)
// and one found both ways (Both). Cousin has another sire and so shows up for the cow but not for
// the bull.
TEST_F(OffspringTest, ParentLinksAndBreedingResultsEachChildOnce) {
  const RecordId bull = AddAnimal({.name = u"Bull", .gender = 1});
  const RecordId otherBull = AddAnimal({.name = u"Other Bull", .gender = 1});
  const RecordId cow = AddAnimal({.name = u"Cow", .gender = 2});
  const RecordId heifer = AddAnimal({.name = u"Heifer", .gender = 2});
  AddAnimal({.name = u"Linked", .mother = cow, .father = bull});
  Delivered(bull, cow, {u"Bred A", u"Bred B"});
  Delivered(bull, heifer, {u"Bred C"});
  Delivered(otherBull, cow, {u"Cousin"});
  // Linked both ways: by its father link and through the result.
  const RecordId both = Delivered(bull, heifer, {});
  AddAnimal({.name = u"Both", .father = bull, .breedingResult = both});
  const RecordId unknown = AddAnimal(u"Unknown Parent");
  AddAnimal({.name = u"Unknown's Calf", .mother = unknown});
  // The same animal is sire and dam here, yet its list, asked for with gender 0 below, holds just
  // the calf with a parent link: breeding results are not followed for that gender.
  Delivered(unknown, unknown, {u"Not Listed"});

  const QStringList bulls = {"Both", "Bred A", "Bred B", "Bred C", "Linked"};
  EXPECT_EQ(Offspring(bull, 1), bulls);
  EXPECT_EQ(Offspring(cow, 2), (QStringList{"Bred A", "Bred B", "Cousin", "Linked"}));
  EXPECT_EQ(Offspring(heifer, 2), (QStringList{"Both", "Bred C"}));
  EXPECT_EQ(Offspring(unknown, 0), (QStringList{"Unknown's Calf"}));
  EXPECT_EQ(Offspring(AddAnimal(u"Childless"), 1), QStringList{});

  // More breedings than one OR group asks for: the same children.
  for (int i = 0; i < kOffspringBreedingGroup; ++i) AddBreeding(bull, u"a20240101");
  EXPECT_EQ(Offspring(bull, 1), bulls);
  // This breeding comes on top of more than a full group of others, so Bred D can be missed if a
  // further group is not asked for.
  Delivered(bull, cow, {u"Bred D"});
  EXPECT_EQ(Offspring(bull, 1), (QStringList{"Both", "Bred A", "Bred B", "Bred C", "Bred D", "Linked"}));
}

TEST_F(OffspringTest, TheListDialogShowsTheOffspringUnderItsTitle) {
  const RecordId ewe = AddAnimal({.name = u"Ewe", .gender = 2});
  AddAnimal({.name = u"Lamb", .mother = ewe});
  UiScript script;
  QStringList shown;
  // The step is planned before ShowOffspringList is called, because that call returns only after
  // the dialog has closed; the lambda works the open dialog and copies the names out.
  script.planDialog([&](QDialog& dialog) {
    auto* list = Control<RecordListView>(dialog, ListManagerDlg::kList);
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->records()->count() > 0; }, 5000));
    EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Offspring");
    for (int row = 0; row < list->records()->count(); ++row) shown << Name(*list, row);
    EXPECT_FALSE(Control(dialog, ListManagerDlg::kEditButton)->isVisibleTo(&dialog));  // no editor given
    dialog.reject();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.isVisible(); }, 5000));
  });
  EXPECT_EQ(ShowOffspringList(nullptr, db_, ewe, 2), 0);
  EXPECT_EQ(shown, QStringList{"Lamb"});
}

// The calf is a stored animal, but the Born event is filled in entry_ alone, which the dialog
// reads and writes back on OK. Tests change entry_ before a dialog is built and inspect it
// afterwards.
class OffspringDlgTest : public PedigreeFixture {
 protected:
  void SetUp() override {
    PedigreeFixture::SetUp();
    bornType_ = AddEventType(u"Born", 3);
    AddEventType(u"Purchased", 3);
    AddEventType(u"Died", 5);
    barn_ = AddLocation(u"Barn");
    entry_ = std::make_unique<OffspringEntry>();
    const RecordId calf = AddAnimal({.name = u"Calf", .gender = 2, .flags = kAnimalActive | kAnimalFixed});
    entry_->row.animal = ListAnimal(*Animal(calf));
    entry_->bornEvent.AFID_ETY = bornType_;
    CopyToField(entry_->bornEvent.DATE, u"a20230105");
    entry_->bornEvent.AFID_LOC = barn_;
    CopyToField(entry_->bornEvent.COMMENT, u"Easy birth");
    // 1000 with the kilogram unit is a count of grams: the dialog shows it as 1 kg 0 g.
    entry_->bornEvent.WEIGHT = static_cast<int32_t>(MakeQuantity(1000, kUnitKilograms));
  }
  static QString Text(OffspringDlg& dialog, int id) { return Control<QLineEdit>(dialog, id)->text(); }
  static std::pair<QString, QString> Pounds(OffspringDlg& dialog) {
    return {Text(dialog, OffspringDlg::kPounds), Text(dialog, OffspringDlg::kOunces)};
  }
  static std::pair<QString, QString> Kilograms(OffspringDlg& dialog) {
    return {Text(dialog, OffspringDlg::kKilogramsEdit), Text(dialog, OffspringDlg::kGrams)};
  }
  static void Click(OffspringDlg& dialog, int id) { Control<QRadioButton>(dialog, id)->click(); }

  RecordId bornType_ = 0;
  RecordId barn_ = 0;
  std::unique_ptr<OffspringEntry> entry_;
};

TEST_F(OffspringDlgTest, ShowsTheAnimalReadOnlyAndTheBornEvent) {
  OffspringDlg dialog(*entry_, db_);
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Offspring Information");
  EXPECT_EQ(Text(dialog, OffspringDlg::kName), "Calf");
  EXPECT_TRUE(Control<QLineEdit>(dialog, OffspringDlg::kName)->isReadOnly());
  EXPECT_TRUE(Control<QCheckBox>(dialog, OffspringDlg::kActive)->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(dialog, OffspringDlg::kFemale)->isChecked());
  EXPECT_FALSE(Control<QRadioButton>(dialog, OffspringDlg::kMale)->isEnabled());
  EXPECT_EQ(Control<QCheckBox>(dialog, OffspringDlg::kFixed)->text(), "Spayed");
  EXPECT_TRUE(Control<QCheckBox>(dialog, OffspringDlg::kFixed)->isChecked());
  EXPECT_EQ(Control<QComboBox>(dialog, OffspringDlg::kType)->currentText(), "Born");
  EXPECT_EQ(Control<QComboBox>(dialog, OffspringDlg::kType)->count(), 2);  // born and acquisition types only
  EXPECT_FALSE(Text(dialog, OffspringDlg::kDate).isEmpty());
  EXPECT_EQ(Control<QComboBox>(dialog, OffspringDlg::kLocation)->currentText(), "Barn");
  EXPECT_FALSE(Control(dialog, OffspringDlg::kLocation)->isEnabled());
  EXPECT_EQ(Text(dialog, OffspringDlg::kComment), "Easy birth");
  EXPECT_EQ(Kilograms(dialog), std::make_pair(QString("1"), QString("0")));
  EXPECT_FALSE(Control(dialog, OffspringDlg::kEditAnimal)->isVisibleTo(&dialog));  // no editor given
  Settle();
  SaveScreenshot(dialog, "offspring-information");
}

TEST_F(OffspringDlgTest, WeightUnitsCarryTheTypedWeightOverAndBodyScoresCarryNone) {
  OffspringDlg dialog(*entry_, db_);
  dialog.show();
  Click(dialog, OffspringDlg::kPoundsOunces);
  // 1000 g is about 35.27 oz, shown in whole ounces as 2 lb 3 oz.
  EXPECT_EQ(Pounds(dialog), std::make_pair(QString("2"), QString("3")));
  EXPECT_FALSE(Control(dialog, OffspringDlg::kKilogramsEdit)->isVisibleTo(&dialog));
  Click(dialog, OffspringDlg::kKilograms);
  // The conversion starts from the fields as shown, not from the stored weight: 2 lb 3 oz is 35
  // oz, about 992.2 g, so the original 1000 g do not come back.
  EXPECT_EQ(Kilograms(dialog), std::make_pair(QString("0"), QString("992")));
  Click(dialog, OffspringDlg::kPoundsOunces);
  Control<QLineEdit>(dialog, OffspringDlg::kPounds)->setText("0");
  Control<QLineEdit>(dialog, OffspringDlg::kOunces)->setText("20");
  // This unit is already chosen, but clicking a checked radio button still emits clicked. The
  // dialog then normalises what was typed: 20 oz is 16 + 4, so 0 lb 20 oz becomes 1 lb 4 oz.
  Click(dialog, OffspringDlg::kPoundsOunces);
  EXPECT_EQ(Pounds(dialog), std::make_pair(QString("1"), QString("4")));

  // A body score empties and disables the weight fields, and going back to a weight unit starts
  // from 0, not from the weight typed before.
  Click(dialog, OffspringDlg::kBodyScoreFirst + 2);
  EXPECT_EQ(Pounds(dialog), std::make_pair(QString(), QString()));
  EXPECT_FALSE(Control(dialog, OffspringDlg::kPounds)->isEnabled());
  Click(dialog, OffspringDlg::kKilograms);
  EXPECT_EQ(Kilograms(dialog), std::make_pair(QString("0"), QString("0")));
  Click(dialog, OffspringDlg::kBodyScoreFirst);
  Click(dialog, OffspringDlg::kPoundsOunces);
  EXPECT_EQ(Pounds(dialog), std::make_pair(QString("0"), QString("0")));
  Press(dialog, OffspringDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(entry_->bornEvent.WEIGHT, 0);

  OffspringDlg scored(*entry_, db_);
  scored.show();
  Click(scored, OffspringDlg::kBodyScoreFirst + 4);
  Control<QLineEdit>(scored, OffspringDlg::kComment)->setText("  Strong  ");
  Control<QComboBox>(scored, OffspringDlg::kType)->setCurrentText("Purchased");
  Press(scored, OffspringDlg::kOk);
  // WEIGHT holds body scores as well as weights: the button at kBodyScoreFirst + 4 gives 99, in
  // the field that held 1000 g at the start. The comment is stored without its surrounding spaces.
  EXPECT_EQ(entry_->bornEvent.WEIGHT, 99);
  EXPECT_EQ(QString::fromUtf16(entry_->bornEvent.COMMENT), "Strong");
  EXPECT_NE(entry_->bornEvent.AFID_ETY, bornType_);
}

TEST_F(OffspringDlgTest, OkWithoutAnEventTypeShowsTheMissingInformation) {
  entry_->bornEvent.AFID_ETY = 0;
  UiScript script;
  script.planAnswer(IDOK);
  OffspringDlg dialog(*entry_, db_);
  dialog.show();
  // An event type of 0 matches no entry, so the combo box has no selection and OK has something to
  // refuse.
  EXPECT_EQ(Control<QComboBox>(dialog, OffspringDlg::kType)->currentIndex(), -1);
  Press(dialog, OffspringDlg::kOk);
  ASSERT_EQ(script.boxes().size(), 1u);
  EXPECT_EQ(script.boxes()[0].title, "Event Type");
  EXPECT_EQ(script.boxes()[0].text, "Error: Missing information");
  EXPECT_TRUE(dialog.isVisible());
  Press(dialog, OffspringDlg::kCancel);
  EXPECT_EQ(dialog.result(), 2);
}

TEST_F(OffspringDlgTest, EditingTheAnimalShowsWhatEditAnimalStored) {
  AnimalRecord seen{};
  // Takes the place of the animal editor: it copies what the dialog passes in before changing it,
  // then stores the change itself, because the dialog is expected to show what was stored.
  const EditAnimalFunction edit = [&](QWidget*, AnimalRecord& animal) {
    seen = animal;
    animal.GENDER = kGenderMale;
    animal.FLAGS = 0;
    animal.MODIFIED = 0x10 | 0x200;
    EXPECT_EQ(WriteAnimal(db_, animal, false), 1);
    return 1;
  };
  OffspringDlg dialog(*entry_, db_, edit);
  dialog.show();
  Press(dialog, OffspringDlg::kEditAnimal);
  EXPECT_EQ(seen.TitleId, 11506);
  EXPECT_EQ(std::tuple(seen.ParentsFixed, seen.SpecieLocked), std::tuple(1, 1));
  EXPECT_TRUE(Control<QRadioButton>(dialog, OffspringDlg::kMale)->isChecked());
  EXPECT_EQ(Control<QCheckBox>(dialog, OffspringDlg::kFixed)->text(), "Neutered");
  EXPECT_FALSE(Control<QCheckBox>(dialog, OffspringDlg::kFixed)->isChecked());
  // No OK was pressed: the edited animal is already in the caller's entry once the edit function
  // has returned 1.
  EXPECT_EQ(entry_->row.animal.GENDER, kGenderMale);
}

}  // namespace
