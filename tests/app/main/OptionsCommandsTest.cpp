// The Options and Language commands of the main window's menu.
#include "main/ACFMOptionsCommands.h"
#include "main/ACFMCommands.h"

#include "core/PromptSettings.h"
#include "core/SettingsStore.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/ListView.h"
#include "ui/RegionalSettingsDlg.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(OptionsCommands, LanguageWritesTheChosenLocaleOnOkOnly) {
  UiScript ui;
  for (int command : {kCmdLanguage, kCmdGeneralOptions, kCmdPromptOptions, kCmdEggOptions, kCmdMilkingOptions})
    EXPECT_TRUE(IsMainCommandAvailable(command)) << command;

  auto choose = [](uint32_t wanted, int button) {
    return [wanted, button](QDialog& dialog) {
      auto* list = DialogLayout::Of(&dialog)->control<RecordListView>(RegionalSettingsDlg::kList);
      for (int row = 0; row < list->records()->count(); ++row)
        if (*list->records()->recordAt<uint32_t>(row) == wanted) SelectListRow(list, row);
      DialogLayout::Of(&dialog)->control<QPushButton>(button)->click();
    };
  };
  ui.planDialog(choose(2057, RegionalSettingsDlg::kOk));
  RunMainCommand(nullptr, kCmdLanguage, 0);
  uint32_t locale = 0;
  ReadRegistryDword(nullptr, ProductKeyPath, &locale, kDefaultsSubKey, u"Locale");
  EXPECT_EQ(locale, 2057u);

  ui.planDialog(choose(3081, RegionalSettingsDlg::kCancel));
  EXPECT_EQ(RunRegionalSettingsDialog(nullptr), 2);
  ReadRegistryDword(nullptr, ProductKeyPath, &locale, kDefaultsSubKey, u"Locale");
  EXPECT_EQ(locale, 2057u);
}

}  // namespace
