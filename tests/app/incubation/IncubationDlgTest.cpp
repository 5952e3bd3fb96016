/*
 * Drives the egg incubation dialog as a user would and checks its controls, the block it edits and
 * the rows it stores after OK. The fixture fixes today's date and adds a species with three birds.
 * A test then either names an animal and its gender for a new egg or loads a stored egg with Open,
 * and does so before it builds the dialog, which works on that block in place. Answers to message
 * boxes and scripts for nested dialogs are queued through ui before the press or status choice
 * that brings them up, because they run inside that call.
 */
#include "core/texts/TextUtil.h"
#include "app/events/EventsFixture.h"
#include "incubation/IncubationDlg.h"
#include "incubation/IncubationStatusCombo.h"

#include "core/dates/Clock.h"
#include "core/breeding/IncubationDates.h"
#include "core/dates/StoredDate.h"
#include "db/rows/RowAccess.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include "support/Screenshot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include "support/LanguageCases.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

// Packs the three day counts into one number, three decimal digits for each of the lower two: 19,
// 21 and 23 give 19021023. An average or maximum above 999 would spill into the count beside it.
constexpr int32_t Triple(int minimum, int average, int maximum) { return minimum * 1000000 + average * 1000 + maximum; }

// A poultry farm: chickens with their own hen and cock labels, a period of 19 to 23 days
// and a breeding reminder left over from older ready-made data, a hen, a rooster and an
// animal of unknown gender.
class IncubationDlgTest : public EventsTest {
 protected:
  // The clock stands at noon on 1 June 2020, which the expected dates rest on: ten days back is 22
  // May, and an end date after 1 June counts as in the future. The species is added before the
  // birds because AddBird files each of them under chicken_.
  void SetUp() override {
    EventsTest::SetUp();
    SetClockForTests(QDateTime(QDate(2020, 6, 1), QTime(12, 0)));
    chicken_ = Add<SpecieRecord>(kTableSpecies, [](SpecieRecord& s) {
      CopyToField(s.NAME, u"Chicken");
      CopyToField(s.DAM_LABEL, u"Biddy");
      CopyToField(s.SIRE_LABEL, u"Rooster");
      s.GESTATION = Triple(19, 21, 23);
      s.OPTIONS = 0x2;
      CopyToField(s.BRDREM1L, u"Candle eggs");
      s.BRDREM1D = 7;
    });
    hen_ = AddBird(u"Henrietta", 2);
    rooster_ = AddBird(u"Red", 1);
    unknown_ = AddBird(u"Chick", 0);
  }
  // The clock is set for more than this one object, so it is released here; otherwise later tests
  // would go on living in June 2020.
  void TearDown() override {
    SetClockForTests(std::nullopt);
    EventsTest::TearDown();
  }

  // Gender is 2 for a hen, 1 for a rooster and 0 for unknown.
  RecordId AddBird(const char16_t* name, int16_t gender) {
    return Add<AnimalRecord>(kTableAnimals, [&](AnimalRecord& a) {
      CopyToField(a.NAME, name);
      a.AFID_SPE = chicken_;
      a.GENDER = gender;
      a.FLAGS = 0x2;
    });
  }
  // A stored egg of the hen and the rooster with methods starting on `starts`.
  RecordId AddEgg(int16_t status, const char16_t* laid, std::initializer_list<const char16_t*> starts,
                  const char16_t* ended = u"") {
    // The egg goes in first because its methods carry its key. With an empty `starts` it has no
    // methods, and the estimate is then counted from the lay date.
    const RecordId egg = Add<IncubationRecord>(kTableIncubation, [&](IncubationRecord& r) {
      CopyToField(r.EGGID, u"Egg 1");
      r.AFID_HEN = hen_;
      r.AFID_COCK = rooster_;
      r.STATUS = status;
      CopyToField(r.DATE, laid);
      CopyToField(r.ENDDATE, ended);
    });
    for (const char16_t* start : starts)
      Add<IncubationXrefRecord>(kTableIncubationXref, [&](IncubationXrefRecord& x) {
        x.AFID_INC = egg;
        CopyToField(x.DATE, start);
      });
    return egg;
  }
  // The block of the dialog on a stored egg, opened without an animal.
  void Open(RecordId egg) {
    // Fills the block that the dialog will be given, so it has to run before the dialog is built.
    // A failed assertion here ends only this helper, not the test that called it.
    ASSERT_EQ(ReadRecordInto(db_, egg, *params_.incubation, ReadIncubation), 1);
  }
  // Setting the index from code does not emit activated, which Qt keeps for choices made by the
  // user, so the signal is sent by hand. The dialog may ask a question meanwhile and put the old
  // status back; ShownStatus tells which one stands afterwards.
  void ChooseStatus(IncubationDlg& dialog, int16_t code) {
    auto* status = Control<QComboBox>(dialog, IncubationDlg::kStatus);
    status->setCurrentIndex(status->findData(int(code)));
    Q_EMIT status->activated(status->currentIndex());
  }
  static int16_t ShownStatus(IncubationDlg& dialog) {
    // Starts at -1 so that a combo that yields nothing is not taken for Stasis, which is stored as
    // 0.
    int16_t code = -1;
    ReadIncubationStatusCombo(Control<QComboBox>(dialog, IncubationDlg::kStatus), &code);
    return code;
  }
  // Asks whether the control would be visible once the dialog is, so a dialog that is not on the
  // screen does not make every control count as hidden.
  static bool Shown(IncubationDlg& dialog, int id) { return Control(dialog, id)->isVisibleTo(&dialog); }
  // The date calculator moves the date it opens on by `days`.
  void PlanCalculator(int days) {
    // The edit takes the number without its sign and the sign picks the button: -10 types 10 and
    // presses Subtract. `days` is captured by value because the script runs after this method has
    // returned.
    ui.planDialog([days](QDialog& calculator) {
      Control<QLineEdit>(calculator, DateCalculatorDlg::kDays)->setText(QString::number(std::abs(days)));
      Press(calculator, days < 0 ? DateCalculatorDlg::kSubtract : DateCalculatorDlg::kAdd);
      Press(calculator, DateCalculatorDlg::kOk);
    });
  }

  // The dialog writes dates and methods straight into this block, so tests can read them before
  // OK. As a member it also outlives the dialogs built on it.
  IncubationEditParams params_;
  RecordId chicken_ = 0, hen_ = 0, rooster_ = 0, unknown_ = 0;
};

// Follows one new egg from Stasis to its stored rows. The hen comes from the animal, so she can't
// be exchanged, while the cock stays open and is saved as 0 because none is picked.
TEST_F(IncubationDlgTest, ANewEggOfAHenIsWrittenWithItsMethodsAndTheirEstimate) {
  params_.animal = hen_;
  params_.animalGender = 2;
  IncubationDlg dialog(db_, params_);
  dialog.show();
  Settle();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(Control<QLineEdit>(dialog, IncubationDlg::kHen)->text(), u"Henrietta"_s);
  EXPECT_FALSE(Shown(dialog, IncubationDlg::kNewHen) || Shown(dialog, IncubationDlg::kPickHen));
  EXPECT_TRUE(Shown(dialog, IncubationDlg::kPickCock));
  EXPECT_EQ(Control<QLabel>(dialog, IncubationDlg::kHenLabel)->text(), u"Biddy"_s);
  EXPECT_EQ(Control<QLabel>(dialog, IncubationDlg::kCockLabel)->text(), u"Rooster"_s);
  EXPECT_EQ(Control<QRadioButton>(dialog, IncubationDlg::kHenBreedSource)->text(), u"Breed (Biddy)"_s);
  // In the period edits the second index runs minimum, average, maximum, so this is the 21 of the
  // species.
  EXPECT_EQ(Control<QLineEdit>(dialog, IncubationDlg::kPeriodEdits[0][1])->text(), u"21"_s);
  EXPECT_FALSE(Control(dialog, IncubationDlg::kHenSource)->isEnabled()) << "the hen has no period of her own";
  EXPECT_EQ(ShownStatus(dialog), kIncubationStasis);
  EXPECT_FALSE(Shown(dialog, IncubationDlg::kAddMethod) || Shown(dialog, IncubationDlg::kEndDate));
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, IncubationDlg::kNoEstimateReason)->toPlainText(),
            u"Not in the process of Incubation, no Estimated Hatch Date calculated."_s);

  ChooseStatus(dialog, kIncubationFertile);
  EXPECT_TRUE(Shown(dialog, IncubationDlg::kAddMethod));
  EXPECT_EQ(Control<QPlainTextEdit>(dialog, IncubationDlg::kNoEstimateReason)->toPlainText(),
            u"No Lay Date or Start Date available, no Estimated Hatch Date calculated"_s);
  PlanCalculator(-10);  // lay date: today less 10 days
  Press(dialog, IncubationDlg::kLayCalculator);
  EXPECT_EQ(QString::fromUtf16(params_.incubation->DATE), u"a20200522"_s);
  // 22 May plus 19 days is 10 June and plus 23 days is 14 June; the average of 21 plays no part.
  // Parsing the text back into its stored form keeps the check free of how the region writes
  // dates.
  EXPECT_EQ(ParseDateText(Control<QLineEdit>(dialog, IncubationDlg::kEstimate)->text()), u"e2020061020200614"_s);

  // A method in an incubator, and one under a hen that the user forgets to choose.
  ui.planDialog([&](QDialog& method) {
    EXPECT_TRUE(Control<QCheckBox>(method, IncubationMethodDlg::kIncubator)->isChecked());
    EXPECT_EQ(Control<QLabel>(method, IncubationMethodDlg::kHenLabel)->text(), u"Biddy"_s);
    SaveScreenshot(method, "IncubationMethod");
    // Set in the record rather than through the calculator. currentMethod is used only within
    // these scripts, while the method's own dialog is open.
    CopyToField(params_.currentMethod->DATE, u"a20200524");
    Control<QPlainTextEdit>(method, IncubationMethodDlg::kComment)->setPlainText(u"  top shelf  "_s);
    Press(method, IncubationMethodDlg::kOk);
  });
  Press(dialog, IncubationDlg::kAddMethod);
  ASSERT_EQ(params_.methods.size(), 1u);
  // Counted from the first method now.
  EXPECT_EQ(ParseDateText(Control<QLineEdit>(dialog, IncubationDlg::kEstimate)->text()), u"e2020061220200616"_s);
  ui.planDialog([&](QDialog& method) {
    // The incubator starts out ticked, so this click clears it and the method then needs a hen.
    // The date is filled in so that a blank date can't be what gets it refused.
    Control<QCheckBox>(method, IncubationMethodDlg::kIncubator)->click();
    CopyToField(params_.currentMethod->DATE, u"a20200526");
    ui.planAnswer(IDOK);
    Press(method, IncubationMethodDlg::kOk);  // refused: no hen
    // A result of 0 after OK means the dialog was not accepted, so Cancel can still be pressed on
    // it.
    EXPECT_EQ(method.result(), 0);
    Press(method, IncubationMethodDlg::kCancel);
  });
  Press(dialog, IncubationDlg::kAddMethod);
  EXPECT_EQ(params_.methods.size(), 1u) << "the cancelled new method is gone";
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].title, u"Biddy"_s);

  Control<QLineEdit>(dialog, IncubationDlg::kEggId)->setText(u"  A-7 "_s);
  SaveScreenshot(dialog, "Incubation");
  Press(dialog, IncubationDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(StoredOne(u"SELECT TRIM(EGGID), AFID_HEN, AFID_COCK, STATUS, TRIM(DATE) FROM dbIncubation"_s),
            QStringLiteral("A-7|%1|0|2|a20200522").arg(hen_));
  EXPECT_EQ(StoredOne(u"SELECT AFID_HEN, TRIM(DATE), TRIM(COMMENTS) FROM dbIncubationXref"_s),
            u"0|a20200524|top shelf"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbReminder"_s), u"0"_s) << "an egg reminds of no pregnancy";
}

// The periods show in the region's digits, as every digits field, and the estimate is
// counted from the days as they show.
TEST_F(IncubationDlgTest, PeriodsShowInTheRegionsDigitsAndTheEstimateCountsFromThem) {
  // No methods, so the estimate runs from the lay date of 22 May in every region.
  Open(AddEgg(kIncubationFertile, u"a20200522", {}));
  const struct {
    const char* locale;
    const char16_t* days[3];  // 19, 21, 23
  } regions[] = {{"en_US", {u"19", u"21", u"23"}},
                 {"ar_EG", {u"\u0661\u0669", u"\u0662\u0661", u"\u0662\u0663"}},
                 {"fa_IR", {u"\u06F1\u06F9", u"\u06F2\u06F1", u"\u06F2\u06F3"}},
                 {"mr_IN", {u"\u0967\u096F", u"\u0968\u0967", u"\u0968\u0969"}}};
  for (const auto& region : regions) {
    SCOPED_TRACE(region.locale);
    // Stands before the dialog so that the dialog is built, and later destroyed, while the region
    // is in force.
    const ScopedRegionLanguage language(region.locale);
    IncubationDlg dialog(db_, params_);
    dialog.show();
    Settle();
    for (int c = 0; c < 3; ++c)
      EXPECT_EQ(Control<QLineEdit>(dialog, IncubationDlg::kPeriodEdits[0][c])->text(), QString::fromUtf16(region.days[c]));
    EXPECT_EQ(ParseDateText(Control<QLineEdit>(dialog, IncubationDlg::kEstimate)->text()), u"e2020061020200614"_s);
    dialog.reject();
  }
}

TEST_F(IncubationDlgTest, TheCockIsFilledInForAnyAnimalButAHenAndBlankIdsAreRefused) {
  // Gender 1 and gender 0 both land in the cock's place; only a hen would fill the other one. An
  // id of blanks counts as missing, so each round ends in one refusal and nothing is stored.
  for (const RecordId animal : {rooster_, unknown_}) {
    IncubationEditParams params;
    auto record = std::make_unique<AnimalRecord>();
    EXPECT_TRUE(ReadRecordInto(db_, animal, *record, ReadAnimal));
    params.animal = animal;
    params.animalGender = record->GENDER;
    IncubationDlg dialog(db_, params);
    EXPECT_EQ(params.incubation->AFID_COCK, animal);
    EXPECT_EQ(params.incubation->AFID_HEN, 0);
    EXPECT_FALSE(Control(dialog, IncubationDlg::kPickCock)->isEnabled());
    EXPECT_TRUE(Control(dialog, IncubationDlg::kPickHen)->isEnabled());
    Control<QLineEdit>(dialog, IncubationDlg::kEggId)->setText(u"   "_s);
    ui.planAnswer(IDOK);
    Press(dialog, IncubationDlg::kOk);
    EXPECT_EQ(dialog.result(), 0);
  }
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[0].title, u"Identification"_s);
  EXPECT_EQ(ui.boxes()[0].text, u"Error: Missing information"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbIncubation"_s), u"0"_s);
  EXPECT_EQ(ShowAddIncubationDialog(nullptr, db_, 0), 0) << "nothing opens without an animal";
}

TEST_F(IncubationDlgTest, StatusChangesAskBeforeDroppingMethodsAndTheEndDate) {
  const RecordId egg = AddEgg(kIncubationFertile, u"a20200501", {u"a20200502", u"a20200510"});
  Open(egg);
  IncubationDlg dialog(db_, params_);
  dialog.show();
  Settle();
  // Only the last method may be removed.
  EXPECT_TRUE(Shown(dialog, IncubationDlg::kRemoveMethod)) << "the last row is selected on opening";
  SelectListRow(dialog.methodList(), 0);
  EXPECT_FALSE(Shown(dialog, IncubationDlg::kRemoveMethod));
  EXPECT_TRUE(Shown(dialog, IncubationDlg::kEditMethod));

  // Hatched shows the end date and allows only Edit.
  ChooseStatus(dialog, kIncubationHatched);
  EXPECT_TRUE(Shown(dialog, IncubationDlg::kEndDate));
  EXPECT_FALSE(Shown(dialog, IncubationDlg::kAddMethod) || Shown(dialog, IncubationDlg::kRemoveMethod));
  // Gives the way back to Fertile something to lose, so that the question has a reason to come up.
  CopyToField(params_.incubation->ENDDATE, u"a20200521");
  // Back to Fertile: the end date goes after Yes only.
  ui.planAnswer(IDNO);
  ChooseStatus(dialog, kIncubationFertile);
  // After No the combo has to return to Hatched by itself, since ChooseStatus had already moved it
  // to Fertile.
  EXPECT_EQ(ShownStatus(dialog), kIncubationHatched);
  EXPECT_TRUE(Shown(dialog, IncubationDlg::kEndDate));
  ui.planAnswer(IDYES);
  ChooseStatus(dialog, kIncubationFertile);
  EXPECT_EQ(params_.incubation->ENDDATE[0], u'\0');
  EXPECT_FALSE(Shown(dialog, IncubationDlg::kEndDate));
  // To Stasis: the methods go after Yes only.
  ui.planAnswer(IDNO);
  ChooseStatus(dialog, kIncubationStasis);
  EXPECT_EQ(params_.methods.size(), 2u);
  EXPECT_EQ(ShownStatus(dialog), kIncubationFertile);
  ui.planAnswer(IDYES);
  ChooseStatus(dialog, kIncubationStasis);
  EXPECT_TRUE(params_.methods.empty());
  // One box for each of the four answers, in order, so a question left out or asked twice would
  // show here. The Stasis text covers the end date and the methods together.
  EXPECT_EQ(BoxTexts(), (QStringList{
                            u"End Date will be set to blank if you change to this status.  Continue?"_s,
                            u"End Date will be set to blank if you change to this status.  Continue?"_s,
                            u"End Date will be set to blank and incubation methods deleted if you change to this "
                            u"status.  Continue?"_s,
                            u"End Date will be set to blank and incubation methods deleted if you change to this "
                            u"status.  Continue?"_s,
                        }));
  Press(dialog, IncubationDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(StoredOne(u"SELECT STATUS, TRIM(ENDDATE) FROM dbIncubation"_s), u"0|"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbIncubationXref"_s), u"0"_s);
}

TEST_F(IncubationDlgTest, CalculatedDatesThatBreakTheChainAreSetToTheirBound) {
  const RecordId egg = AddEgg(kIncubationHatched, u"a20200501", {u"a20200503", u"a20200510"}, u"a20200520");
  Open(egg);
  IncubationDlg dialog(db_, params_);
  // The order kept is lay date, first method, last method, end date, today. 1 May plus 5 days is 6
  // May, past the first method, so it becomes 3 May. 20 May less 15 days is 5 May, before the last
  // method, so it becomes 10 May. The third case starts from that 10 May: 30 days on is 9 June,
  // cut back to 1 June.
  const struct {
    int button;
    int days;
    const char16_t* stored;
    QString message;
  } cases[] = {
      {IncubationDlg::kLayCalculator, 5, u"a20200503",
       u"Error: 'Lay Date' may not be newer than 'Start Date' (Set to 'Start Date')"_s},
      {IncubationDlg::kEndCalculator, -15, u"a20200510",
       u"Error: 'End Date' may not be newer than 'Last Method Start Date' (Set to 'Last Method Start Date')"_s},
      {IncubationDlg::kEndCalculator, 30, u"a20200601", u"Error: 'End Date' may not be in the future. (Set to current date)"_s},
  };
  for (const auto& c : cases) {
    ui.planAnswer(IDOK);
    PlanCalculator(c.days);
    Press(dialog, c.button);
    const char16_t* field = c.button == IncubationDlg::kLayCalculator ? params_.incubation->DATE
                                                                       : params_.incubation->ENDDATE;
    EXPECT_EQ(QString::fromUtf16(field), QString::fromUtf16(c.stored));
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().text, c.message);
  }
  // Unchanged methods are not written again; the changed dates are.
  Exec("UPDATE dbIncubationXref SET TIMESTAMP = 'untouched'");
  Press(dialog, IncubationDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(StoredOne(u"SELECT TRIM(DATE), TRIM(ENDDATE) FROM dbIncubation"_s), u"a20200503|a20200601"_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbIncubationXref WHERE TIMESTAMP = 'untouched'"_s), u"2"_s);
}

TEST_F(IncubationDlgTest, PickersOfferTheOtherParentsSpeciesAndDropACancelledNewAnimal) {
  Add<SpecieRecord>(kTableSpecies, [&](SpecieRecord& s) {
    CopyToField(s.NAME, u"Chicken Cross");
    s.AFID_SIRE = chicken_;
  });
  // Animal lists show the animals filed under a category.
  const RecordId flock = Add<CategoryRecord>(kTableCategories, [](CategoryRecord& c) { CopyToField(c.NAME, u"Flock"); });
  // Both birds are filed, so when the rooster is absent from the animal list below, it is not for
  // want of a category.
  for (RecordId bird : {hen_, rooster_})
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = flock;
      x.AFID_ANI = bird;
    });
  // A rooster's egg: his species and the cross he sires are offered, both preselected.
  params_.animal = rooster_;
  params_.animalGender = 1;
  IncubationDlg dialog(db_, params_);
  QStringList offered, animals;
  int preselected = 0;
  // Pressing the hen picker opens two lists in turn, first species and then animals, and the
  // scripts are used in the order they are queued. The unchecked casts to ListManagerDlg rely on
  // that order.
  ui.planDialog([&](QDialog& d) {
    auto& picker = static_cast<ListManagerDlg&>(d);
    Settle();
    RecordListView* list = picker.list();
    for (int row = 0; row < list->records()->count(); ++row) offered << list->records()->cellText(row, 0);
    preselected = int(list->selectionModel()->selectedRows().size());
    for (int row = 0; row < list->records()->count(); ++row)
      if (list->records()->cellText(row, 0) == u"Chicken"_s) SelectListRow(list, row);
    Press(picker, ListManagerDlg::kOkButton);
  });
  ui.planDialog([&](QDialog& d) {
    auto& picker = static_cast<ListManagerDlg&>(d);
    Settle();
    RecordListView* list = picker.list();
    for (int row = 0; row < list->records()->count(); ++row) {
      animals << list->records()->cellText(row, 0);
      if (list->records()->cellText(row, 0) == u"Henrietta"_s) SelectListRow(list, row);
    }
    Press(picker, ListManagerDlg::kOkButton);
  });
  Press(dialog, IncubationDlg::kPickHen);
  // Sorted because the test is about which species are offered, not the order of their rows.
  offered.sort();
  EXPECT_EQ(offered, (QStringList{u"Chicken"_s, u"Chicken Cross"_s}));
  EXPECT_GE(preselected, 1);
  EXPECT_EQ(animals, QStringList{u"Henrietta"_s}) << "only hens of the chosen species";
  EXPECT_EQ(params_.incubation->AFID_HEN, hen_);
  EXPECT_EQ(Control<QLineEdit>(dialog, IncubationDlg::kHen)->text(), u"Henrietta"_s);

  // A hen's egg: only her own species can give the cock, so no species list; a new cock
  // whose Edit Animal is cancelled is deleted again.
  IncubationEditParams forHen;
  forHen.animal = hen_;
  forHen.animalGender = 2;
  IncubationDlg henEgg(db_, forHen);
  const QString animalsBefore = StoredOne(u"SELECT COUNT(*) FROM dbAnimals"_s);
  QString editorTitle;
  // Only one script is queued. If a species list came up first it would take this script, and the
  // check of the title for the species' own word for a cock would fail.
  ui.planDialog([&](QDialog& editor) {
    editorTitle = editor.windowTitle();
    editor.reject();
  });
  Press(henEgg, IncubationDlg::kNewCock);
  EXPECT_TRUE(editorTitle.contains(u"Rooster"_s)) << editorTitle.toStdString();
  EXPECT_EQ(forHen.incubation->AFID_COCK, 0);
  // The same count as before shows that no half-made cock is left behind after the cancel.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbAnimals"_s), animalsBefore);
}

}  // namespace
