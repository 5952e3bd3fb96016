// The ready-made data wizard offered after New farm, run in the running program.
#include "MainProgramFixture.h"

#include "main/FarmFileDlgs.h"
#include "main/MainMenuBar.h"

#include "db/farm/FarmFiles.h"
#include "db/SqliteFile.h"
#include "wizard/DataWizardDlg.h"
#include "wizard/DataWizardPage.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenuBar>

namespace {

// Drives the New farm command through the whole program and then inspects the database file it
// leaves behind. The test queues its replies in a UiScript first, in the order the program will
// ask for them, and AcrefieldMain then runs until the planned main-window step exits it. Only
// after that are the two farm files read, so the counts describe what was stored and not what a
// window showed.
class FarmWizardTest : public MainProgramTest {};

TEST_F(FarmWizardTest, ANewFarmTakesEverythingTheWizardOffers) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    script.planDialog([](QDialog& dialog) {
      DialogLayout::Of(&dialog)->control<QLineEdit>(NewAcrefieldDlg::kNameEdit)->setText(QStringLiteral("Dale"));
      dialog.accept();
    });
    script.planAnswer(IDYES);
    script.planDialog([](QDialog& dialog) {
      auto* wizard = qobject_cast<PredefinedDataWizardDlg*>(&dialog);
      ASSERT_TRUE(wizard);
      // Pages are numbered from 1 here. Each is told to select everything before the wizard is
      // accepted, because the row counts below expect the full offer.
      for (int page = 1; page <= 4; ++page) SendAppMessage(wizard->page(page), kMsgWizardSelectAll);
      wizard->accept();
    });
    QAction* action = FindMenuCommand(main.menuBar(), 32811);
    ASSERT_TRUE(action);
    action->trigger();
    // The combo is disabled while the new farm is being set up, so exiting before it is enabled
    // again could cut the fill short.
    ASSERT_TRUE(QTest::qWaitFor([&] { return main.farmCombo()->isEnabled(); }, 20000));
    EXPECT_EQ(main.farmCombo()->currentText(), QStringLiteral("Dale"));
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  const QString dale = FarmDatabasePath(QStringLiteral("Dale"));
  // The argument is pasted after FROM, so it may carry a WHERE clause, as the Chicken check does.
  // A query without rows counts as 0 and fails the lower bounds.
  const auto count = [&](const char* table) {
    return SqliteRows(dale, (QByteArray("SELECT COUNT(*) FROM ") + table).constData()).rows.value(0).toInt();
  };
  EXPECT_GE(count("dbSpecies"), 16);
  EXPECT_GE(count("dbBreeds"), 100);
  EXPECT_GE(count("dbEventType"), 30);
  EXPECT_GE(count("dbCategories"), 10);
  EXPECT_GE(count("dbLocations"), 15);
  EXPECT_GE(count("dbLists"), 60);
  EXPECT_EQ(count("dbSpecies WHERE NAME = 'Chicken' AND OPTIONS = 2 AND GESTATION = 20021022"), 1);
  // The farm that was open before is left as it was.
  EXPECT_EQ(SqliteRows(FarmDatabasePath(QStringLiteral("Hill")), "SELECT COUNT(*) FROM dbSpecies").rows,
            QStringList{"0"});
}

}  // namespace
