// The breed editor: what a breed takes from its species and what it stores of its own.
#include "core/texts/TextUtil.h"
#include "SpeciesFixture.h"

#include "reference/BreedDlg.h"

#include "db/breeding/BreedingReminderRefresh.h"

#include "support/Screenshot.h"
#include "ui/prompts/MessageBox.h"
#include "ui/combos/SpeciesCombos.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>

namespace {

// Drives the breed dialog against a test database and checks which values it stores, which it
// inherits from the species and when it refuses to save. The fixture adds a species before each
// test. Most tests then fill a BreedRecord, let SaveWith type into a shown dialog and press OK,
// and compare the stored row or the message box text. The record carries state between saves: a
// successful save puts the new key into it, so passing it again edits that breed. Answers to
// message boxes have to be planned before OK is pressed.
class BreedDlgTest : public SpeciesTest {
 protected:
  void SetUp() override {
    SpeciesTest::SetUp();
    // GESTATION packs minimum, average and maximum into one number, three digits apiece: 280283290
    // is 280, 283 and 290 days. HEAT follows the same pattern without its leading zero, so
    // 18021024 splits into 18, 21 and 24.
    cow_ = AddSpecies(u"Cow", [](SpecieRecord& s) {
      s.GESTATION = 280283290;
      s.HEAT = 18021024;
      CopyToField(s.BRDREM1L, u"Dry off");
      s.BRDREM1D = 60;
      CopyToField(s.BRDREM2L, u"Vaccinate");
      // The second reminder has a label but is switched off, which the dialog shows as 0 days. The
      // third gets neither label nor days here, and the tests expect its field to be disabled.
      s.BRDREM2D = static_cast<int16_t>(kReminderNotApplicable);
    });
  }
  // Shows the dialog without running a modal loop, so `type` and the OK press happen in plain
  // sequence. A dialog still visible after OK has refused the save and yields 0; otherwise its own
  // result comes back. The dialog is gone on return, so what it saved is read from `record` or the
  // database.
  template <class Type>
  int SaveWith(BreedRecord& record, Type type) {
    BreedDlg dialog(record, db_);
    dialog.show();
    type(dialog);
    Press(dialog, BreedDlg::kOk);
    return dialog.isVisible() ? 0 : dialog.result();
  }
  // Returns the columns joined by '|' in the order of the SELECT, so the expected strings below
  // depend on that order.
  std::string BreedRow(RecordId key) {
    return QueryOne(("SELECT AFID_SPE, NAME, GESTATION, HEAT, BRDREM1D, BRDREM2D, BRDREM3D FROM dbBreeds WHERE AFID_BRE = " +
                     std::to_string(key))
                        .c_str())
        .toStdString();
  }
  // Key of the species "Cow", added afresh in SetUp.
  RecordId cow_ = 0;
};

TEST_F(BreedDlgTest, ValuesEqualToTheSpeciesAreStoredAsInheritedAndShownAsTheSpecies) {
  BreedRecord record{};
  record.AFID_SPE = cow_;
  // The record holds zeros apart from its species, so the numbers expected here can come only from
  // the species.
  const int result = SaveWith(record, [&](BreedDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Acrefield Manager - Breed (New)");
    EXPECT_EQ(Control<QComboBox>(d, BreedDlg::kSpecie)->currentText(), "Cow");
    EXPECT_EQ(Control<QGroupBox>(d, BreedDlg::kGestationGroup)->title(), "Gestation (Values from Specie)");
    EXPECT_EQ(Field(d, BreedDlg::kGestationAvg), "283");
    EXPECT_EQ(Field(d, BreedDlg::kBreedDays[0]), "60");
    EXPECT_EQ(Field(d, BreedDlg::kSpecieDays[1]), "0");
    EXPECT_EQ(Field(d, BreedDlg::kSpecieLabels[1]), "Vaccinate");
    EXPECT_FALSE(Control(d, BreedDlg::kBreedDays[2])->isEnabled());
    Type(d, BreedDlg::kName, "Angus");
  });
  EXPECT_EQ(result, IDOK);
  // A stored 0 means "take it from the species". The dialog showed 283 and 60, but neither is
  // copied into the breed, so a later change to the species can still reach it.
  EXPECT_EQ(BreedRow(record.AFID_BRE), std::to_string(cow_) + "|Angus|0|0|0|0|0");

  // Its own values: typed 0 is "not applicable", the species' days are inherited.
  EXPECT_EQ(SaveWith(record,
                     [](BreedDlg& d) {
                       EXPECT_EQ(d.windowTitle(), "Acrefield Manager - Breed (Edit)");
                       // Changing one part of the gestation stores all three: 279 replaces 280,
                       // while 283 and 290 are kept from the species, giving 279283290.
                       Type(d, BreedDlg::kGestationMin, "279");
                       Type(d, BreedDlg::kBreedDays[0], "0");
                       // The species has this reminder switched off already, so 0 equals the
                       // inherited value and is stored as 0. The first reminder has 60 days in the
                       // species, so there a typed 0 differs and is stored as -1.
                       Type(d, BreedDlg::kBreedDays[1], "0");
                       SaveScreenshot(d, "breed-editor");
                     }),
            IDOK);
  EXPECT_EQ(BreedRow(record.AFID_BRE), std::to_string(cow_) + "|Angus|279283290|0|-1|0|0");
  // Reopening shows the reverse mapping: the gestation title loses its "(Values from Specie)", the
  // untouched heat cycle keeps it, and the stored -1 appears as 0.
  BreedDlg again(record, db_);
  EXPECT_EQ(Control<QGroupBox>(again, BreedDlg::kGestationGroup)->title(), "Gestation");
  EXPECT_EQ(Control<QGroupBox>(again, BreedDlg::kHeatGroup)->title(), "Heat Cycle (Values from Specie)");
  EXPECT_EQ(Field(again, BreedDlg::kGestationMin), "279");
  EXPECT_EQ(Field(again, BreedDlg::kBreedDays[0]), "0");
}

TEST_F(BreedDlgTest, ASpeciesWithoutGestationOrOfEggsLimitsWhatTheBreedStores) {
  const RecordId rabbit = AddSpecies(u"Rabbit");
  const RecordId hen = AddSpecies(u"Hen", [](SpecieRecord& s) {
    s.OPTIONS = kSpeciesEggs;
    s.GESTATION = 20021022;
  });
  BreedRecord lop{};
  lop.AFID_SPE = rabbit;
  lop.GESTATION = 30031032;  // left over: the species has no gestation now
  // Heat and reminder days are left over as well. Saving is expected to reset them to 0 along with
  // the gestation, although the user touches only the name.
  lop.HEAT = 5006007;
  lop.BRDREM1D = 12;
  EXPECT_EQ(SaveWith(lop,
                     [](BreedDlg& d) {
                       EXPECT_FALSE(Control(d, BreedDlg::kGestationMin)->isEnabled());
                       EXPECT_EQ(Field(d, BreedDlg::kGestationMin), "0");
                       EXPECT_FALSE(Control(d, BreedDlg::kBreedDays[0])->isEnabled());
                       Type(d, BreedDlg::kName, "Lop");
                     }),
            IDOK);
  EXPECT_EQ(BreedRow(lop.AFID_BRE), std::to_string(rabbit) + "|Lop|0|0|0|0|0");

  BreedRecord silkie{};
  silkie.AFID_SPE = hen;
  EXPECT_EQ(SaveWith(silkie,
                     [](BreedDlg& d) {
                       EXPECT_EQ(Control<QGroupBox>(d, BreedDlg::kGestationGroup)->title(),
                                 "Incubation (Values from Specie)");
                       // isVisible() is false for any child of a hidden window, so this proves
                       // something only because SaveWith has already shown the dialog.
                       EXPECT_FALSE(Control(d, BreedDlg::kHeatGroup)->isVisible());
                       EXPECT_FALSE(Control(d, BreedDlg::kRemindersGroup)->isVisible());
                       Type(d, BreedDlg::kName, "Silkie");
                       Type(d, BreedDlg::kGestationMax, "23");
                     }),
            IDOK);
  // 20021022 splits into 20, 21 and 22 days; typing 23 as the maximum gives 20021023. The middle
  // group keeps its leading zero, or the parts would shift.
  EXPECT_EQ(BreedRow(silkie.AFID_BRE), std::to_string(hen) + "|Silkie|20021023|0|0|0|0");
  BreedDlg again(silkie, db_);
  EXPECT_EQ(Control<QGroupBox>(again, BreedDlg::kGestationGroup)->title(), "Incubation");
}

// The umlaut matters because SQLite's built-in case folding covers ASCII letters only, so "MÜLLER"
// would not match "Müller" through it. The apostrophe in "O'Brien" would end an SQL string literal
// if it were not escaped or bound.
TEST_F(BreedDlgTest, NamesAreUniqueWithinTheirSpeciesIgnoringCase) {
  const RecordId goat = AddSpecies(u"Goat");
  AddBreed(cow_, u"Müller");
  AddBreed(cow_, u"O'Brien");
  BreedRecord other{};
  other.AFID_SPE = goat;
  EXPECT_EQ(SaveWith(other, [](BreedDlg& d) { Type(d, BreedDlg::kName, "MÜLLER"); }), IDOK);  // another species
  for (const char* name : {"MÜLLER", "o'brien"}) {
    BreedRecord record{};
    record.AFID_SPE = cow_;
    ui_.planAnswer(IDOK);
    EXPECT_EQ(SaveWith(record, [&](BreedDlg& d) { Type(d, BreedDlg::kName, QString::fromUtf8(name)); }), 0);
    // Boxes() hands out the texts gathered since its last call, so each round of the loop sees
    // exactly one.
    EXPECT_EQ(Boxes(), std::vector<QString>{"Breed: This value already exists in the database"});
  }
  // A breed may change the case of its own name.
  EXPECT_EQ(SaveWith(other, [](BreedDlg& d) { Type(d, BreedDlg::kName, "müller"); }), IDOK);
  EXPECT_EQ(QString::fromUtf16(Breed(other.AFID_BRE)->NAME), "müller");
}

TEST_F(BreedDlgTest, DaysOutsideTheRangeOrMissingAreRefused) {
  struct Case {
    const char* days;
    const char* box;
  };
  // 366 is the first value above the range. An empty field is not read as 0, which would mean "not
  // applicable", but is refused as missing.
  for (const Case& c : {Case{"366", "Days: Error: Days must be between 1 and 365 (or 0 to indicate 'not applicable')"},
                        Case{"", "Days: Error: Missing information"}}) {
    BreedRecord record{};
    record.AFID_SPE = cow_;
    ui_.planAnswer(IDOK);
    EXPECT_EQ(SaveWith(record,
                       [&](BreedDlg& d) {
                         Type(d, BreedDlg::kName, "Angus");
                         Type(d, BreedDlg::kBreedDays[0], c.days);
                       }),
              0);
    EXPECT_EQ(Boxes(), std::vector<QString>{QString::fromUtf8(c.box)});
  }
  // With no species key there is nothing to inherit from, and the save is refused even though a
  // name was typed.
  BreedRecord none{};
  ui_.planAnswer(IDOK);
  EXPECT_EQ(SaveWith(none, [](BreedDlg& d) { Type(d, BreedDlg::kName, "Angus"); }), 0);
  EXPECT_EQ(Boxes(), std::vector<QString>{"Specie: Error: Missing information"});
  EXPECT_EQ(Count("dbBreeds"), 0);
}

TEST_F(BreedDlgTest, AFailedWriteKeepsTheDialogOpen) {
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbBreeds BEGIN SELECT RAISE(ABORT, 'refused'); END");
  BreedRecord record{};
  record.AFID_SPE = cow_;
  ui_.planAnswer(IDOK);
  EXPECT_EQ(SaveWith(record, [](BreedDlg& d) { Type(d, BreedDlg::kName, "Angus"); }), 0);
  EXPECT_EQ(Boxes().size(), 1u);
  // The key stays 0 after the failed insert, so the record still counts as new.
  EXPECT_EQ(record.AFID_BRE, 0);
}

// A breed's own lead time moves that reminder of every pregnancy of its dams in the
// save's own transaction; a write refused part way leaves the breed and every reminder as
// they were, says why once and keeps what the user typed.
TEST_F(BreedDlgTest, ARefusedReminderWriteLeavesEverythingAsItWasAndTheDialogOpen) {
  const RecordId angus = AddBreed(cow_, u"Angus");
  // Two dams of the breed give the save more than one pregnancy to update, so a refusal can strike
  // after part of the work is done.
  std::vector<RecordId> ofAngus;
  for (const char16_t* name : {u"Daisy", u"Bella"})
    ofAngus.push_back(AddPregnancy(AddAnimal(name, cow_, angus), u"a20200101"));
  // Rosie has the species but no breed, so her reminders must stay the same throughout.
  const RecordId other = AddPregnancy(AddAnimal(u"Rosie", cow_), u"a20200101");
  ASSERT_TRUE(RefreshBreedingReminders(db_, 0, cow_, 0));
  const std::string before = StoredRows();
  // The due window is 1 January 2020 plus 280 to 290 days: 7 to 17 October. "Dry off" lies 60 days
  // earlier, 8 to 18 August. The switched-off second reminder produces no row.
  const std::vector<QString> inherited = {"1|Dry off|e2020080820200818", "64|Due Date|e2020100720201017"};
  EXPECT_EQ(Reminders(other), inherited);
  RefuseReminderWrite(2);

  auto stored = Breed(angus);
  // SaveWith would destroy the dialog after one press; here the same dialog has to take OK twice.
  BreedDlg dialog(*stored, db_);
  dialog.show();
  Type(dialog, BreedDlg::kBreedDays[0], "30");
  ui_.planAnswer(IDOK);
  Press(dialog, BreedDlg::kOk);
  EXPECT_TRUE(dialog.isVisible());
  const std::vector<QString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].contains("disk full")) << boxes[0].toStdString();
  EXPECT_EQ(Field(dialog, BreedDlg::kBreedDays[0]), "30");
  EXPECT_EQ(StoredRows(), before);
  // Override cursors stack in Qt and stay until restored, so a null pointer shows that the failure
  // path left no busy cursor behind.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  RefuseReminderWrite(0);
  // Nothing is retyped: the second OK saves the 30 that survived the refusal.
  Press(dialog, BreedDlg::kOk);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Breed(angus)->BRDREM1D, 30);
  // 30 days instead of 60 before 7 to 17 October gives 7 to 17 September. The due dates do not
  // move.
  for (RecordId pregnancy : ofAngus)
    EXPECT_EQ(Reminders(pregnancy), (std::vector<QString>{"1|Dry off|e2020090720200917", "64|Due Date|e2020100720201017"}));
  EXPECT_EQ(Reminders(other), inherited);
}

TEST_F(BreedDlgTest, BreedCombosSelectByKeyOrByNameIgnoringCase) {
  const RecordId angus = AddBreed(cow_, u"Angus");
  const RecordId jersey = AddBreed(cow_, u"Jersey");
  AddBreed(AddSpecies(u"Goat"), u"Boer");
  QDialog dialog;
  DialogLayout* layout = CreateDialogLayout(&dialog);
  auto* species = new QComboBox(&dialog);
  auto* breeds = new QComboBox(&dialog);
  layout->registerControl(10, species);
  layout->registerControl(11, breeds);
  // The items are plain texts without keys, so the species has to be found by its name. "Nothing"
  // matches no species.
  species->addItems({"Cow", "Nothing"});
  BreedComboResult result;
  // Jersey lands at index 2 because an extra row precedes Angus and Jersey. That row counts in the
  // combo but not in result.count, and the goat breed is left out.
  EXPECT_EQ(FillBreedCombo(&dialog, species, breeds, db_, 0, 0, u"JERSEY", 1, &result), 2);
  EXPECT_EQ(breeds->count(), 3);
  EXPECT_EQ(result.count, 2);
  EXPECT_EQ(result.species, cow_);
  EXPECT_EQ(result.breed, jersey);
  // Without a species combo the species key is used instead. No extra row is requested this time,
  // so Angus moves to index 0.
  EXPECT_EQ(FillBreedCombo(&dialog, nullptr, breeds, db_, cow_, angus, nullptr, 0, &result), 0);
  EXPECT_EQ(breeds->itemData(0).toInt(), angus);
  species->setCurrentIndex(1);
  // `result` still holds values from the calls above, so the zeros below show that an unknown
  // species resets it. Only the extra row remains in the combo.
  EXPECT_EQ(FillBreedCombo(&dialog, species, breeds, db_, 0, angus, nullptr, 1, &result), -1);
  EXPECT_EQ(breeds->count(), 1);
  EXPECT_EQ(result.count, 0);
  EXPECT_EQ(result.species, 0);
  EXPECT_EQ(result.breed, 0);
  QComboBox cell;
  EXPECT_EQ(FillBreedCellCombo(&cell, db_, cow_, jersey, 1), 1);
  EXPECT_EQ(cell.currentText(), "Jersey");
}

}  // namespace
