// The managers of categories, locations and one kind of lookup entry: the generic list
// dialog with their columns and callbacks.
#include "ReferenceFixture.h"

#include "reference/Categories.h"
#include "reference/LookupLists.h"
#include "reference/LocationsList.h"

#include "support/DialogDriving.h"
#include "support/Screenshot.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/combos/LocationCombo.h"
#include "ui/reference/NameDescDlg.h"

#include <QLineEdit>

#include <functional>

namespace {

using ManagersTest = ReferenceTest;

// The rows' texts of column `column` of the manager's list.
QStringList Column(QDialog& dialog, int column) {
  // Reads the texts from the records behind the list rather than from what is painted, so rows
  // scrolled out of sight count too.
  auto* list = Control<RecordListView>(dialog, ListManagerDlg::kList);
  QStringList texts;
  for (int row = 0; row < list->records()->count(); ++row) texts << list->records()->cellText(row, column);
  return texts;
}

// The managers run as modal dialogs: each script is planned first, runs while the Show call is
// open and must close the dialog at its end, or the call would not return.
TEST_F(ManagersTest, EachManagerListsItsItemsAndAddsThroughItsDialog) {
  AddCategory(u"Heifers", u"not yet bred");
  AddCategory(u"Bulls", u"");
  AddLocation(u"Hill field", kOffSiteLocation);
  AddLocation(u"Barn");
  AddEntry(kListUnits, u"ml");
  AddEntry(kListRoute, u"oral");

  ui.planDialog([](QDialog& dialog) {
    Settle();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - Categories"));
    EXPECT_EQ(Column(dialog, 0), (QStringList{"Bulls", "Heifers"}));
    SaveScreenshot(dialog, "categories-manager");
    Press(dialog, ListManagerDlg::kCancelButton);
    Settle();
  });
  // Closed without any change, the manager returns 0. The units manager further down returns 1,
  // though it is left by the same Cancel button, because an entry was added meanwhile.
  EXPECT_EQ(ShowCategoriesList(nullptr, db_), 0);

  ui.planDialog([](QDialog& dialog) {
    Settle();
    // The rows are in name order, so No belongs to Barn and Yes to Hill field, although Hill field
    // was stored first.
    EXPECT_EQ(Column(dialog, 1), (QStringList{"No", "Yes"}));
    SaveScreenshot(dialog, "locations-manager");
    Press(dialog, ListManagerDlg::kCancelButton);
    Settle();
  });
  EXPECT_EQ(ShowLocationsList(nullptr, db_), 0);

  // Captures the test object because the script plans a second dialog through ui.
  ui.planDialog([this](QDialog& dialog) {
    Settle();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - Units"));
    // The route entry stored above must not appear among the units.
    EXPECT_EQ(Column(dialog, 0), QStringList{"ml"});
    // Planned from inside the running script and before New is pressed, since that press opens the
    // editor and continues after it has closed.
    ui.planDialog([](QDialog& entry) {
      EXPECT_EQ(Control<QLineEdit>(entry, NameDescDlg::kNameEdit)->maxLength(), 25);
      Control<QLineEdit>(entry, NameDescDlg::kNameEdit)->setText(QStringLiteral("tablets"));
      SaveScreenshot(entry, "unit-new");
      Press(entry, NameDescDlg::kOkButton);
    });
    Press(dialog, ListManagerDlg::kNewButton);
    // The added unit is in the list while the manager is still open.
    EXPECT_EQ(Column(dialog, 0), (QStringList{"ml", "tablets"}));
    SaveScreenshot(dialog, "units-manager");
    Press(dialog, ListManagerDlg::kCancelButton);
    Settle();
  });
  EXPECT_EQ(ShowListEntries(nullptr, db_, kListUnits), 1);
  EXPECT_EQ(Stored("select NAME from dbLists where TYPE = 5 order by NAME"), (QStringList{"ml", "tablets"}));
}

// A row keeps the item's key and texts only: Edit opens the item as stored now, renamed
// behind the open list, and the row shows what was saved.
TEST_F(ManagersTest, EditOpensTheItemAsStoredNow) {
  // One row for each manager: the table and key column go into the SQL text, one function stores
  // an item and returns its key, the other runs the manager. The rounds use different tables, so
  // they do not disturb each other although they share a database.
  struct Case {
    const char* table;
    const char* key;
    std::function<RecordId()> add;
    std::function<int()> run;
  } const cases[] = {
      {"dbCategories", "AFID_CAT", [this] { return AddCategory(u"Heifers"); }, [this] { return ShowCategoriesList(nullptr, db_); }},
      {"dbLocations", "AFID_LOC", [this] { return AddLocation(u"Heifers"); }, [this] { return ShowLocationsList(nullptr, db_); }},
      {"dbLists", "AFID_LST", [this] { return AddEntry(kListUnits, u"Heifers"); },
       [this] { return ShowListEntries(nullptr, db_, kListUnits); }},
  };
  for (const Case& c : cases) {
    const RecordId key = c.add();
    // Lives outside the script so that it can be checked once the dialogs are closed. If no editor
    // opens, it stays empty and the comparison below fails.
    QString opened;
    // Capturing by reference is sound here because the script runs within c.run(), before the key,
    // the string and the loop variable go out of scope.
    ui.planDialog([&](QDialog& dialog) {
      Settle();
      auto* list = Control<RecordListView>(dialog, ListManagerDlg::kList);
      SelectListRow(list, Column(dialog, 0).indexOf(QStringLiteral("Heifers")));
      // Renamed after the row was found, so the list still says Heifers while the table says
      // Yearlings.
      Exec(QStringLiteral("UPDATE %1 SET NAME = 'Yearlings' WHERE %2 = %3").arg(c.table, c.key).arg(key).toUtf8().constData());
      ui.planDialog([&](QDialog& editor) {
        auto* name = Control<QLineEdit>(editor, NameDescDlg::kNameEdit);
        // Taken before the field is overwritten: this is the name the editor loaded.
        opened = name->text();
        name->setText(QStringLiteral("Bred heifers"));
        Press(editor, NameDescDlg::kOkButton);
      });
      Press(dialog, ListManagerDlg::kEditButton);
      EXPECT_TRUE(Column(dialog, 0).contains(QStringLiteral("Bred heifers"))) << c.table;
      Press(dialog, ListManagerDlg::kCancelButton);
      Settle();
    });
    EXPECT_EQ(c.run(), 1) << c.table;
    // Heifers here would mean that the editor was filled from the row instead of from the
    // database.
    EXPECT_EQ(opened, QStringLiteral("Yearlings")) << c.table;
    EXPECT_EQ(Stored(QStringLiteral("select NAME from %1 where %2 = %3").arg(c.table, c.key).arg(key).toStdString().c_str()),
              QStringList{"Bred heifers"})
        << c.table;
  }
}

}  // namespace
