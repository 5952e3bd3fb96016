// The species and breeds lists: texts, order, find, delete and the dialog around them.
#include "core/texts/TextUtil.h"
#include "SpeciesFixture.h"

#include "reference/SpecieDlg.h"
#include "reference/SpeciesLists.h"

#include "core/lists/ListColumnSets.h"
#include "support/Screenshot.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"

#include <QHeaderView>

namespace {

class SpeciesListTest : public SpeciesTest {
 protected:
  // Runs the species (or breeds) list through RunModal and lets `drive` work on it.
  template <class Drive>
  RecordId RunSpecies(int selectMode, Drive drive) {
    ui_.planDialog([&](QDialog& d) {
      auto& dialog = static_cast<ListManagerDlg&>(d);
      Settle();
      drive(dialog);
      Settle();
    });
    return ShowSpeciesList(nullptr, db_, 0, selectMode);
  }
  template <class Drive>
  RecordId RunBreeds(RecordId species, Drive drive) {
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
  static QStringList Row(ListManagerDlg& dialog, int row, int from, int to) {
    QStringList texts;
    for (int column = from; column <= to; ++column) texts << dialog.list()->records()->cellText(row, column);
    return texts;
  }
  static int RowNamed(ListManagerDlg& dialog, const QString& name) { return Column(dialog, 0).indexOf(name); }
  static void SelectNamed(ListManagerDlg& dialog, const QString& name) {
    SelectListRow(dialog.list(), RowNamed(dialog, name));
  }
};

TEST_F(SpeciesListTest, SpeciesRowsShowTheirValuesAndParents) {
  const RecordId horse = AddSpecies(u"Horse", [](SpecieRecord& s) {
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
    EXPECT_EQ(Column(d, 0), (QStringList{"Donkey", "Horse", "Mule"}));
    EXPECT_EQ(Row(d, 2, 4, 5), (QStringList{"Horse", "Donkey"}));
    EXPECT_EQ(Row(d, 1, 6, 13), (QStringList{"320", "340", "360", "0", "0", "0", "Foal watch", "n/a"}));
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
  for (auto [name, gestation] : {std::pair{u"A", 9000000}, std::pair{u"B", 10000000}, std::pair{u"C", 100000000}})
    AddSpecies(name, [&](SpecieRecord& s) { s.GESTATION = gestation; });
  RunSpecies(0, [&](ListManagerDlg& d) {
    QHeaderView* header = d.list()->header();
    header->sectionClicked(6);
    EXPECT_EQ(Column(d, 0), (QStringList{"B", "C", "A"}));  // "10" < "100" < "9"
    header->sectionClicked(6);
    EXPECT_EQ(Column(d, 0), (QStringList{"A", "C", "B"}));
  });
}

TEST_F(SpeciesListTest, FindLooksInNameAndDescriptionIgnoringCase) {
  auto row = std::make_unique<SpeciesListRow>();
  CopyToField(row->specie.NAME, u"Goat");
  CopyToField(row->specie.DESCRIPTION, u"Nubian and Saanen");
  EXPECT_EQ(SpeciesListFind(u"SAANEN", row.get()), 1);
  EXPECT_EQ(SpeciesListFind(u"goat", row.get()), 1);
  EXPECT_EQ(SpeciesListFind(u"Sheep", row.get()), 0);
  auto breed = std::make_unique<BreedListRow>();
  CopyToField(breed->breed.DESCRIPTION, u"Große Rasse");
  EXPECT_EQ(BreedListFind(u"GROSSE", breed.get()), 1);  // as the language writes ß in capitals
  EXPECT_EQ(BreedListFind(u"GROßE", breed.get()), 1);
}

TEST_F(SpeciesListTest, ASpeciesNamedAsParentCannotBeDeleted) {
  const RecordId horse = AddSpecies(u"Horse");
  AddSpecies(u"Mule", [&](SpecieRecord& s) { s.AFID_DAM = horse; });
  const RecordId self = AddSpecies(u"Self");
  Exec(("UPDATE dbSpecies SET AFID_SIRE = " + std::to_string(self) + " WHERE AFID_SPE = " + std::to_string(self)).c_str());
  const RecordId cow = AddSpecies(u"Cow");
  AddAnimal(u"Daisy", cow);
  RunSpecies(0, [&](ListManagerDlg& d) {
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
    EXPECT_EQ(Row(d, 0, 2, 13), (QStringList{"Cow", "-", "-", "-", "", "", "", "-", "-", "", "", ""}));
    EXPECT_EQ(Row(d, 1, 3, 5), (QStringList{"279", "282", "289"}));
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
      EXPECT_EQ(Column(usage, 2), (QStringList{"Specie Record", "Animal Record"}));
      EXPECT_EQ(Column(usage, 0), (QStringList{"n/a", "Star"}));
      usage.resize(700, 300);
      SaveScreenshot(usage, "species-usage");
    });
    Press(d, ListManagerDlg::kUsageButton);
  });
}

}  // namespace
