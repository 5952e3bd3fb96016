// Windows that store a setting on OK, with a settings file that cannot be written: each
// says which file and why, stays open with the choice, and stores it at the next OK.
#include "core/files/FileNames.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "support/DialogDriving.h"
#include "support/ProcessLimits.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/PromptOptionsDlg.h"
#include "ui/settings/RegionalSettingsDlg.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>

namespace {

// A result of -1 stands for nothing stored, so no case below may use -1 as its chosen value.
int32_t Stored(const char16_t* name) {
  int32_t value = -1;
  ReadRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
  return value;
}

// The predicate gets the raw record and must cast it to the type that list holds: uint32_t for
// locales, int for prompts. With no match the result is -1, which selects no row.
int RowOf(RecordListView* list, const std::function<bool(const void*)>& wanted) {
  for (int row = 0; row < list->records()->count(); ++row)
    if (wanted(list->records()->rawRecordAt(row))) return row;
  return -1;
}

TEST(SettingsNotSaved, AWindowSaysWhichFileAndWhyAndStaysOpenWithTheChoice) {
  // Declared outside the table because the dialog keeps using it after open() has returned; a
  // local inside the lambda would be gone by then.
  uint32_t locale = 0;
  const struct {
    const char* what;
    const char16_t* value;
    int32_t chosen;
    // Runs inside the loop, not while the table is built, so each window opens with that case's
    // UiScript already in place.
    std::function<std::unique_ptr<QDialog>()> open;  // with the choice made
    int ok;
  } cases[] = {
      {"File > Language", u"Locale", 2057,
       [&locale] {
         auto dialog = std::make_unique<RegionalSettingsDlg>(locale);
         dialog->show();
         auto* list = dialog->dialogLayout()->control<RecordListView>(RegionalSettingsDlg::kList);
         SelectListRow(list, RowOf(list, [](const void* row) { return *static_cast<const uint32_t*>(row) == 2057; }));
         return std::unique_ptr<QDialog>(std::move(dialog));
       },
       RegionalSettingsDlg::kOk},
      {"Options > Prompts", u"PromptLVData", kPromptNo,
       [] {
         LoadPromptSettings();
         auto dialog = std::make_unique<PromptOptionsDlg>();
         dialog->show();
         auto* list = dialog->dialogLayout()->control<RecordListView>(PromptOptionsDlg::kList);
         SelectListRow(list, RowOf(list, [](const void* row) {
                         return *static_cast<const int*>(row) == kPromptSaveColumnLayout;
                       }));
         // No applies to the selected prompt, so the row has to be selected first.
         Press(*dialog, PromptOptionsDlg::kNo);
         return std::unique_ptr<QDialog>(std::move(dialog));
       },
       PromptOptionsDlg::kOk},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UiScript ui;
    ui.planAnswer(IDOK);
    // Answers are used in order: IDOK closes the error box of the failed save, and this one is
    // left for the second OK.
    ui.planAnswer(IDNO);  // a question that follows a stored change
    const std::unique_ptr<QDialog> dialog = c.open();
    {
      // The limit lasts only to the closing brace, so the first OK fails to write and the second
      // one can succeed.
      const ScopedFileSizeLimit full(1);
      ASSERT_TRUE(full.ok());
      Press(*dialog, c.ok);
    }
    // Exactly one box means that the failed save showed its error and did not go on to the
    // question that follows a stored change.
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_TRUE(ui.boxes()[0].text.contains(QString::fromStdString(SettingsFilePath()))) << ui.boxes()[0].text.toStdString();
    // EFBIG is the error a write gives when it would pass the process's file size limit.
    EXPECT_TRUE(ui.boxes()[0].text.contains(SystemErrorText(EFBIG))) << ui.boxes()[0].text.toStdString();
    EXPECT_TRUE(dialog->isVisible()) << "closed as if saved";
    EXPECT_EQ(Stored(c.value), -1);
    // Nothing is selected again before this press, so the value stored next can only come from the
    // choice the window kept.
    Press(*dialog, c.ok);
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(Stored(c.value), c.chosen);
  }
}

}  // namespace
