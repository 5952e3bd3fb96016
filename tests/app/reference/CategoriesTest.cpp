// Categories: the save rules of the name-and-description dialog, the list with its
// "<< All >>" row, delete with its reference check, the combo and an animal's ticks.
#include "ReferenceFixture.h"

#include "reference/Categories.h"

#include "support/DialogDriving.h"
#include "ui/reference/NameDescDlg.h"
#include "ui/combos/CategoryList.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class CategoriesTest : public ReferenceTest {
 protected:
  // Runs the save function as dialog 1350 does on OK, for category `key` (0: new).
  int Save(RecordId key, const char16_t* name, const char16_t* description = u"") {
    // Starts from empty parameters so that nothing from an earlier save carries over. After a new
    // category is saved, recordId holds its key, which is how the tests learn it.
    params_ = NameDescParams{};
    params_.db = db_;
    params_.recordId = key;
    return CategoryEditSave(&host_, &params_, name, description);
  }
  // Prepares the list view before loading it. `withSpecialRow` asks for the "<< All >>" row, and
  // `selected` is the key of the category to select, with 0 for none.
  int Fill(int withSpecialRow, RecordId selected = 0) {
    PrepareListView(host_.list(), 1015, 0);
    return CategoryListFill(&host_, db_, host_.list(), withSpecialRow, CategoryListCompare, 1, selected, 0);
  }
  void Sort(int column, int direction) {
    // The column and direction must be set on the host first: the comparison is given only two
    // records and the host, so it has to take the order from there.
    host_.sortOn(column, direction);
    host_.list()->records()->sortRows(
        [this](const void* a, const void* b) { return CategoryListCompare(a, b, &host_); });
  }
  // A member rather than a local in Save, so that a test can read the key after the call.
  NameDescParams params_;
};

TEST_F(CategoriesTest, NamesAreCheckedBeforeAnythingIsWritten) {
  AddCategory(u"Müller");
  // The two brace cases show that the offending character reported is the one that comes first in
  // the name: "x{y}" complains about '{' and "x}y{" about '}'.
  struct Case {
    const char16_t* name;
    const char* message;
  } const cases[] = {
      {u"", "Please enter a value"},
      {u"MÜLLER", "This value already exists in the database"},
      {u"müller", "This value already exists in the database"},
      {u"Calves\\2024", "You cannot have a '\\' in the value"},
      {u"a:b", "You cannot have a ':' in the value"},
      {u"a*b", "You cannot have a '*' in the value"},
      {u"a?b", "You cannot have a '?' in the value"},
      {u"a\"b", "You cannot have a '\"' in the value"},
      {u"a<b", "You cannot have a '<' in the value"},
      {u"a>b", "You cannot have a '>' in the value"},
      {u"a|b", "You cannot have a '|' in the value"},
      {u"Ewes~old", "You cannot have a '~' in the value"},
      {u"x{y}", "You cannot have a '{' in the value"},
      {u"x}y{", "You cannot have a '}' in the value"},
  };
  for (const Case& c : cases) {
    // ui.boxes() keeps growing over the test, so each case is measured against the count before
    // it.
    const size_t shown = ui.boxes().size();
    PlanOk();
    EXPECT_EQ(Save(0, c.name), 0) << c.message;
    ASSERT_EQ(ui.boxes().size(), shown + 1);
    EXPECT_EQ(ui.boxes().back().text, QString::fromUtf8(c.message));
    EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Acrefield Manager"));
  }
  // Only the category added at the start remains, so none of the refused names reached the table.
  EXPECT_EQ(Stored("select NAME from dbCategories"), QStringList{"Müller"});
}

TEST_F(CategoriesTest, SavesNewRenamedAndCaseOnlyRenamedCategoriesAndSkipsUnchanged) {
  EXPECT_EQ(Save(0, u"Heifers", u"first calf due"), 1);
  const RecordId heifers = params_.recordId;
  ASSERT_NE(heifers, 0);
  EXPECT_EQ(Stored("select NAME, DESCRIPTION, MODIFIED from dbCategories"),
            QStringList{"Heifers|first calf due|536870912"});

  // The name equals the stored one apart from case, so the duplicate check must leave out the
  // record being saved.
  EXPECT_EQ(Save(heifers, u"HEIFERS", u"first calf due"), 1);  // only the capitals differ
  // The low two bits of MODIFIED record what was changed: 1 for the name, 2 for the description.
  // They are clear in the new record and accumulate over saves, so a rename followed by a new
  // description gives 1 + 2 = 3.
  EXPECT_EQ(Stored("select NAME, MODIFIED & 3 from dbCategories"), QStringList{"HEIFERS|1"});

  EXPECT_EQ(Save(heifers, u"Yearlings", u"first calf due"), 1);  // a new name
  EXPECT_EQ(Save(heifers, u"Yearlings", u"bred in May"), 1);
  EXPECT_EQ(Stored("select NAME, DESCRIPTION, MODIFIED & 3 from dbCategories"),
            QStringList{"Yearlings|bred in May|3"});

  // Plants an old timestamp directly in the database, so that a write by the next save would show
  // as a newer one.
  SqliteExec(farmPath(), "update dbCategories set TIMESTAMP = '20000101000000'");
  EXPECT_EQ(Save(heifers, u"Yearlings", u"bred in May"), 1);  // nothing differs: nothing written
  EXPECT_EQ(Stored("select TIMESTAMP from dbCategories"), QStringList{"20000101000000"});
  // No category has this key. The save returns 0 without a message, as the check for an empty box
  // list below confirms.
  EXPECT_EQ(Save(987, u"Ghost"), 0) << "a category gone meanwhile";
  EXPECT_TRUE(ui.boxes().empty());
}

TEST_F(CategoriesTest, AFailedWriteShowsTheDatabaseErrorOnce) {
  EXPECT_EQ(Save(0, u"Heifers"), 1);
  const RecordId heifers = params_.recordId;
  // The trigger is created after the first save and fires on updates only, so the category exists
  // and just its renaming fails.
  SqliteExec(farmPath(),
             "create trigger refuse before update on dbCategories begin select raise(abort, 'disk says no'); end");
  PlanOk();
  EXPECT_EQ(Save(heifers, u"Yearlings"), 0);
  ASSERT_EQ(BoxTexts().size(), 1);
  // The box must carry both the program's own prefix and the text raised by the trigger, so the
  // cause reaches the user.
  EXPECT_TRUE(BoxTexts()[0].startsWith(QStringLiteral("Database error"))) << BoxTexts()[0].toStdString();
  EXPECT_TRUE(BoxTexts()[0].contains(QStringLiteral("disk says no"))) << BoxTexts()[0].toStdString();
  EXPECT_EQ(Stored("select NAME from dbCategories"), QStringList{"Heifers"});
}

TEST_F(CategoriesTest, TheAllRowStaysFirstWhicheverWayTheListIsSorted) {
  // An empty table still counts as a successful fill: the return value is 1, not the number of
  // rows.
  EXPECT_EQ(Fill(1), 1);
  EXPECT_EQ(host_.list()->records()->count(), 0) << "no categories: no all row either";

  AddCategory(u"bulls", u"b");
  const RecordId cows = AddCategory(u"Cows", u"c");
  AddCategory(u"alpacas", u"a");
  EXPECT_EQ(Fill(1), 1);
  // Sorting ignores case. By character code "Cows" would come before "alpacas", since capitals
  // precede small letters.
  EXPECT_EQ(host_.column(0), (QStringList{"<< All >>", "alpacas", "bulls", "Cows"}));
  EXPECT_EQ(host_.column(1), (QStringList{"", "a", "b", "c"}));
  EXPECT_EQ(GetSelectedListItem(host_.list()), 0) << "nothing else chosen: the all row";
  Sort(0, -1);
  EXPECT_EQ(host_.column(0).first(), QStringLiteral("<< All >>"));
  EXPECT_EQ(host_.column(0).last(), QStringLiteral("alpacas"));
  // The all row has an empty description, which would put it last in descending order; the
  // comparison has to keep it on top regardless of column and direction.
  Sort(1, -1);
  EXPECT_EQ(host_.column(1), (QStringList{"", "c", "b", "a"}));

  EXPECT_EQ(Fill(1, cows), 1);
  EXPECT_EQ(SelectedRecord<ListedRow>(host_.list())->key, cows);
  EXPECT_EQ(Fill(0), 1);
  // Without the all row just the three categories are left.
  EXPECT_EQ(host_.list()->records()->count(), 3);

  // Find looks into names and descriptions, ignoring case.
  const void* bulls = host_.list()->records()->rawRecordAt(host_.column(0).indexOf("bulls"));
  // Matches inside "bulls", so the search text need not stand at the start of the name.
  EXPECT_EQ(CategoryListFind(u"ULL", bulls), 1);
  EXPECT_EQ(CategoryListFind(u"B", bulls), 1);
  EXPECT_EQ(CategoryListFind(u"cow", bulls), 0);
}

TEST_F(CategoriesTest, TheAllRowCannotBeEditedOrDeleted) {
  AddCategory(u"Cows");
  Fill(1);
  SelectListRow(host_.list(), 0);
  // Two answers for two boxes: the edit of the all row and the later delete with no selection.
  // Deleting the all row shows none and would leave an answer over if only that were tried.
  PlanOk(2);
  EXPECT_EQ(CategoryListEdit(&host_, db_, host_.list()), 0);
  EXPECT_EQ(BoxTexts(), QStringList{"Please select an item from the list"});
  EXPECT_EQ(CategoryListDelete(&host_, db_, host_.list()), 0);
  EXPECT_EQ(ui.boxes().size(), 1u) << "no word for the all row";
  // Row -1 clears the selection. Unlike the all row, an empty selection does get a message on
  // delete.
  SelectListRow(host_.list(), -1);
  EXPECT_EQ(CategoryListDelete(&host_, db_, host_.list()), 0);
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Please select an item from the list"));
  EXPECT_EQ(host_.list()->records()->count(), 2);
}

TEST_F(CategoriesTest, ACategoryWithAnimalsIsNotDeleted) {
  const RecordId cows = AddCategory(u"Cows");
  AddCategory(u"Empty");
  // Only the link row is added, no animal: a link that names the category is enough to block the
  // delete.
  Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
    x.AFID_CAT = cows;
    x.AFID_ANI = 7;
  });
  Fill(0, cows);
  PlanOk();
  EXPECT_EQ(CategoryListDelete(&host_, db_, host_.list()), 0);
  // This is the sole box so far, so the reference check comes before the question whether to
  // delete.
  EXPECT_EQ(BoxTexts(), QStringList{"Cannot delete this item as it is referenced by this Acrefield."});
  EXPECT_FALSE(host_.layout()->changed);

  SelectListRow(host_.list(), host_.column(0).indexOf("Empty"));
  // Answering No returns 0, just as a refused delete does; only Yes removes the row and sets
  // `changed`.
  ui.planAnswer(IDNO);
  EXPECT_EQ(CategoryListDelete(&host_, db_, host_.list()), 0);
  ui.planAnswer(IDYES);
  EXPECT_EQ(CategoryListDelete(&host_, db_, host_.list()), 1);
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Are you sure you want to delete this item?"));
  EXPECT_TRUE(host_.layout()->changed);
  EXPECT_EQ(host_.column(0), QStringList{"Cows"});
  EXPECT_EQ(Stored("select NAME from dbCategories"), QStringList{"Cows"});
}

TEST_F(CategoriesTest, AddAndEditGoThroughTheDialogAndUpdateTheRow) {
  AddCategory(u"Cows");
  Fill(1);
  // The script has to be queued before CategoryListAdd, which does not return until its dialog has
  // closed.
  ui.planDialog([](QDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - New"));
    // The spaces around the name are there to be trimmed: the list shows "Calves".
    Control<QLineEdit>(dialog, NameDescDlg::kNameEdit)->setText(QStringLiteral(" Calves "));
    Press(dialog, NameDescDlg::kOkButton);
  });
  const RecordId calves = CategoryListAdd(&host_, db_, host_.list(), 1);
  ASSERT_NE(calves, 0);
  // The new row becomes the selected one, and the edits below rely on that.
  EXPECT_EQ(SelectedRecord<ListedRow>(host_.list())->key, calves);
  EXPECT_EQ(host_.list()->records()->cellText(GetSelectedListItem(host_.list()), 0), QStringLiteral("Calves"));
  EXPECT_TRUE(host_.layout()->changed);

  // The add has set the flag, so it is cleared to see what the edit does on its own.
  host_.layout()->changed = false;
  ui.planDialog([](QDialog& dialog) { Press(dialog, NameDescDlg::kOkButton); });  // nothing changed
  // Pressing OK without a change makes the edit report 0, although the save function itself
  // returns 1 for unchanged values.
  EXPECT_EQ(CategoryListEdit(&host_, db_, host_.list()), 0);
  EXPECT_FALSE(host_.layout()->changed);

  ui.planDialog([](QDialog& dialog) {
    Control<QLineEdit>(dialog, NameDescDlg::kDescriptionEdit)->setText(QStringLiteral("born this spring"));
    Press(dialog, NameDescDlg::kOkButton);
  });
  EXPECT_EQ(CategoryListEdit(&host_, db_, host_.list()), 1);
  EXPECT_EQ(host_.list()->records()->cellText(GetSelectedListItem(host_.list()), 1), QStringLiteral("born this spring"));
  EXPECT_EQ(Stored("select DESCRIPTION from dbCategories where NAME = 'Calves'"), QStringList{"born this spring"});
}

TEST_F(CategoriesTest, ComboAndAnimalTicks) {
  // The trailing spaces are deliberate: the combo shows the name trimmed, while the list keeps it
  // as stored, so the checks further down differ.
  const RecordId cows = AddCategory(u"Cows  ");
  const RecordId bulls = AddCategory(u"Bulls");
  AddCategory(u"Ewes");
  QComboBox combo;
  // Key 0 with both options on gives two rows ahead of the categories, an empty one and "<< All
  // >>", and the latter is selected.
  EXPECT_EQ(FillCategoryCombo(nullptr, &combo, db_, 0, 1, 1), 1);
  QStringList items;
  for (int i = 0; i < combo.count(); ++i) items << combo.itemText(i);
  EXPECT_EQ(items, (QStringList{"", "<< All >>", "Bulls", "Cows", "Ewes"}));
  EXPECT_EQ(combo.currentText(), QStringLiteral("<< All >>"));
  FillCategoryCombo(nullptr, &combo, db_, cows, 0, 0);
  EXPECT_EQ(combo.currentText(), QStringLiteral("Cows"));

  // Cows is linked before Bulls, against the alphabetical order of the list, so the first link
  // read and the first ticked row are different rows.
  for (RecordId category : {cows, bulls}) {
    Add<CategoryXrefRecord>(kTableCategoryXref, [&](CategoryXrefRecord& x) {
      x.AFID_CAT = category;
      x.AFID_ANI = 5;
    });
  }
  Fill(0);
  host_.list()->records()->setCheckable(true);
  // 99 is no row of this list, so a value left unset by the call would be noticed.
  int first = 99;
  EXPECT_EQ(CheckAnimalCategories(&host_, db_, host_.list(), 5, &first), 1);
  QStringList ticked;
  for (int row = 0; row < host_.list()->records()->count(); ++row)
    if (host_.list()->records()->isChecked(row)) ticked << host_.list()->records()->cellText(row, 0).trimmed();
  EXPECT_EQ(ticked, (QStringList{"Bulls", "Cows"}));
  // The list reads Bulls, Cows, Ewes, so `first` is 1 and not the topmost ticked row, 0.
  EXPECT_EQ(first, host_.column(0).indexOf("Cows  ")) << "the row of the first link read";
  // An animal without links is no failure: the call still returns 1 and sets `first` to -1.
  EXPECT_EQ(CheckAnimalCategories(&host_, db_, host_.list(), 6, &first), 1);
  EXPECT_EQ(first, -1);
}

}  // namespace
