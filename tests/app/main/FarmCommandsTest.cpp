#include "MainProgramFixture.h"

#include "main/FarmFileCommands.h"
#include "main/FarmFileDlgs.h"
#include "main/MainMenuBar.h"

#include "db/farm/FarmFiles.h"
#include "ui/ProgressDlg.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <sqlite3.h>

namespace {

class FarmCommandsTest : public MainProgramTest {
 protected:
  QStringList ComboItems(MainDlg& main) const {
    QStringList items;
    for (int i = 0; i < main.farmCombo()->count(); ++i) items << main.farmCombo()->itemText(i);
    return items;
  }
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
  void Touch(const QString& relative) {
    QFile file(appFolder_ + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(relative.toUtf8());
  }
};

TEST_F(FarmCommandsTest, CreateSwitchRenameAndDeleteFarmsInTheRunningProgram) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  QDir().mkpath(appFolder_ + QStringLiteral("Backups"));
  Touch(QStringLiteral("Backups/Hill_20210305_140709.bdb"));
  Touch(QStringLiteral("Backups/Hill_B_20210305_140709.bdb"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_EQ(main.farmCombo()->currentText(), QStringLiteral("Hill"));
    const DbHandle hill = CurrentDatabase;
    ASSERT_NE(hill, 0);

    // New: the name dialog, the worker, then the wizard question (No).
    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(NewAcrefieldDlg::kNameEdit)->setText(QStringLiteral(" Dale "));
      dialog.accept();
    });
    script.planAnswer(IDNO);
    Run(main, 32811);
    EXPECT_FALSE(main.farmCombo()->isEnabled()) << "disabled while the worker creates the farm";
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.farmCombo()->isEnabled(); }, 20000));
    EXPECT_EQ(ComboItems(main), (QStringList{"Dale", "Hill"}));
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Dale"));
    EXPECT_NE(CurrentDatabase, 0);
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Dale"));
    EXPECT_EQ(ProbeLock(QStringLiteral("Dale")), FarmLockResult::InUse);
    EXPECT_EQ(ProbeLock(QStringLiteral("Hill")), FarmLockResult::Taken);
    EXPECT_TRUE(main.list(MainDlg::kCategories)->isEnabled());

    // Switch back to Hill through the combo box.
    main.farmCombo()->setCurrentIndex(1);
    Q_EMIT main.farmCombo()->activated(1);
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Hill"));
    EXPECT_EQ(ProbeLock(QStringLiteral("Hill")), FarmLockResult::InUse);
    EXPECT_EQ(ProbeLock(QStringLiteral("Dale")), FarmLockResult::Taken);

    // Rename Hill to "Hill Top" with its backups; Hill_B's backup stays.
    script.planDialog([&](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(RenameAcrefieldDlg::kNewName)->setText(QStringLiteral("Hill Top"));
      dialog.accept();
    });
    script.planAnswer(IDYES);
    WaitForFill(main, [&] { Run(main, 32816); });
    EXPECT_EQ(ComboItems(main), (QStringList{"Dale", "Hill Top"}));
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Hill Top"));
    EXPECT_EQ(OpenFarmName(), QStringLiteral("Hill Top"));
    EXPECT_TRUE(QFile::exists(appFolder_ + QStringLiteral("Backups/Hill Top_20210305_140709.bdb")));
    EXPECT_TRUE(QFile::exists(appFolder_ + QStringLiteral("Backups/Hill_B_20210305_140709.bdb")));
    EXPECT_FALSE(QFile::exists(appFolder_ + QStringLiteral("Backups/Hill_20210305_140709.bdb")));

    // Delete Dale after switching to it: its database goes, the backups stay.
    main.farmCombo()->setCurrentIndex(0);
    Q_EMIT main.farmCombo()->activated(0);
    ASSERT_EQ(OpenFarmName(), QStringLiteral("Dale"));
    script.planAnswer(IDYES);
    Run(main, 32815);
    EXPECT_EQ(ComboItems(main), QStringList{"Hill Top"});
    EXPECT_EQ(main.farmCombo()->currentIndex(), -1);
    EXPECT_EQ(CurrentDatabase, 0);
    EXPECT_FALSE(QFile::exists(FarmDatabasePath(QStringLiteral("Dale"))));
    EXPECT_TRUE(QFile::exists(FarmDatabasePath(QStringLiteral("Hill Top"))));
    EXPECT_FALSE(main.list(MainDlg::kCategories)->isEnabled());

    // A farm whose file cannot be removed (here a folder took its name) is said, the
    // file named, and stays in the list.
    main.farmCombo()->setCurrentIndex(0);
    Q_EMIT main.farmCombo()->activated(0);
    ASSERT_EQ(OpenFarmName(), QStringLiteral("Hill Top"));
    const QString hillTop = FarmDatabasePath(QStringLiteral("Hill Top"));
    ASSERT_TRUE(QFile::rename(hillTop, hillTop + QStringLiteral(".kept")));
    ASSERT_TRUE(QDir().mkdir(hillTop));
    script.planAnswer(IDYES);
    script.planAnswer(IDOK);
    Run(main, 32815);
    EXPECT_EQ(ComboItems(main), QStringList{"Hill Top"});
    EXPECT_EQ(ProbeLock(QStringLiteral("Hill Top")), FarmLockResult::Taken);
    ASSERT_TRUE(QDir().rmdir(hillTop));
    ASSERT_TRUE(QFile::rename(hillTop + QStringLiteral(".kept"), hillTop));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  QStringList texts;
  for (const auto& box : script.boxes()) texts << box.text;
  EXPECT_EQ(texts, (QStringList{"Do you wish to run the wizard to help create initial data for this Acrefield?",
                                "Rename Acrefield from 'Hill' to 'Hill Top' (including backups)?",
                                "Are you sure you want to delete the current database?",
                                "Are you sure you want to delete the current database?",
                                "Error Deleting Acrefield (" + FarmDatabasePath(QStringLiteral("Hill Top")) +
                                    ": Is a directory)"}));
  EXPECT_EQ(ListFarmNames(), QStringList{"Hill Top"});
}

TEST_F(FarmCommandsTest, SwitchingToABusyFarmWaitsBehindAProgressDialogThatCancels) {
  CreateFarm(QStringLiteral("Hill"));
  CreateFarm(QStringLiteral("Dale"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_EQ(ComboItems(main), (QStringList{"Dale", "Hill"}));
    // Another program holds Dale in a long write.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(FarmDatabasePath(QStringLiteral("Dale")).toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    bool windowAlive = false;
    QTimer::singleShot(300, &main, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* progress = qobject_cast<ProgressDlg*>(widget);
        if (!progress || !progress->isVisible()) continue;
        windowAlive = true;
        progress->cancelButton()->click();
      }
    });
    main.farmCombo()->setCurrentIndex(0);
    Q_EMIT main.farmCombo()->activated(0);
    EXPECT_TRUE(windowAlive) << "the open ran on the user-interface thread";
    EXPECT_EQ(main.farmCombo()->currentIndex(), -1);
    EXPECT_EQ(CurrentDatabase, 0);
    EXPECT_EQ(ProbeLock(QStringLiteral("Dale")), FarmLockResult::Taken) << "the cancelled open let the farm go";
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  EXPECT_TRUE(script.boxes().empty()) << "a cancel is not an error";
}

}  // namespace
