// A fresh application folder with farms made by the farm layer, the settings the main
// program reads at start, and a way to run the whole program with a script that drives
// its main window.
#pragma once

#include "main/FarmOpen.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainMenuBar.h"

#include "core/AppMessage.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/options/Options.h"
#include "db/schema/Schema.h"
#include "support/NewFarmFile.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/Prompt.h"
#include "db/records/OptionRecords.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

class MainProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    // A whole program run earlier in this process ended with the flag set; the parts of
    // the program a test runs alone (the start-up worker) would take it as an exit.
    ExitingFlag = 0;
    appFolder_ = Home() + QStringLiteral("/Acrefield Manager/");
    ASSERT_TRUE(QDir().mkpath(appFolder_ + QStringLiteral("Databases")));
    WriteRegistryString(0, ProductKeyPath, u"ApplicationPath", u"Options\\Locations", U16(appFolder_));
    // No update question and no backup question unless a test asks for them.
    SetDefaultsDword(u"UpdateDefaults", 0);
    SetDefaultsDword(u"PromptBackupAtOpen", kPromptNo);
  }

  // The folder the application folder is made in.
  virtual QString Home() const { return TestHome(); }

  static const char16_t* U16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

  static void SetDefaultsDword(const char16_t* name, int32_t value) {
    WriteRegistryDword(0, ProductKeyPath, &value, kDefaultsSubKey, name);
  }

  // A new farm of the current schema with its format version (empty: none written).
  void CreateFarm(const QString& name, const char16_t* version = kCurrentFormatVersion) {
    const std::u16string path = FarmDatabasePath(name).toStdU16String();
    ASSERT_TRUE(CopyNewFarmFile(FarmDatabasePath(name)));
    DbHandle handle = 0;
    ASSERT_EQ(fnODBCGetHandle(&handle, 0), 1);
    ASSERT_EQ(fnODBCOpenDatabase(handle, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__), 1);
    if (version[0]) {
      OptionRecord option{};
      option.OPTKEY = kOptionFormatVersion;
      std::u16string text(version);
      std::copy(text.begin(), text.end(), option.TEXTVALUE);
      ASSERT_EQ(WriteOption(handle, option), 1);
    }
    fnODBCCloseDatabase(handle, u"test", __LINE__);
    fnODBCReleaseHandle(handle);
  }

  void SetLastOpen(const QString& name) {
    WriteRegistryString(0, ProductKeyPath, u"LastOpen", kDefaultsSubKey, U16(name));
  }

  // Plans the program's main window: `drive` gets it once the first fill was handled
  // and ends the program (ExitProgram). Dialogs the program opens meanwhile are planned
  // after this; then AcrefieldMain() runs it all.
  static void PlanMainWindow(UiScript& script, std::function<void(MainDlg&)> drive) {
    script.planDialog([drive = std::move(drive)](QDialog& dialog) {
      auto& main = static_cast<MainDlg&>(dialog);
      if (main.opened()) {
        bool filled = false;
        QObject connection;
        QObject::connect(&main, &MainDlg::mainListsFilled, &connection, [&] { filled = true; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return filled; }, 20000)) << "the first fill never came";
      }
      drive(main);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 20000)) << "the main window did not end";
    });
  }

  // With no farm at all the first fill starts "New Acrefield": the user cancels it.
  static void PlanNewFarmCancelled(UiScript& script) {
    script.planDialog([](QDialog& dialog) {
      EXPECT_EQ(dialog.objectName(), QStringLiteral("NewAcrefieldDlg"));
      dialog.reject();
    });
  }

  // Whether farm `farm`'s lock could be taken now (it is released again at once).
 public:
  static FarmLockResult ProbeLock(const QString& farm) {
    FarmLock lock;
    const FarmLockResult result = TryLockFarm(DatabasesFolder(), farm, &lock);
    lock.Release();
    return result;
  }

 protected:
  static void ExitProgram(MainDlg& main) { PostAppMessage(&main, kMsgClose, 0); }

  // The farms the main window's combo box lists.
  static QStringList ComboItems(MainDlg& main) {
    QStringList items;
    for (int i = 0; i < main.farmCombo()->count(); ++i) items << main.farmCombo()->itemText(i);
    return items;
  }
  // Chooses the menu command `command`, which must be there and enabled.
  static void Run(MainDlg& main, int command) {
    QAction* action = FindMenuCommand(main.menuBar(), command);
    ASSERT_TRUE(action);
    ASSERT_TRUE(action->isEnabled());
    action->trigger();
  }
  // Waits for the next fill of the main window (a farm command ended).
  static void WaitForFill(MainDlg& main, const std::function<void()>& start) {
    bool filled = false;
    const auto connection = QObject::connect(&main, &MainDlg::mainListsFilled, &main, [&] { filled = true; });
    start();
    EXPECT_TRUE(QTest::qWaitFor([&] { return filled; }, 20000));
    QObject::disconnect(connection);
  }

  QString appFolder_;
};
