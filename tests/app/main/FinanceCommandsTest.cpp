// The main window's finance commands: Add Financial for the selected animal stores the
// record for that animal and refills the lists with the selections kept; the general
// records' list is the farm's own.
#include "MainProgramFixture.h"

#include "animals/AnimalEditorServices.h"

#include "finance/FinancialDlg.h"
#include "main/MainCommands.h"
#include "main/FinanceCommands.h"
#include "main/MainLists.h"

#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnChanges.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/SqliteFile.h"
#include "support/DialogDriving.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

// Checks the finance commands from the main window down to the stored row. The test fills an empty
// farm by hand with an account, a category and an animal filed under a herd, refills the lists so
// that the animal becomes selected, and runs Add Financial on that selection. The same record is
// then looked for in three places: the list Edit Animal fills, the general records' list, where it
// must be absent, and the database file once the program has ended.
class FinanceCommandsTest : public MainProgramTest {
 protected:
  // Stores a minimal named record and returns its key. The table id and the writer must belong to
  // the same Record type, since the key is set through the table's description and the row is
  // written by the function passed in.
  template <class Record>
  static RecordId Store(int tableId, const QString& name, int (*write)(DbHandle, Record&, bool)) {
    auto record = std::make_unique<Record>();
    const RecordId key = NewRecordId(CurrentDatabase, tableId, 1);
    SetRecordKey(FarmTable(tableId), *record, key);
    record->MODIFIED = kNewRow;
    CopyToField(record->NAME, name);
    GetNowTimestamp(record->TIMESTAMP);
    // A function that returns a value cannot use ASSERT, so a failed write is reported here and
    // the key is returned all the same.
    EXPECT_EQ(write(CurrentDatabase, *record, false), 1);
    return key;
  }
};

TEST_F(FinanceCommandsTest, AddFinancialStoresTheSelectedAnimalsRecordAndKeepsTheSelections) {
  CreateFarm(QStringLiteral("Hill"));
  SetLastOpen(QStringLiteral("Hill"));
  UiScript script;
  RecordId animal = 0;
  PlanMainWindow(script, [&](MainDlg& main) {
    ASSERT_NE(CurrentDatabase, 0);
    for (int command : {33021, 33022, 33023, 33024, 33025, 33026, 33027})
      EXPECT_TRUE(IsMainCommandAvailable(command)) << command;
    // The dialog script below picks index 0 in both combo boxes, so one account and one category
    // have to exist before the dialog opens.
    Store<FinAccountRecord>(kTableFinAccounts, QStringLiteral("Bank"), WriteFinAccount);
    Store<FinCategoryRecord>(kTableFinCategories, QStringLiteral("Vet"), WriteFinCategory);
    auto daisy = std::make_unique<AnimalRecord>();
    daisy->AFID_ANI = NewRecordId(CurrentDatabase, kTableAnimals, 1);
    daisy->MODIFIED = kNewRow;
    CopyToField(daisy->NAME, QStringLiteral("Daisy"));
    GetNowTimestamp(daisy->TIMESTAMP);
    ASSERT_EQ(WriteAnimal(CurrentDatabase, *daisy, false), 1);
    // The animal list shows the animals filed under the chosen category.
    CategoryRecord herd{};
    herd.AFID_CAT = NewRecordId(CurrentDatabase, kTableCategories, 1);
    herd.MODIFIED = kNewRow;
    CopyToField(herd.NAME, QStringLiteral("Herd"));
    GetNowTimestamp(herd.TIMESTAMP);
    ASSERT_EQ(WriteCategory(CurrentDatabase, herd), 1);
    CategoryXrefRecord filed{};
    filed.AFID_CIX = NewRecordId(CurrentDatabase, kTableCategoryXref, 1);
    filed.MODIFIED = kNewRow;
    filed.AFID_CAT = herd.AFID_CAT;
    filed.AFID_ANI = daisy->AFID_ANI;
    GetNowTimestamp(filed.TIMESTAMP);
    ASSERT_EQ(WriteCategoryXref(CurrentDatabase, filed), 1);
    // The rows above were written behind the window's back. This refill brings them into the lists
    // and, given an empty selection, leaves the program to choose the rows.
    ASSERT_EQ(RefillMainLists(&main, CurrentDatabase, kRefillAll, MainSelection{}, 1), 1);
    const MainSelection before = GetMainSelection(&main);
    // Add Financial works on the selected animal, so the test stops here if the refill did not
    // land on Daisy.
    ASSERT_EQ(before.animalKey, daisy->AFID_ANI);
    // The record dies with this lambda, but its key is needed after the program has ended, hence
    // the copy into the outer variable.
    animal = daisy->AFID_ANI;

    script.planDialog([](QDialog& dialog) {
      Control<QComboBox>(dialog, FinancialDlg::kAccount)->setCurrentIndex(0);
      Control<QComboBox>(dialog, FinancialDlg::kCategory)->setCurrentIndex(0);
      Control<QLineEdit>(dialog, FinancialDlg::kPayee)->setText(QStringLiteral("Dr Hay"));
      Press(dialog, FinancialDlg::kOk);
    });
    // The planned dialog is answered inside this call, so the selection can be compared with the
    // earlier one as soon as it returns.
    RunMainCommand(&main, kCmdAddFinancial, 0);
    EXPECT_EQ(GetMainSelection(&main).animalKey, before.animalKey);
    EXPECT_EQ(GetMainSelection(&main).categoryKey, before.categoryKey);

    // Edit Animal lists the animal's record through the program's finance service.
    const auto& finance = GetAnimalEditorServices().finance;
    ASSERT_TRUE(finance);
    // A bare dialog with a layout takes the place of the Edit Animal window: the service needs
    // only a parent and a list to fill.
    QDialog editor;
    CreateDialogLayout(&editor);
    RecordListView records(&editor);
    PrepareListView(&records, 1420, 0);
    EXPECT_EQ(finance(FinanceCommand::Fill, &editor, CurrentDatabase, &records, daisy->AFID_ANI), 1);
    ASSERT_EQ(records.records()->count(), 1);
    // The cells are joined so that the check does not depend on which column holds the payee.
    QStringList cells;
    for (int column = 0; column < records.records()->columnCount(); ++column)
      cells << records.records()->cellText(0, column);
    EXPECT_TRUE(cells.join(u'|').contains(QStringLiteral("Dr Hay"))) << cells.join(u'|').toStdString();

    // The farm's general records do not hold the animal's.
    int generalRows = -1;
    QString title;
    script.planDialog([&](QDialog& dialog) {
      auto& list = static_cast<ListManagerDlg&>(dialog);
      generalRows = list.list()->records()->count();
      title = dialog.windowTitle();
      dialog.reject();
    });
    // generalRows starts at -1, so a list that never opened fails the comparison with 0 instead of
    // passing as an empty one.
    RunMainCommand(&main, kCmdEditGeneralFinancial, 0);
    EXPECT_EQ(generalRows, 0);
    EXPECT_TRUE(title.endsWith(QStringLiteral("General Financial"))) << title.toStdString();
    ExitProgram(main);
  });
  EXPECT_EQ(AcrefieldMain(), 0);
  // Columns come back joined by a bar: for an animal with key 7 the expected row is "7|1|Dr Hay".
  // Comparing the whole list also proves that only one record was stored.
  EXPECT_EQ(SqliteRows(FarmDatabasePath(QStringLiteral("Hill")), "SELECT AFID_XXX, TARGET, PAYEE FROM dbFinancial").rows,
            QStringList{QStringLiteral("%1|1|Dr Hay").arg(animal)});
}

}  // namespace
