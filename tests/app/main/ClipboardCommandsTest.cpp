// The main window's clipboard commands: the Animals Clipboard opened from the category
// list starts with that category ticked and its new animals appear in the animal list;
// the events clipboard's list opens from the Clipboards menu.
#include "MainProgramFixture.h"

#include "clipboards/AnimalsClipboardDlg.h"
#include "main/MainCommands.h"
#include "main/MainLists.h"

#include "core/prompts/PromptSettings.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "support/DialogDriving.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

class ClipboardCommandsTest : public MainProgramTest {};

// The whole test runs inside the planned main window step, while `AcrefieldMain` at the end is
// still executing. Rows are written straight to the open database, and the lists are then refilled
// to show them.
TEST_F(ClipboardCommandsTest, TheAnimalsClipboardFilesItsAnimalsUnderTheChosenCategory) {
  CreateFarm(QStringLiteral("Hill"));
  // Names the farm the program opens at start; without an open farm `CurrentDatabase` would be 0
  // and the first check would stop the step.
  SetLastOpen(QStringLiteral("Hill"));
  SetPromptSetting(kPromptDuplicateName, kPromptNo, 1);
  UiScript script;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    for (int command : {33032, 33033, 33038, 33039}) EXPECT_TRUE(IsMainCommandAvailable(command)) << command;
    // The species must be stored before the clipboard opens, because the dialog step looks it up
    // by name in the combo box.
    auto sheep = std::make_unique<SpecieRecord>();
    sheep->AFID_SPE = NewRecordId(CurrentDatabase, kTableSpecies, 1);
    sheep->MODIFIED = kNewRow;
    CopyToField(sheep->NAME, QStringLiteral("Sheep"));
    GetNowTimestamp(sheep->TIMESTAMP);
    ASSERT_EQ(WriteSpecie(CurrentDatabase, *sheep, false), 1);
    CategoryRecord herd{};
    herd.AFID_CAT = NewRecordId(CurrentDatabase, kTableCategories, 1);
    herd.MODIFIED = kNewRow;
    CopyToField(herd.NAME, QStringLiteral("Herd"));
    GetNowTimestamp(herd.TIMESTAMP);
    ASSERT_EQ(WriteCategory(CurrentDatabase, herd), 1);
    MainSelection selection;
    selection.categoryKey = herd.AFID_CAT;
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, selection, 1), 1);
    // Confirms that the category really is selected; the tick expected in the dialog depends on
    // it.
    ASSERT_EQ(GetMainSelection(&main).categoryKey, herd.AFID_CAT);

    script.planDialog([](QDialog& dialog) {
      Settle();
      EXPECT_TRUE(Control<RecordListView>(dialog, AnimalsClipboardDlg::kCategories)->records()->isChecked(0));
      auto* specie = Control<QComboBox>(dialog, AnimalsClipboardDlg::kSpecie);
      const int index = specie->findText(QStringLiteral("Sheep"));
      specie->setCurrentIndex(index);
      // Setting the index from code does not emit `activated`, which Qt sends only for a user's
      // choice, so it is emitted by hand.
      Q_EMIT specie->activated(index);
      Control<QLineEdit>(dialog, AnimalsClipboardDlg::Line(0).name)->setText(QStringLiteral("Dolly"));
      Press(dialog, AnimalsClipboardDlg::kOk);
    });
    RunMainCommand(&main, 33032, MainDlg::kCategories);
    RecordListView* animals = main.list(MainDlg::kAnimals);
    // The test does not refill the lists after the command, so Dolly appears only if the command
    // did so itself.
    ASSERT_EQ(animals->records()->count(), 1);
    EXPECT_EQ(animals->records()->cellText(0, 0), QStringLiteral("Dolly"));

    // Declared outside the step so that the title can be checked after the dialog has closed.
    QString title;
    script.planDialog([&](QDialog& dialog) {
      title = dialog.windowTitle();
      dialog.reject();
    });
    RunMainCommand(&main, 33038, 0);
    EXPECT_TRUE(title.endsWith(QStringLiteral("Events Clipboard (List of Previous Activity)"))) << title.toStdString();
    // Ends the program, so that `AcrefieldMain` returns and its answer can be checked.
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
}

}  // namespace
