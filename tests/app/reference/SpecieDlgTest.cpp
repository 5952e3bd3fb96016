// The species editor: checks, what it stores, and what its saves do to the breeds.
#include "core/texts/TextUtil.h"
#include "SpeciesFixture.h"

#include "reference/SpecieDlg.h"

#include "db/breeding/BreedingReminderRefresh.h"

#include "support/Screenshot.h"
#include "ui/prompts/MessageBox.h"
#include "ui/combos/SpeciesCombos.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

// Opens the real species editor on a record, types into its controls and presses its buttons, then
// checks the record, the tables and the boxes. A successful save writes the species and adjusts
// its breeds and reminders, and the record passed in receives the key. The tests follow both ends
// of this: what is stored when it works, and that nothing is touched when a check or a write stops
// it.
class SpecieDlgTest : public SpeciesTest {
 protected:
  // A dialog on `record` with the fields set by `type`, OK pressed; its result (0 while it
  // stays open).
  template <class Type>
  int SaveWith(SpecieRecord& record, Type type) {
    SpecieDlg dialog(record, db_);
    // Shown first, because visibility is how a dialog that stayed open is told from one that
    // closed.
    dialog.show();
    type(dialog);
    Press(dialog, SpecieDlg::kOk);
    return dialog.isVisible() ? 0 : dialog.result();
  }
  // Relies on the control ids of a range being two apart, in the order minimum, average, maximum.
  // Any range laid out so can be filled by the id of its minimum.
  static void Range(QDialog& dialog, int first, const char* minimum, const char* average, const char* maximum) {
    Type(dialog, first, minimum);
    Type(dialog, first + 2, average);
    Type(dialog, first + 4, maximum);
  }
};

TEST_F(SpecieDlgTest, ANewSpeciesIsStoredWithItsValues) {
  SpecieRecord record{};
  // Stored before the dialog opens, so that the list of sire species has it to offer.
  const RecordId goat = AddSpecies(u"Goat");
  const int result = SaveWith(record, [&](SpecieDlg& d) {
    EXPECT_EQ(d.windowTitle(), "Acrefield Manager - Specie (New)");
    // Breeds need the key of a stored species, which a new one does not have yet.
    EXPECT_FALSE(Control(d, SpecieDlg::kBreeds)->isEnabled());
    // The spaces around the name are there to be trimmed: the stored value is "Sheep".
    Type(d, SpecieDlg::kName, "  Sheep ");
    Control<QPlainTextEdit>(d, SpecieDlg::kDescription)->setPlainText("Woolly");
    Type(d, SpecieDlg::kDamLabel, "Ewe");
    Control<QComboBox>(d, SpecieDlg::kSireSpecie)->setCurrentText("Goat");
    Control<QRadioButton>(d, SpecieDlg::kMilking)->click();
    Range(d, SpecieDlg::kGestationMin, "0", "12", "0");  // an average alone
    Range(d, SpecieDlg::kHeatMin, "16", "17", "18");
    Type(d, SpecieDlg::kReminderDays[0], "0");  // defined, not applicable
    Type(d, SpecieDlg::kReminderLabels[0], "Shear");
    // The second reminder is left empty on purpose: a gap between reminders is allowed, and its
    // days are stored as 0.
    Type(d, SpecieDlg::kReminderDays[2], "30");
    Type(d, SpecieDlg::kReminderLabels[2], "Move");
  });
  EXPECT_EQ(result, IDOK);
  // Ends the test if no key came back, since the query below is built from it.
  ASSERT_NE(record.AFID_SPE, 0);
  // A range is packed into one number as minimum * 1000000 + average * 1000 + maximum. The average
  // of 12 alone gives 12000, and 16, 17, 18 give 16017018. A reminder of 0 days with a label is
  // stored as -1, which keeps it apart from an empty one.
  EXPECT_EQ(QueryOne(("SELECT NAME, DESCRIPTION, DAM_LABEL, AFID_SIRE, OPTIONS, GESTATION, HEAT, BRDREM1L, BRDREM1D, "
                      "BRDREM3L, BRDREM3D, BRDREM2D FROM dbSpecies WHERE AFID_SPE = " +
                      std::to_string(record.AFID_SPE))
                         .c_str()),
            QString("Sheep|Woolly|Ewe|%1|1|12000|16017018|Shear|-1|Move|30|0").arg(goat));

  // Opened again, the reminder that does not apply shows 0 and an empty one nothing.
  SpecieDlg again(record, db_);
  // The record now has its key, so the same constructor opens it as an edit.
  EXPECT_EQ(again.windowTitle(), "Acrefield Manager - Specie (Edit)");
  EXPECT_EQ(Field(again, SpecieDlg::kReminderDays[0]), "0");
  EXPECT_EQ(Field(again, SpecieDlg::kReminderDays[1]), "");
  EXPECT_EQ(Field(again, SpecieDlg::kGestationAvg), "12");
  EXPECT_EQ(Control<QComboBox>(again, SpecieDlg::kSireSpecie)->currentText(), "Goat");
  EXPECT_EQ(Control<QComboBox>(again, SpecieDlg::kDamSpecie)->currentText(), "");
  SaveScreenshot(again, "species-editor");
}

TEST_F(SpecieDlgTest, ChecksStopAtTheFirstProblemAndKeepTheDialogOpen) {
  AddSpecies(u"Müller");
  // The input for one attempt and the box it must raise, written as title and text joined by a
  // colon. The days and the label belong to the first reminder.
  struct Case {
    const char* name;
    const char* gestation[3];
    const char* days;
    const char* label;
    const char* box;
  };
  // Some rows break more than one rule, to show which check comes first. With 30, 31, 29 the
  // average is above the maximum as well, yet the box is about the minimum, because 30 is more
  // than 29.
  const Case cases[] = {
      {"", {"", "", ""}, "", "", "Specie: Error: Missing information"},
      {"Big{Cat}", {"", "", ""}, "", "", "Acrefield Manager: You cannot have a '{' in the value"},
      {"MÜLLER", {"", "", ""}, "", "", "Specie: This value already exists in the database"},
      {"Cow", {"0", "", "20"}, "", "", "Min.: Error: Missing information"},
      {"Cow", {"30", "31", "29"}, "", "", "Min.: Error: Minimum must be less than or equal to Maximum"},
      {"Cow", {"30", "0", "40"}, "", "", "Avg.: Error: Missing information"},
      {"Cow", {"30", "41", "40"}, "", "",
       "Avg.: Error: Average must be greater than or equal to Minimum and less than or equal to Maximum"},
      {"Cow", {"280", "283", "290"}, "366", "Dry off",
       "Days: Error: Days must be between 1 and 365 (or 0 to indicate 'not applicable')"},
      {"Cow", {"280", "283", "290"}, "60", "", "Breeding Reminder 1: Error: Missing information"},
      {"Cow", {"280", "283", "290"}, "", "Dry off", "Days: Error: Missing information"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    SpecieRecord record{};
    // One answer per round, for one box: a second complaint about the same input would show up in
    // the comparison below.
    ui_.planAnswer(IDOK);
    EXPECT_EQ(SaveWith(record,
                       [&](SpecieDlg& d) {
                         Type(d, SpecieDlg::kName, QString::fromUtf8(c.name));
                         Range(d, SpecieDlg::kGestationMin, c.gestation[0], c.gestation[1], c.gestation[2]);
                         Type(d, SpecieDlg::kReminderDays[0], c.days);
                         Type(d, SpecieDlg::kReminderLabels[0], c.label);
                       }),
              0);
    EXPECT_EQ(Boxes(), std::vector<QString>{QString::fromUtf8(c.box)});
    EXPECT_EQ(record.AFID_SPE, 0);
  }
  // The species stored at the start is still the only one; none of the attempts left a row.
  EXPECT_EQ(Count("dbSpecies"), 1);
}

TEST_F(SpecieDlgTest, NamesAreUniqueIgnoringCaseButMayChangeTheirOwnCase) {
  // The apostrophe also checks that a name with a quote in it gets through the lookup and the
  // save.
  AddSpecies(u"O'Brien");
  const RecordId muller = AddSpecies(u"Müller");
  SpecieRecord fresh{};
  // A longer name that merely starts like a stored one is no duplicate.
  EXPECT_EQ(SaveWith(fresh, [](SpecieDlg& d) { Type(d, SpecieDlg::kName, "o'brien x"); }), IDOK);
  ui_.planAnswer(IDOK);
  SpecieRecord other{};
  EXPECT_EQ(SaveWith(other, [](SpecieDlg& d) { Type(d, SpecieDlg::kName, "O'BRIEN"); }), 0);
  EXPECT_EQ(Boxes(), std::vector<QString>{"Specie: This value already exists in the database"});
  auto stored = Specie(muller);
  // The check must leave out the record being edited, or a species could not change the case of
  // its own name.
  EXPECT_EQ(SaveWith(*stored, [](SpecieDlg& d) { Type(d, SpecieDlg::kName, "MÜLLER"); }), IDOK);
  EXPECT_EQ(QString::fromUtf16(Specie(muller)->NAME), "MÜLLER");
}

TEST_F(SpecieDlgTest, ALabelChangedOnlyInCaseIsNoChange) {
  const RecordId cow = AddSpecies(u"Cow", [](SpecieRecord& s) {
    s.GESTATION = 280283290;
    CopyToField(s.BRDREM1L, u"Dry off");
    s.BRDREM1D = 60;
  });
  // An old timestamp, to see whether the save writes the row.
  Exec("UPDATE dbSpecies SET TIMESTAMP = '20200101000000'");
  auto stored = Specie(cow);
  EXPECT_EQ(SaveWith(*stored, [](SpecieDlg& d) { Type(d, SpecieDlg::kReminderLabels[0], "DRY OFF"); }), IDOK);
  // Unlike a name, a label that differs in case alone is not taken over: the old spelling and the
  // old timestamp both stay, although OK closes the dialog as usual.
  EXPECT_EQ(QueryOne("SELECT BRDREM1L, TIMESTAMP FROM dbSpecies"), "Dry off|20200101000000");
}

// An egg-laying species has no breeding reminders and no heat cycle: the editor keeps
// them out of sight and a save takes them from the species and from its breeds, whether
// the user switches a species to Eggs or opens one that laid eggs already with reminders
// stored (as farms made from older ready-made data hold them).
TEST_F(SpecieDlgTest, AnEggLayingSpeciesIsSavedWithoutHeatAndRemindersInItOrItsBreeds) {
  for (const bool storedAsEggs : {false, true}) {
    SCOPED_TRACE(storedAsEggs ? "opened as eggs" : "switched to eggs");
    // A different name in each round, as both share the database and species names must be unique.
    const RecordId hen = AddSpecies(storedAsEggs ? u"Quail" : u"Hen", [&](SpecieRecord& s) {
      s.OPTIONS = storedAsEggs ? kSpeciesEggs : 0;
      s.GESTATION = 20021022;
      s.HEAT = 5006007;
      CopyToField(s.BRDREM1L, u"Candle");
      s.BRDREM1D = 7;
    });
    const RecordId bantam = AddBreed(hen, u"Bantam", [](BreedRecord& b) {
      b.GESTATION = 19020021;
      b.HEAT = 4005006;
      b.BRDREM1D = 5;
    });
    auto stored = Specie(hen);
    EXPECT_EQ(SaveWith(*stored,
                       [&](SpecieDlg& d) {
                         // When the species was stored as egg-laying, the dialog has to reach the
                         // same state on opening, without a click.
                         if (!storedAsEggs) Control<QRadioButton>(d, SpecieDlg::kEggs)->click();
                         EXPECT_EQ(Control<QGroupBox>(d, SpecieDlg::kGestationGroup)->title(), "Incubation");
                         EXPECT_FALSE(Control(d, SpecieDlg::kHeatGroup)->isVisible());
                         EXPECT_FALSE(Control(d, SpecieDlg::kRemindersGroup)->isVisible());
                         // The hidden field is emptied too, so a save cannot bring the old label
                         // back.
                         EXPECT_EQ(Field(d, SpecieDlg::kReminderLabels[0]), "");
                       }),
              IDOK);
    // The gestation stays, as it serves as the incubation time; the heat, the label and the days
    // are gone.
    EXPECT_EQ(QueryOne(("SELECT OPTIONS, GESTATION, HEAT, TRIM(BRDREM1L), BRDREM1D FROM dbSpecies WHERE AFID_SPE = " +
                        std::to_string(hen)).c_str()),
              "2|20021022|0||0");
    auto breed = Breed(bantam);
    // The breed keeps its own incubation range in the same way and loses its heat and reminder
    // values.
    EXPECT_EQ(breed->GESTATION, 19020021);
    EXPECT_EQ(breed->HEAT, 0);
    EXPECT_EQ(breed->BRDREM1D, 0);
  }
}

TEST_F(SpecieDlgTest, ClearingTheGestationTakesEveryRangeAndReminderFromTheBreeds) {
  const RecordId cow = AddSpecies(u"Cow", [](SpecieRecord& s) {
    s.GESTATION = 280283290;
    s.HEAT = 18021024;
    CopyToField(s.BRDREM2L, u"Dry off");
    s.BRDREM2D = 60;
  });
  const RecordId angus = AddBreed(cow, u"Angus", [](BreedRecord& b) {
    b.GESTATION = 279282289;
    b.HEAT = 19021023;
    b.BRDREM2D = 50;
    b.BRDREM3D = 9;  // a stray value of a reminder the species never had stays
  });
  auto stored = Specie(cow);
  EXPECT_EQ(SaveWith(*stored,
                     [](SpecieDlg& d) {
                       Range(d, SpecieDlg::kGestationMin, "", "", "");
                       // Without a gestation neither heat nor reminders apply, so the dialog
                       // resets them at once, before anything is saved.
                       EXPECT_FALSE(Control(d, SpecieDlg::kHeatMin)->isEnabled());
                       EXPECT_EQ(Field(d, SpecieDlg::kHeatMin), "0");
                       EXPECT_EQ(Field(d, SpecieDlg::kReminderLabels[1]), "");
                     }),
            IDOK);
  EXPECT_EQ(QueryOne("SELECT GESTATION, HEAT, BRDREM2D FROM dbSpecies"), "0|0|0");
  // The first three values had a counterpart in the species and are cleared with it. The 9 stays,
  // because the species had no third reminder to take away.
  EXPECT_EQ(QueryOne(("SELECT GESTATION, HEAT, BRDREM2D, BRDREM3D FROM dbBreeds WHERE AFID_BRE = " +
                      std::to_string(angus)).c_str()),
            "0|0|0|9");
}

TEST_F(SpecieDlgTest, CancelAfterApplyTellsTheCallerToRefresh) {
  SpecieRecord record{};
  SpecieDlg dialog(record, db_);
  dialog.show();
  Type(dialog, SpecieDlg::kName, "Llama");
  Press(dialog, SpecieDlg::kApply);
  // Apply saves as OK does but leaves the dialog open, and the key arrives in the caller's record
  // at once.
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_NE(record.AFID_SPE, 0);
  // The species is stored now, so its breeds can be edited, although the title still says New.
  EXPECT_TRUE(Control(dialog, SpecieDlg::kBreeds)->isEnabled());
  EXPECT_EQ(dialog.windowTitle(), "Acrefield Manager - Specie (New)");
  Type(dialog, SpecieDlg::kName, "Alpaca");  // saved again on the same row
  // With the key known, the second save has to update the row. Inserting again would make the
  // count below 2.
  Press(dialog, SpecieDlg::kApply);
  Press(dialog, SpecieDlg::kCancel);
  // Cancel reports IDOK because rows have been saved since the dialog opened, and a caller that
  // took it for a cancel would go on showing old data.
  EXPECT_EQ(dialog.result(), IDOK);
  EXPECT_EQ(QueryOne("SELECT COUNT(*), MAX(NAME) FROM dbSpecies"), "1|Alpaca");

  // The counterpart: with nothing applied, Cancel is reported as a cancel.
  SpecieRecord untouched{};
  SpecieDlg cancelled(untouched, db_);
  cancelled.show();
  Press(cancelled, SpecieDlg::kCancel);
  EXPECT_EQ(cancelled.result(), IDCANCEL);
}

TEST_F(SpecieDlgTest, BothOptionsOpenAsMilkedWithoutHeatAndAreSavedAsMilked) {
  const RecordId odd = AddSpecies(u"Odd", [](SpecieRecord& s) {
    // Both option bits at once, 1 for milking and 2 for eggs. The editor offers them as a choice
    // of one, so milking wins and the save stores 1.
    s.OPTIONS = 3;
    s.GESTATION = 10011012;
  });
  auto stored = Specie(odd);
  EXPECT_EQ(SaveWith(*stored,
                     [](SpecieDlg& d) {
                       EXPECT_TRUE(Control<QRadioButton>(d, SpecieDlg::kMilking)->isChecked());
                       EXPECT_FALSE(Control(d, SpecieDlg::kHeatGroup)->isVisible());
                     }),
            IDOK);
  EXPECT_EQ(QueryOne("SELECT OPTIONS FROM dbSpecies"), "1");
}

// A write the database refuses leaves the dialog open with what the user typed, and
// leaves the species and its breeds as they were.
TEST_F(SpecieDlgTest, AFailedWriteKeepsTheDialogOpenAndChangesNothing) {
  // Refuses new species but leaves reading alone, so the checks pass and the failure happens in
  // the write.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON dbSpecies BEGIN SELECT RAISE(ABORT, 'refused'); END");
  SpecieRecord record{};
  SpecieDlg dialog(record, db_);
  dialog.show();
  Type(dialog, SpecieDlg::kName, "Yak");
  ui_.planAnswer(IDOK);
  Press(dialog, SpecieDlg::kOk);
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(Boxes().size(), 1u);
  // No key may be left in the record, or the next save would try to update a row that does not
  // exist.
  EXPECT_EQ(record.AFID_SPE, 0);
  EXPECT_EQ(Field(dialog, SpecieDlg::kName), "Yak");
  Press(dialog, SpecieDlg::kCancel);
  // A save that failed does not count as one, so the caller has nothing to refresh.
  EXPECT_EQ(dialog.result(), IDCANCEL);

  // Removed first, because the next species is itself stored by an insert.
  Exec("DROP TRIGGER refuse");
  const RecordId cow = AddSpecies(u"Cow", [](SpecieRecord& s) { s.GESTATION = 280283290; });
  const RecordId angus = AddBreed(cow, u"Angus", [](BreedRecord& b) { b.GESTATION = 279282289; });
  // Clearing the gestation has to change the breed too. Refusing that write shows that the species
  // and its breeds are saved together or not at all.
  Exec("CREATE TRIGGER refuseBreeds BEFORE UPDATE ON dbBreeds BEGIN SELECT RAISE(ABORT, 'refused'); END");
  auto stored = Specie(cow);
  ui_.planAnswer(IDOK);
  EXPECT_EQ(SaveWith(*stored, [](SpecieDlg& d) { Range(d, SpecieDlg::kGestationMin, "", "", ""); }), 0);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Specie(cow)->GESTATION, 280283290);
  // The caller's record keeps its old value as well, so it still matches the database after the
  // failure.
  EXPECT_EQ(stored->GESTATION, 280283290);
  EXPECT_EQ(Breed(angus)->GESTATION, 279282289);
}

// A new gestation moves the reminders of every pregnancy of the species in the save's
// own transaction. A reminder write refused part way leaves the species and every
// reminder as they were, says why once and keeps what the user typed; OK again writes it
// all, with the wait cursor gone either way.
TEST_F(SpecieDlgTest, ARefusedReminderWriteLeavesEverythingAsItWasAndTheDialogOpen) {
  const RecordId cow = AddSpecies(u"Cow", [](SpecieRecord& s) {
    s.GESTATION = 280283290;
    CopyToField(s.BRDREM1L, u"Dry off");
    s.BRDREM1D = 60;
  });
  std::vector<RecordId> pregnancies;
  for (const char16_t* name : {u"Daisy", u"Bella"}) pregnancies.push_back(AddPregnancy(AddAnimal(name, cow), u"a20200101"));
  // Creates the reminders under the old gestation, so that the save has something to move and the
  // snapshot something to compare.
  ASSERT_TRUE(RefreshBreedingReminders(db_, 0, cow, 0));
  const std::string before = StoredRows();
  // The two pregnancies have two reminders each, so a refusal at the third comes after some have
  // been handled and before all are done.
  RefuseReminderWrite(3);

  auto stored = Specie(cow);
  SpecieDlg dialog(*stored, db_);
  dialog.show();
  // The minimum alone changes, from 280 to 281; the average and the maximum stay as loaded.
  Type(dialog, SpecieDlg::kGestationMin, "281");
  ui_.planAnswer(IDOK);
  Press(dialog, SpecieDlg::kOk);
  EXPECT_TRUE(dialog.isVisible());
  // Kept in a variable because the boxes are looked at more than once here, and a later call is
  // expected to return none of them.
  const std::vector<QString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].contains("disk full")) << boxes[0].toStdString();
  EXPECT_EQ(Field(dialog, SpecieDlg::kGestationMin), "281");
  EXPECT_EQ(StoredRows(), before);
  // A wait cursor left behind would stay over the whole application, hence the check after the
  // failure and again after the success.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  RefuseReminderWrite(0);
  // The same dialog is used again, to show that a failed save leaves it able to try once more with
  // what was typed.
  Press(dialog, SpecieDlg::kOk);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.result(), IDOK);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  EXPECT_EQ(Specie(cow)->GESTATION, 281283290);
  // The pregnancies start on 2020-01-01. Adding 281 and 290 days gives the due dates 2020-10-08 to
  // 2020-10-17, and the reminder 60 days earlier runs from 2020-08-09 to 2020-08-18.
  for (RecordId pregnancy : pregnancies)
    EXPECT_EQ(Reminders(pregnancy), (std::vector<QString>{"1|Dry off|e2020080920200818", "64|Due Date|e2020100820201017"}));
}

TEST_F(SpecieDlgTest, SpecieCombosListByNameAndFilterByOption) {
  AddSpecies(u"Quail", [](SpecieRecord& s) { s.OPTIONS = kSpeciesEggs; });
  const RecordId cow = AddSpecies(u"Cow", [](SpecieRecord& s) { s.OPTIONS = kSpeciesMilking; });
  AddSpecies(u"Duck", [](SpecieRecord& s) { s.OPTIONS = kSpeciesEggs; });
  QComboBox combo;
  // Option 0 does not filter, so the count is 4: a blank item and the three species by name.
  EXPECT_EQ(FillSpecieCombo(&combo, nullptr, db_, cow, 0, 1), 1);
  EXPECT_EQ(combo.count(), 4);
  EXPECT_EQ(combo.itemText(1), "Cow");
  EXPECT_EQ(combo.itemData(1).toInt(), cow);
  EXPECT_EQ(combo.itemText(3), "Quail");
  // Returns -1 because the species asked for is not among the egg-laying ones. The combo is filled
  // all the same, with Duck and Quail.
  EXPECT_EQ(FillSpecieCombo(&combo, nullptr, db_, cow, kSpeciesEggs, 0), -1);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.itemText(0), "Duck");
  EXPECT_EQ(FillSpecieCellCombo(&combo, db_, cow, 1), 1);
  EXPECT_EQ(combo.currentText(), "Cow");
  // The cell variant gives its items no key, so a species chosen there is known by its text alone.
  EXPECT_FALSE(combo.itemData(1).isValid());
}

}  // namespace
