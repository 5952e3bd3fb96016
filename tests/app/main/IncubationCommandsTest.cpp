// The main window's Add Incubation: the Incubation dialog opens for the selected animal,
// which becomes the egg's hen, and the lists are refilled with the selections kept.
#include "MainProgramFixture.h"

#include "incubation/IncubationDlg.h"
#include "main/MainCommands.h"
#include "main/IncubationCommands.h"
#include "main/MainLists.h"

#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/SqliteFile.h"
#include "support/DialogDriving.h"

#include <QLineEdit>

namespace {

// Follows Add Incubation from the selected animal to the stored egg. A bird is written to a new
// farm and filed under a category, because the animal list shows animals by category, and a refill
// then selects it. The command's dialog is answered by the script, and the row is read from the
// database file after the program has ended.
class IncubationCommandsTest : public MainProgramTest {};

TEST_F(IncubationCommandsTest, AddIncubationStoresAnEggOfTheSelectedHen) {
  CreateFarm(QStringLiteral("Coop"));
  SetLastOpen(QStringLiteral("Coop"));
  UiScript script;
  // Lives outside the lambda because the final query needs the key after the main window is gone.
  RecordId hen = 0;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    for (int command : {kCmdAddIncubation, kCmdAddIncubationFromList}) EXPECT_TRUE(IsMainCommandAvailable(command));
    auto bird = std::make_unique<AnimalRecord>();
    bird->AFID_ANI = NewRecordId(CurrentDatabase, kTableAnimals, 1);
    bird->MODIFIED = kNewRow;
    bird->GENDER = 2;
    CopyToField(bird->NAME, QStringLiteral("Henrietta"));
    GetNowTimestamp(bird->TIMESTAMP);
    ASSERT_EQ(WriteAnimal(CurrentDatabase, *bird, false), 1);
    hen = bird->AFID_ANI;
    // The animal list shows the animals filed under the chosen category.
    CategoryRecord flock{};
    flock.AFID_CAT = NewRecordId(CurrentDatabase, kTableCategories, 1);
    flock.MODIFIED = kNewRow;
    CopyToField(flock.NAME, QStringLiteral("Flock"));
    GetNowTimestamp(flock.TIMESTAMP);
    ASSERT_EQ(WriteCategory(CurrentDatabase, flock), 1);
    CategoryXrefRecord filed{};
    filed.AFID_CIX = NewRecordId(CurrentDatabase, kTableCategoryXref, 1);
    filed.MODIFIED = kNewRow;
    filed.AFID_CAT = flock.AFID_CAT;
    filed.AFID_ANI = hen;
    GetNowTimestamp(filed.TIMESTAMP);
    ASSERT_EQ(WriteCategoryXref(CurrentDatabase, filed), 1);
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, MainSelection{}, 1), 1);
    // The hen is taken from this selection, so without it the rest of the test would prove
    // nothing.
    ASSERT_EQ(GetMainSelection(&main).animalKey, hen);

    script.planDialog([](QDialog& dialog) {
      // Only the egg's id is typed. The script never names a hen, so the AFID_HEN found in the
      // stored row can only have come from the command.
      Control<QLineEdit>(dialog, IncubationDlg::kEggId)->setText(QStringLiteral("E-1"));
      Press(dialog, IncubationDlg::kOk);
    });
    RunMainCommand(&main, kCmdAddIncubation, 0);
    EXPECT_EQ(GetMainSelection(&main).animalKey, hen);
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  // TRIM removes spaces around the id, so padding in the column does not matter. With hen key 3
  // the expected row is "E-1|3".
  EXPECT_EQ(SqliteRows(FarmDatabasePath(QStringLiteral("Coop")), "SELECT TRIM(EGGID), AFID_HEN FROM dbIncubation").rows,
            QStringList{QStringLiteral("E-1|%1").arg(hen)});
}

}  // namespace
