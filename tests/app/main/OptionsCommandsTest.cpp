// The Options and Language commands of the main window's menu.
#include "main/OptionsCommands.h"
#include "main/MainCommands.h"
#include "main/ContactCommands.h"
#include "main/AppContext.h"
#include "options/FarmOptionsDlgs.h"

#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "support/NewFarmFile.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/settings/RegionalSettingsDlg.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs the main window's commands while UiScript plays the user: a step is planned first, then the
// command opens its dialog and the step acts inside it. The first test reads the stored locale
// back after OK and again after Cancel. The second needs an open farm database, which it hands to
// the commands through the global CurrentDatabase.
TEST(OptionsCommands, LanguageWritesTheChosenLocaleOnOkOnly) {
  UiScript ui;
  for (int command : {kCmdLanguage, kCmdGeneralOptions, kCmdPromptOptions, kCmdEggOptions, kCmdMilkingOptions})
    EXPECT_TRUE(IsMainCommandAvailable(command)) << command;

  // The returned step copies both values, because it runs after `choose` has returned and its
  // parameters are gone.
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

  // Another locale is selected and then cancelled: the dialog returns 2 and 2057 must still be
  // stored, so selecting a row writes nothing by itself.
  ui.planDialog(choose(3081, RegionalSettingsDlg::kCancel));
  EXPECT_EQ(RunRegionalSettingsDialog(nullptr), 2);
  ReadRegistryDword(nullptr, ProductKeyPath, &locale, kDefaultsSubKey, u"Locale");
  EXPECT_EQ(locale, 2057u);
}

}  // namespace

namespace {

// The milking options get the contact dialogs from the main program: their milkers list
// offers New and List, and the Contacts commands open the Contacts manager.
TEST(OptionsCommands, MilkingOptionsAndContactsCommandsReachTheContactDialogs) {
  const QString path = TestHome() + "/Farm.db";
  ASSERT_TRUE(CopyNewFarmFile(path));
  DbHandle db = 0;
  ASSERT_EQ(fnODBCGetHandle(&db, 0), 1);
  ASSERT_EQ(fnODBCOpenDatabase(db, kDatabaseSqlite, path.toStdU16String().c_str(), 0, u"test", __LINE__), 1);
  CurrentDatabase = db;
  UiScript ui;
  ui.planDialog([](QDialog& dialog) {
    for (int id : {MilkingOptionsDlg::kAddMilker, MilkingOptionsDlg::kPickMilkers})
      EXPECT_TRUE(DialogLayout::Of(&dialog)->control(id)->isVisibleTo(&dialog)) << id;
    dialog.reject();
  });
  EXPECT_EQ(RunMilkingOptionsCommand(nullptr), 2);
  for (int command : {kCmdContacts, kCmdMedicationSources, kCmdAdministeredBy}) {
    EXPECT_TRUE(IsMainCommandAvailable(command)) << command;
    QString title;
    // The title starts empty for each command, so a manager that never opened fails the prefix
    // check below.
    ui.planDialog([&title](QDialog& manager) { title = manager.windowTitle(); });
    RunMainCommand(nullptr, command, 0);
    EXPECT_TRUE(title.startsWith("Acrefield Manager - ")) << command;
  }
  // Undone in the reverse order of the set-up: the global lets go of the handle first, then the
  // database is closed and the handle released.
  CurrentDatabase = 0;
  fnODBCCloseDatabase(db, u"test", __LINE__);
  fnODBCReleaseHandle(db);
}

}  // namespace
