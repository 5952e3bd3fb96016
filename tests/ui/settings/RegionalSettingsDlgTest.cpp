// The regional settings dialog over the locales the programs know.
#include "core/settings/LocaleTable.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/settings/RegionalSettingsDlg.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Copies the ids in display order, so an index into the result is also the row number that
// cellText and SelectListRow take. The copy does not follow the list: read it again after anything
// that refills the rows.
std::vector<uint32_t> Rows(RecordListView* list) {
  std::vector<uint32_t> rows;
  for (int row = 0; row < list->records()->count(); ++row) rows.push_back(*list->records()->recordAt<uint32_t>(row));
  return rows;
}

TEST(RegionalSettingsDlg, OffersEnglishTheCurrentChoiceAndDefault) {
  UiScript ui;
  // The dialog gets this variable itself and OK writes the chosen id back into it, so it has to
  // outlive the dialog.
  uint32_t locale = 1031;  // German (Germany)
  RegionalSettingsDlg dialog(locale);
  dialog.show();
  auto* list = dialog.dialogLayout()->control<RecordListView>(RegionalSettingsDlg::kList);
  const std::vector<uint32_t> rows = Rows(list);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0u), 1) << "the Default row";
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 1031u), 1);
  // The low ten bits of a locale id are its primary language, and 9 is English: 3081 is 0xC09,
  // which leaves 9, while 1031 is 0x407, which leaves 7, German.
  for (uint32_t lcid : rows) EXPECT_TRUE(lcid == 0 || lcid == 1031 || PrimaryLanguageOf(lcid) == 9) << lcid;
  // The count is tied to the locale table, so adding an English locale there changes it.
  EXPECT_EQ(rows.size(), 10u) << "eight English locales, German and Default";
  EXPECT_EQ(*SelectedRecord<uint32_t>(list), 1031u);
  EXPECT_TRUE(dialog.dialogLayout()->control(RegionalSettingsDlg::kOk)->isEnabled());
  const int germanRow = int(std::find(rows.begin(), rows.end(), 1031u) - rows.begin());
  EXPECT_EQ(list->records()->cellText(germanRow, 0), "German");
  EXPECT_EQ(list->records()->cellText(germanRow, 1), "Germany");
  // Language first, then country: English (Australia) before English (Canada).
  const auto australia = std::find(rows.begin(), rows.end(), 3081u);
  const auto canada = std::find(rows.begin(), rows.end(), 4105u);
  EXPECT_LT(australia, canada);

  dialog.dialogLayout()->control<QCheckBox>(RegionalSettingsDlg::kShowAll)->setChecked(true);
  // The extra one is the Default row, id 0, which is not among the known locales.
  EXPECT_EQ(Rows(list).size(), KnownLocales().size() + 1);
  EXPECT_EQ(*SelectedRecord<uint32_t>(list), 1031u) << "the choice stays selected";

  // Showing all locales changed the rows, so positions found in the earlier copy no longer apply.
  const std::vector<uint32_t> all = Rows(list);
  SelectListRow(list, int(std::find(all.begin(), all.end(), 0u) - all.begin()));
  dialog.dialogLayout()->control<QPushButton>(RegionalSettingsDlg::kOk)->click();
  EXPECT_EQ(dialog.result(), 1);
  EXPECT_EQ(locale, 0u);
}

TEST(RegionalSettingsDlg, WithNoChoiceSelectsDefaultAndRefusesOkWithoutARow) {
  UiScript ui;
  uint32_t locale = 0;
  RegionalSettingsDlg dialog(locale);
  dialog.show();
  auto* list = dialog.dialogLayout()->control<RecordListView>(RegionalSettingsDlg::kList);
  // This has to stop the test on null, because the next check dereferences the pointer.
  ASSERT_NE(SelectedRecord<uint32_t>(list), nullptr);
  EXPECT_EQ(*SelectedRecord<uint32_t>(list), 0u);
  EXPECT_EQ(list->records()->cellText(GetSelectedListItem(list), 0), "Default");

  // Row -1 clears the selection, which must also disable OK.
  SelectListRow(list, -1);
  EXPECT_FALSE(dialog.dialogLayout()->control(RegionalSettingsDlg::kOk)->isEnabled());
  // The answer is planned before accept() because the message box opens inside that call. accept()
  // is called directly since a click on the disabled button would do nothing.
  ui.planAnswer(IDOK);
  dialog.accept();
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Please select an item from the list");
  EXPECT_TRUE(dialog.isVisible());
  dialog.dialogLayout()->control<QPushButton>(RegionalSettingsDlg::kCancel)->click();
  // Cancel ends with 2 here, not with QDialog's own Rejected, which is 0.
  EXPECT_EQ(dialog.result(), 2);
}

}  // namespace
