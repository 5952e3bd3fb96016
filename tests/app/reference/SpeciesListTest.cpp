// The species and breeds lists: texts, order, find, delete and the dialog around them.
#include "core/texts/TextUtil.h"
#include "SpeciesFixture.h"

#include "reference/BreedDlg.h"
#include "reference/SpecieDlg.h"
#include "reference/SpeciesLists.h"

#include "core/lists/ListColumnSets.h"
#include "support/Screenshot.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Opens the species and breeds lists as modal dialogs over a test database and checks their cell
// texts, order, find, edit, delete, select and usage. A test stores its rows first, then hands
// over a function that works on the open list; the call comes back once the list has closed, with
// the key it answers. Whatever a button press will open, be it an editor, a usage list or a
// message box, has to be planned in ui_ before that press. Edits and deletions are checked in the
// database as well, since a row holds only a key and texts.
class SpeciesListTest : public SpeciesTest {
 protected:
  // Runs the species (or breeds) list through RunModal and lets `drive` work on it.
  template <class Drive>
  RecordId RunSpecies(int selectMode, Drive drive) {
    // Planned before the list opens, because ShowSpeciesList does not return while the dialog is
    // up. `drive` runs inside that call, so it may capture the test's locals by reference. The
    // cast is unchecked: the first dialog to open must be the list itself.
    ui_.planDialog([&](QDialog& d) {
      auto& dialog = static_cast<ListManagerDlg&>(d);
      Settle();
      drive(dialog);
      Settle();
    });
    // With selectMode 0 the list has no visible OK button and the answer is 0; with 1 the button
    // reads "Select" and the answer is the key of the chosen row.
    return ShowSpeciesList(nullptr, db_, 0, selectMode);
  }
  template <class Drive>
  RecordId RunBreeds(RecordId species, Drive drive) {
    // Species 0 lists the breeds of every species and those without one; another key narrows the
    // list to that species.
    ui_.planDialog([&](QDialog& d) {
      auto& dialog = static_cast<ListManagerDlg&>(d);
      Settle();
      drive(dialog);
      Settle();
    });
    return ShowBreedsList(nullptr, db_, 0, species, 0);
  }
  static QStringList Column(ListManagerDlg& dialog, int column) {
    QStringList texts;
    for (int row = 0; row < dialog.list()->records()->count(); ++row)
      texts << dialog.list()->records()->cellText(row, column);
    return texts;
  }
  // Both ends are included: from 4 to 5 gives two cells.
  static QStringList Row(ListManagerDlg& dialog, int row, int from, int to) {
    QStringList texts;
    for (int column = from; column <= to; ++column) texts << dialog.list()->records()->cellText(row, column);
    return texts;
  }
  // Answers the first match, or -1 for a name that is not listed. SelectNamed passes that -1 on,
  // which leaves no row selected, so a misspelt name shows up as a failure further down.
  static int RowNamed(ListManagerDlg& dialog, const QString& name) { return Column(dialog, 0).indexOf(name); }
  static void SelectNamed(ListManagerDlg& dialog, const QString& name) {
    SelectListRow(dialog.list(), RowNamed(dialog, name));
  }
};

TEST_F(SpeciesListTest, SpeciesRowsShowTheirValuesAndParents) {
  const RecordId horse = AddSpecies(u"Horse", [](SpecieRecord& s) {
    // One number packs three counts of three digits each: 320340360 is shown as 320, 340 and 360
    // in columns 6 to 8.
    s.GESTATION = 320340360;
    s.OPTIONS = kSpeciesMilking;
    CopyToField(s.BRDREM1L, u"Foal watch");
    s.BRDREM1D = static_cast<int16_t>(kReminderNotApplicable);
  });
  const RecordId donkey = AddSpecies(u"Donkey");
  AddSpecies(u"Mule", [&](SpecieRecord& s) {
    s.AFID_DAM = horse;
    s.AFID_SIRE = donkey;
    s.OPTIONS = kSpeciesEggs;
  });
  RunSpecies(0, [&](ListManagerDlg& d) {
    // Horse was stored first, so this order comes from the names. The row numbers below rely on
    // it: 0 is Donkey, 1 Horse, 2 Mule.
    EXPECT_EQ(Column(d, 0), (QStringList{"Donkey", "Horse", "Mule"}));
    EXPECT_EQ(Row(d, 2, 4, 5), (QStringList{"Horse", "Donkey"}));
    EXPECT_EQ(Row(d, 1, 6, 13), (QStringList{"320", "340", "360", "0", "0", "0", "Foal watch", "n/a"}));
    // Donkey has no reminders set: an unset label is empty, while an unset day count reads "0" and
    // not "n/a".
    EXPECT_EQ(Row(d, 0, 13, 15), (QStringList{"0", "", "0"}));
    EXPECT_EQ(Row(d, 1, 22, 23), (QStringList{"Yes", "No"}));
    EXPECT_EQ(Row(d, 2, 22, 23), (QStringList{"No", "Yes"}));
    EXPECT_FALSE(Control(d, ListManagerDlg::kOkButton)->isVisible());
    d.resize(900, 360);
    SaveScreenshot(d, "species-list");
  });
  char16_t all[64];
  SpeciesListGetText(nullptr, nullptr, 0, all, 64);
  EXPECT_EQ(QString::fromUtf16(all), "<< All >>");
}

TEST_F(SpeciesListTest, NumbersSortAsTextAndASecondClickReverses) {
  // The first three-digit part is the value divided by 1000000, so these show as 9, 10 and 100 in
  // column 6, enough to tell text order from number order.
  for (auto [name, gestation] : {std::pair{u"A", 9000000}, std::pair{u"B", 10000000}, std::pair{u"C", 100000000}})
    AddSpecies(name, [&](SpecieRecord& s) { s.GESTATION = gestation; });
  RunSpecies(0, [&](ListManagerDlg& d) {
    QHeaderView* header = d.list()->header();
    // Raises the header's signal directly, so the test needs no mouse position for the column.
    header->sectionClicked(6);
    EXPECT_EQ(Column(d, 0), (QStringList{"B", "C", "A"}));  // "10" < "100" < "9"
    header->sectionClicked(6);
    EXPECT_EQ(Column(d, 0), (QStringList{"A", "C", "B"}));
  });
}

// A row keeps the key and texts only: Edit opens the species or breed as stored now,
// changed behind the open list, and the row shows what was saved.
TEST_F(SpeciesListTest, EditOpensTheSpeciesOrBreedAsStoredNow) {
  const RecordId goat = AddSpecies(u"Goat");
  const RecordId saanen = AddBreed(goat, u"Saanen");
  for (const bool breeds : {false, true}) {
    QString opened;
    const auto drive = [&](ListManagerDlg& dialog) {
      SelectNamed(dialog, breeds ? QStringLiteral("Saanen") : QStringLiteral("Goat"));
      // Runs while the list is open and the row already selected, so the row still has the old
      // name. The temporary string behind c_str() lives until the end of this statement, which
      // covers the Exec call.
      Exec(breeds ? ("UPDATE dbBreeds SET NAME = 'Saanen white' WHERE AFID_BRE = " + std::to_string(saanen)).c_str()
                  : ("UPDATE dbSpecies SET NAME = 'Goats' WHERE AFID_SPE = " + std::to_string(goat)).c_str());
      // Planned from within the list's own function, as the editor opens on top of the list.
      // `opened` is read after both dialogs have closed.
      ui_.planDialog([&](QDialog& editor) {
        auto* name = Control<QLineEdit>(editor, breeds ? int(BreedDlg::kName) : int(SpecieDlg::kName));
        opened = name->text();
        name->setText(breeds ? QStringLiteral("British Saanen") : QStringLiteral("Dairy goats"));
        Press(editor, breeds ? int(BreedDlg::kOk) : int(SpecieDlg::kOk));
      });
      Press(dialog, ListManagerDlg::kEditButton);
      EXPECT_GE(RowNamed(dialog, breeds ? QStringLiteral("British Saanen") : QStringLiteral("Dairy goats")), 0);
    };
    if (breeds) RunBreeds(0, drive);
    else RunSpecies(0, drive);
    EXPECT_EQ(opened, breeds ? QStringLiteral("Saanen white") : QStringLiteral("Goats"));
  }
}

TEST_F(SpeciesListTest, FindLooksInNameAndDescriptionIgnoringCase) {
  // The records are never stored: the find functions look at a listed row, which can be built
  // straight from a record in memory.
  auto specie = std::make_unique<SpecieRecord>();
  CopyToField(specie->NAME, u"Goat");
  CopyToField(specie->DESCRIPTION, u"Nubian and Saanen");
  const ListedRow row = ListedSpecie(db_, *specie);
  EXPECT_EQ(SpeciesListFind(u"SAANEN", &row), 1);
  EXPECT_EQ(SpeciesListFind(u"goat", &row), 1);
  EXPECT_EQ(SpeciesListFind(u"Sheep", &row), 0);
  auto record = std::make_unique<BreedRecord>();
  // A letter by letter comparison would miss the first search below: "GROSSE" has six letters and
  // "Große" five.
  CopyToField(record->DESCRIPTION, u"Große Rasse");
  const ListedRow breed = ListedBreed(db_, *record);
  EXPECT_EQ(BreedListFind(u"GROSSE", &breed), 1);  // as the language writes ß in capitals
  EXPECT_EQ(BreedListFind(u"GROßE", &breed), 1);
}

TEST_F(SpeciesListTest, ASpeciesNamedAsParentCannotBeDeleted) {
  const RecordId horse = AddSpecies(u"Horse");
  AddSpecies(u"Mule", [&](SpecieRecord& s) { s.AFID_DAM = horse; });
  const RecordId self = AddSpecies(u"Self");
  // A species can name itself only once its key exists, so the parent is set after the insert.
  Exec(("UPDATE dbSpecies SET AFID_SIRE = " + std::to_string(self) + " WHERE AFID_SPE = " + std::to_string(self)).c_str());
  const RecordId cow = AddSpecies(u"Cow");
  AddAnimal(u"Daisy", cow);
  RunSpecies(0, [&](ListManagerDlg& d) {
    // Three ways to be in use: Horse is the dam of Mule, Self is its own sire, Cow has an animal.
    // Boxes() gives only what was shown since its last call, so each round sees its own refusal.
    for (const char* name : {"Horse", "Self", "Cow"}) {
      SelectNamed(d, name);
      ui_.planAnswer(IDOK);
      Press(d, ListManagerDlg::kDeleteButton);
      EXPECT_EQ(Boxes(), std::vector<QString>{"Acrefield Manager: Cannot delete this item as it is referenced by this Acrefield."});
    }
    EXPECT_EQ(d.list()->records()->count(), 4);
  });
  EXPECT_EQ(Count("dbSpecies"), 4);
}

// A species goes with its breeds, so no breed is left without one.
TEST_F(SpeciesListTest, DeletingASpeciesDeletesItsBreedsAfterTheUsersYes) {
  const RecordId goat = AddSpecies(u"Goat");
  AddBreed(goat, u"Boer");
  AddBreed(goat, u"Nubian");
  const RecordId cow = AddSpecies(u"Cow");
  AddBreed(cow, u"Angus");
  const int changed = static_cast<int>(RunSpecies(0, [&](ListManagerDlg& d) {
    SelectNamed(d, "Goat");
    ui_.planAnswer(IDNO);
    Press(d, ListManagerDlg::kDeleteButton);
    EXPECT_EQ(d.list()->records()->count(), 2);
    // No new selection is made here: after the No, Goat must still be the selected row.
    ui_.planAnswer(IDYES);
    Press(d, ListManagerDlg::kDeleteButton);
    EXPECT_EQ(Column(d, 0), QStringList{"Cow"});
  }));
  EXPECT_EQ(changed, 0);  // management mode answers no key
  EXPECT_EQ(QueryOne("SELECT COUNT(*) FROM dbSpecies"), "1");
  EXPECT_EQ(QueryOne("SELECT NAME FROM dbBreeds"), "Angus");
}

TEST_F(SpeciesListTest, SelectModeNeedsASelectedRow) {
  const RecordId goat = AddSpecies(u"Goat");
  AddSpecies(u"Cow");
  const RecordId chosen = RunSpecies(1, [&](ListManagerDlg& d) {
    EXPECT_EQ(Control<QPushButton>(d, ListManagerDlg::kOkButton)->text(), "Select");
    // Row -1 clears the selection. The first press then gets a message and leaves the list open;
    // the second, with Goat selected, closes it. Goat is row 1, after Cow, so the key answered is
    // not just that of the first row.
    SelectListRow(d.list(), -1);
    ui_.planAnswer(IDOK);
    Press(d, ListManagerDlg::kOkButton);
    Settle();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(Boxes(), std::vector<QString>{"Acrefield Manager: Please select an item from the list"});
    SelectNamed(d, "Goat");
    Press(d, ListManagerDlg::kOkButton);
  });
  EXPECT_EQ(chosen, goat);
}

TEST_F(SpeciesListTest, AddAndEditGoThroughTheEditorAndShowInTheList) {
  const RecordId cow = AddSpecies(u"Cow");
  RunSpecies(0, [&](ListManagerDlg& d) {
    ui_.planDialog([](QDialog& editor) {
      Type(editor, SpecieDlg::kName, "Yak");
      Press(editor, SpecieDlg::kOk);
    });
    Press(d, ListManagerDlg::kNewButton);
    EXPECT_EQ(Column(d, 0), (QStringList{"Cow", "Yak"}));
    EXPECT_TRUE(d.dialogLayout()->changed);
    SelectNamed(d, "Cow");
    ui_.planDialog([](QDialog& editor) {
      Type(editor, SpecieDlg::kName, "Cattle");
      Press(editor, SpecieDlg::kOk);
    });
    Press(d, ListManagerDlg::kEditButton);
    // Looks at the selected row and not at a fixed number, so it also shows that the edited row
    // stays selected.
    EXPECT_EQ(d.list()->records()->cellText(GetSelectedListItem(d.list()), 0), "Cattle");
  });
  EXPECT_EQ(QString::fromUtf16(Specie(cow)->NAME), "Cattle");
}

TEST_F(SpeciesListTest, BreedRowsMarkWhatTheyTakeFromTheirSpecies) {
  const RecordId cow = AddSpecies(u"Cow", [](SpecieRecord& s) {
    s.GESTATION = 280283290;
    CopyToField(s.BRDREM1L, u"Dry off");
    s.BRDREM1D = 60;
    CopyToField(s.BRDREM2L, u"Vaccinate");
    s.BRDREM2D = 30;
  });
  AddBreed(cow, u"Angus");
  AddBreed(cow, u"Jersey", [](BreedRecord& b) {
    b.GESTATION = 279282289;
    b.BRDREM2D = static_cast<int16_t>(kReminderNotApplicable);
  });
  AddBreed(0, u"Stray");
  RunBreeds(0, [&](ListManagerDlg& d) {
    EXPECT_EQ(Column(d, 0), (QStringList{"Angus", "Jersey", "Stray"}));
    // Angus sets nothing itself. "-" marks a value its species supplies: the three gestation parts
    // in columns 3 to 5 and the two reminders in 9 and 10. Where Cow has nothing either, the cell
    // is empty.
    EXPECT_EQ(Row(d, 0, 2, 13), (QStringList{"Cow", "-", "-", "-", "", "", "", "-", "-", "", "", ""}));
    EXPECT_EQ(Row(d, 1, 3, 5), (QStringList{"279", "282", "289"}));
    // Jersey takes the first reminder from Cow, turns the second off with its own "n/a", and has
    // no third, as Cow has none.
    EXPECT_EQ(Row(d, 1, 9, 11), (QStringList{"-", "n/a", ""}));
    EXPECT_EQ(Row(d, 2, 2, 3), (QStringList{"", ""}));
    d.resize(900, 300);
    SaveScreenshot(d, "breeds-list");
  });
  RunBreeds(cow, [&](ListManagerDlg& d) { EXPECT_EQ(Column(d, 0), (QStringList{"Angus", "Jersey"})); });
}

TEST_F(SpeciesListTest, ABreedInUseIsNotDeleted) {
  const RecordId cow = AddSpecies(u"Cow");
  const RecordId angus = AddBreed(cow, u"Angus");
  AddBreed(cow, u"Jersey");
  AddAnimal(u"Bess", cow, angus);
  RunBreeds(cow, [&](ListManagerDlg& d) {
    SelectNamed(d, "Angus");
    // Angus belongs to Bess, so its box only informs and is answered with OK; Jersey is unused, so
    // its box is a question and needs a Yes.
    ui_.planAnswer(IDOK);
    Press(d, ListManagerDlg::kDeleteButton);
    SelectNamed(d, "Jersey");
    ui_.planAnswer(IDYES);
    Press(d, ListManagerDlg::kDeleteButton);
    EXPECT_EQ(Column(d, 0), QStringList{"Angus"});
  });
  EXPECT_EQ(QueryOne("SELECT NAME FROM dbBreeds"), "Angus");
}

TEST_F(SpeciesListTest, UsageListsTheAnimalsAndChildSpecies) {
  const RecordId horse = AddSpecies(u"Horse");
  AddSpecies(u"Mule", [&](SpecieRecord& s) { s.AFID_DAM = horse; });
  AddAnimal(u"Star", horse);
  RunSpecies(0, [&](ListManagerDlg& d) {
    SelectNamed(d, "Horse");
    ui_.planDialog([&](QDialog& u) {
      auto& usage = static_cast<ListManagerDlg&>(u);
      Settle();
      EXPECT_EQ(usage.windowTitle(), "Acrefield Manager - Usage: Horse");
      // Both columns are read in the same row order, so they pair up: the child species Mule is
      // listed first with "n/a" in column 0, then the animal Star by its name.
      EXPECT_EQ(Column(usage, 2), (QStringList{"Specie Record", "Animal Record"}));
      EXPECT_EQ(Column(usage, 0), (QStringList{"n/a", "Star"}));
      usage.resize(700, 300);
      SaveScreenshot(usage, "species-usage");
    });
    Press(d, ListManagerDlg::kUsageButton);
  });
}

}  // namespace
