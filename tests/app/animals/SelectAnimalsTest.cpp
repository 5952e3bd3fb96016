// Select Animals: browsing by category, the born-event and one-animal refusals, and OK.
#include "AnimalEditingFixture.h"

#include "animals/AnimalListRows.h"
#include "animals/SelectAnimalsDlg.h"

#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "support/UiScript.h"

#include <QCheckBox>

namespace {

// Builds a small herd and flock in the test database and drives the animal selector over it. The
// tests open a dialog on parameters that point at target_, tick rows through the list model, and
// then read back which names are offered, ticked or copied. target_ stands for the caller's list,
// so it must be prepared as a list view and told to hold animal rows before a dialog can add to
// it. Message boxes are answered by a script that has to be loaded before the action that raises
// them.
class SelectAnimalsTest : public AnimalEditingTest {
 protected:
  void SetUp() override {
    AnimalEditingTest::SetUp();
    herd_ = AddCategory(u"Herd");
    flock_ = AddCategory(u"Flock");
    for (const char16_t* name : {u"Ann", u"Bea"}) LinkCategory(AddAnimal(name), herd_);
    // The breeding result is what sets Calf apart: with it, the born-event dialog refuses her
    // while Ann, Bea and Ewe pass.
    LinkCategory(AddAnimal({.name = u"Calf", .breedingResult = 7}), herd_);
    LinkCategory(AddAnimal(u"Ewe"), flock_);
    AddAnimal(u"Stray");  // in no category: never offered
    PrepareListView(&target_, 1040, 0);
    UseAnimalListRows(&target_, 1);
  }
  static QStringList Names(RecordListView* list, bool tickedOnly = false) {
    QStringList names;
    for (int row = 0; row < list->records()->count(); ++row)
      if (!tickedOnly || list->records()->isChecked(row))
        names << list->records()->recordAt<AnimalListRow>(row)->animal.NAME;
    return names;
  }
  // Goes through the model's check-state role, so the dialog's refusal rules apply to the tick. A
  // name that is not listed ticks nothing and reports nothing.
  static void Tick(SelectAnimalsDlg& dialog, const QString& name) {
    RecordListModel* rows = dialog.list()->records();
    for (int row = 0; row < rows->count(); ++row)
      if (rows->recordAt<AnimalListRow>(row)->animal.NAME == name)
        rows->setData(rows->index(row, 0), Qt::Checked, Qt::CheckStateRole);
  }
  static void ChooseCategory(SelectAnimalsDlg& dialog, const QString& name) {
    RecordListView* categories = dialog.categories();
    for (int row = 0; row < categories->records()->count(); ++row)
      if (categories->records()->cellText(row, 0) == name) SelectListRow(categories, row);
  }

  RecordId herd_ = 0, flock_ = 0;
  RecordListView target_;
};

TEST_F(SelectAnimalsTest, BrowsingByCategoryDropsTheTicksAndOkAddsOnlyNewAnimals) {
  SelectAnimalsParams params{nullptr, &target_, 0, 0};
  SelectAnimalsDlg dialog(params, db_);
  dialog.show();
  ExpectDialogWindowButtons(dialog);
  EXPECT_EQ(Names(dialog.list()), (QStringList{"Ann", "Bea", "Calf", "Ewe"}));
  EXPECT_EQ(dialog.categories()->records()->cellText(0, 0), "<< All >>");
  Tick(dialog, "Ewe");
  ChooseCategory(dialog, "Herd");
  EXPECT_EQ(Names(dialog.list()), (QStringList{"Ann", "Bea", "Calf"}));
  // Ewe was ticked before the switch to Herd, so an empty result shows that the tick was dropped
  // with the old rows.
  EXPECT_EQ(Names(dialog.list(), true), QStringList{});
  Control<QCheckBox>(dialog, SelectAnimalsDlg::kSelectAll)->click();
  EXPECT_EQ(Names(dialog.list(), true), (QStringList{"Ann", "Bea", "Calf"}));
  SaveScreenshot(dialog, "select-animals");
  // Ann enters the target after she was ticked, so OK meets a duplicate: one row present plus
  // three ticked must give three, not four.
  InsertListItem(&target_, 0, *dialog.list()->records()->recordAt<AnimalListRow>(0));  // Ann is there already
  Press(dialog, SelectAnimalsDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(Names(&target_), (QStringList{"Ann", "Bea", "Calf"}));
}

TEST_F(SelectAnimalsTest, ABornEventRefusesOffspringAndOneAnimalRefusesASecondTick) {
  SelectAnimalsParams born{nullptr, &target_, 1, 0};
  SelectAnimalsDlg bornDialog(born, db_);
  bornDialog.show();
  UiScript ui;
  ui.planAnswer(IDOK);
  Control<QCheckBox>(bornDialog, SelectAnimalsDlg::kSelectAll)->click();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text,
            "This animal is referenced as Offspring in a breeding record and cannot be added to this 'Born' event.");
  // Calf's refusal does not stop the run: Ewe comes after her in the list and is still ticked, and
  // one box is shown in all.
  EXPECT_EQ(Names(bornDialog.list(), true), (QStringList{"Ann", "Bea", "Ewe"}));

  SelectAnimalsParams one{nullptr, &target_, 0, 1};
  SelectAnimalsDlg oneDialog(one, db_);
  oneDialog.show();
  EXPECT_FALSE(Control(oneDialog, SelectAnimalsDlg::kSelectAll)->isEnabled());
  Tick(oneDialog, "Ann");
  ui.planAnswer(IDOK);
  Tick(oneDialog, "Bea");
  // The script is shared by both dialogs and keeps its boxes, so the count goes on from the born
  // event and the new box is at index 1.
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].text, "This item is a non-shared type so only one animal is allowed in the list");
  EXPECT_EQ(Names(oneDialog.list(), true), QStringList{"Ann"});
}

}  // namespace
