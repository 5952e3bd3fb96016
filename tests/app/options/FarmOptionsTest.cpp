// The egg and milking options of a farm, on a real farm database.
#include "options/FarmOptionsDlgs.h"

#include "core/quantities/EggSizes.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/ChangeTracking.h"
#include "db/FarmFixture.h"
#include "db/rows/KeyCounters.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"
#include "support/DialogDriving.h"
#include "support/NewFarmFile.h"
#include "support/Screenshot.h"
#include "support/TestEnv.h"
#include "support/UiScript.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "db/DbError.h"
#include "ui/prompts/DbErrorBox.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Runs the egg and milking option dialogs against the farm in db_, with message boxes answered by
// the script in ui. A test prepares a settings record, drives the dialog's controls and then loads
// the options afresh to see what the farm really holds. The regional state is shared by the whole
// process, so a test that needs another country sets it itself before it loads settings or builds
// a dialog.
class FarmOptionsTest : public FarmDbTest {
 protected:
  // The United States region (1033) is put in force before the base fixture runs, so the farm is
  // set up under the same region the tests start with.
  void SetUp() override {
    SetRegionalState(RegionalStateForLocale(1033));
    FarmDbTest::SetUp();
  }
  // Reverse order of SetUp: the farm is closed down while the test's region still holds, then a
  // default state replaces it so that no region leaks into the next test.
  void TearDown() override {
    FarmDbTest::TearDown();
    SetRegionalState(RegionalState{});
  }

  // Returns the key drawn from the location counter. That counter is itself a row of the options
  // table, so a test that adds locations sees one more row in CountOptionRows.
  int32_t AddLocation(const QString& name) {
    LocationRecord location{};
    location.AFID_LOC = NewRecordId(db_, kTableLocations, 1);
    location.MODIFIED = kNewRow;
    CopyToField(location.NAME, name);
    GetNowTimestamp(location.TIMESTAMP);
    EXPECT_EQ(WriteLocation(db_, location), 1);
    return location.AFID_LOC;
  }

  int32_t AddContact(const QString& name) {
    auto contact = std::make_unique<ContactRecord>();
    contact->AFID_CON = NewRecordId(db_, kTableContacts, 1);
    contact->MODIFIED = kNewRow;
    CopyToField(contact->NAME, name);
    GetNowTimestamp(contact->TIMESTAMP);
    EXPECT_EQ(WriteContact(db_, *contact, false), 1);
    return contact->AFID_CON;
  }

  // Counts every row of the options table, key counters included, not just those the dialogs
  // write. The number comes back through the count pointer near the end of the argument list.
  int CountOptionRows() {
    int32_t count = 0;
    ColumnBinding bindings[2] = {};
    bindings[0].ordinal = 1;
    fnODBCProcessRecord(db_, u"", kTableOptions, kOpCount, TableList, bindings, nullptr, 0, 0, 0, &count, nullptr);
    return count;
  }

  // Size classes run from 1, while customNames runs from 0: class 1 shows customNames[0] and class
  // 8 shows customNames[7].
  static QString NameText(QDialog& dialog, int sizeClass) {
    return Control<QLineEdit>(dialog, EggOptionsDlg::NameField(sizeClass))->text();
  }

  // An answer has to be planned before the action that raises its box, because the box appears
  // inside that call. boxes() keeps growing through a test, so the expected sizes are running
  // totals.
  UiScript ui;
};

TEST_F(FarmOptionsTest, EggOptionsOfANewFarmFollowTheCountryAndSayTheyMustBeSet) {
  SetRegionalState(RegionalStateForLocale(1031));  // Germany: Europe, grams
  EggSettings settings;
  LoadEggSettings(db_, settings);
  // The first-use message comes up while the dialog is being constructed, so its answer must
  // already be waiting here.
  ui.planAnswer(IDOK);
  EggOptionsDlg dialog(db_, settings);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "Options must be set before first use");
  EXPECT_EQ(Control<QComboBox>(dialog, EggOptionsDlg::kRegion)->currentText(), "Europe");
  EXPECT_TRUE(Control<QRadioButton>(dialog, EggOptionsDlg::kGrams)->isChecked());
  EXPECT_EQ(NameText(dialog, 4), "Medium");
  Press(dialog, EggOptionsDlg::kCancel);
  EXPECT_EQ(CountOptionRows(), 0);

  // Marks the dialog as opened from the menu, which silences the first-use message. The box count
  // therefore stays at the 1 left by the first dialog.
  settings.fromOptionsMenu = 1;
  EggOptionsDlg fromMenu(db_, settings);
  EXPECT_EQ(ui.boxes().size(), 1u) << "no message from the Options menu";
}

TEST_F(FarmOptionsTest, EggSizeColumnsFollowTheSchemeUnitAndRange) {
  EggSettings settings;
  settings.fromOptionsMenu = 1;
  settings.scheme = kEggRegionUnitedStates;
  CopyToField(settings.customNames[0], "Tiny");
  CopyToField(settings.customNames[7], "Huge");
  EggOptionsDlg dialog(db_, settings);
  dialog.show();
  EXPECT_EQ(NameText(dialog, 1), "Peewee");
  // The United States scheme has no grade for classes 5 and 8, so their names stay blank and six
  // of the eight classes are named.
  EXPECT_EQ(NameText(dialog, 5), "");
  EXPECT_EQ(NameText(dialog, 8), "");
  for (int c = 1; c <= kEggSizeClasses; ++c)
    EXPECT_EQ(Control<QLineEdit>(dialog, EggOptionsDlg::GenericField(c))->text(),
              EggSizeClassText(kEggRegionGeneric, 0, 1, c, 0));
  // The loop above only compares the column with the shared text function; this literal pins the
  // real wording. The generic number counts down as the class goes up: class 1 is Size 7 and class
  // 8 is Size 0.
  EXPECT_EQ(Control<QLineEdit>(dialog, EggOptionsDlg::GenericField(1))->text(), "Size 7 (<1.59oz)");
  EXPECT_TRUE(Control<QLineEdit>(dialog, EggOptionsDlg::NameField(1))->isReadOnly());

  // The generic column showed weights from the start, so the unit alone changes it. The scheme's
  // own names gain a weight only once the include box is ticked as well.
  Press(dialog, EggOptionsDlg::kGrams);
  Press(dialog, EggOptionsDlg::kIncludeWeight);
  EXPECT_EQ(NameText(dialog, 1), "Peewee (>35g)");
  EXPECT_EQ(Control<QLineEdit>(dialog, EggOptionsDlg::GenericField(8))->text(), "Size 0 (>75g)");

  auto* region = Control<QComboBox>(dialog, EggOptionsDlg::kRegion);
  region->setCurrentIndex(region->findText("Custom"));
  EXPECT_EQ(NameText(dialog, 1), "Tiny");
  EXPECT_EQ(NameText(dialog, 8), "Huge");
  EXPECT_FALSE(Control<QLineEdit>(dialog, EggOptionsDlg::NameField(1))->isReadOnly());
  EXPECT_FALSE(Control(dialog, EggOptionsDlg::kIncludeWeight)->isVisibleTo(&dialog));
  // This text lives only in the edit. Leaving Custom and returning refills the edits from the
  // settings record, where customNames[1] is empty, so the typed name is gone.
  Control<QLineEdit>(dialog, EggOptionsDlg::NameField(2))->setText("typed");
  region->setCurrentIndex(region->findText("Europe"));
  region->setCurrentIndex(region->findText("Custom"));
  EXPECT_EQ(NameText(dialog, 2), "") << "the saved custom names come back";
  SaveScreenshot(dialog, "egg-options");
}

TEST_F(FarmOptionsTest, CustomNamesAreCheckedBeforeAnythingIsWritten) {
  // Puts exactly one row in the options table, the baseline for the later check that refused names
  // wrote nothing.
  WriteOptionNumber(db_, kOptionEggScheme, kEggRegionUnitedStates);
  EggSettings settings;
  settings.fromOptionsMenu = 1;
  LoadEggSettings(db_, settings);
  EggOptionsDlg dialog(db_, settings);
  auto* region = Control<QComboBox>(dialog, EggOptionsDlg::kRegion);
  region->setCurrentIndex(region->findText("Custom"));
  dialog.show();
  // QApplication::focusWidget() reports a widget only while the window is active, so the dialog is
  // activated and events are processed before the focus checks.
  dialog.activateWindow();
  QApplication::processEvents();
  ui.planAnswer(IDOK);
  Press(dialog, EggOptionsDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, "At least one value must be entered");
  EXPECT_EQ(ui.boxes()[0].title, "Custom");
  EXPECT_EQ(QApplication::focusWidget(), Control(dialog, EggOptionsDlg::NameField(1)));

  Control<QLineEdit>(dialog, EggOptionsDlg::NameField(2))->setText("Large");
  // Differs from class 2 in case and outer blanks only, yet counts as a duplicate. The focus then
  // goes to the first of the pair, class 2.
  Control<QLineEdit>(dialog, EggOptionsDlg::NameField(6))->setText(" large ");
  ui.planAnswer(IDOK);
  Press(dialog, EggOptionsDlg::kOk);
  ASSERT_EQ(ui.boxes().size(), 2u);
  EXPECT_EQ(ui.boxes()[1].text, "Value is duplicated");
  EXPECT_EQ(QApplication::focusWidget(), Control(dialog, EggOptionsDlg::NameField(2)));
  EXPECT_EQ(CountOptionRows(), 1) << "only the scheme written before";
  EXPECT_TRUE(dialog.isVisible());

  // No answer is planned because this OK must pass without a box. The outer blanks are dropped on
  // saving: class 6 ends up in customNames[5] as "Grand".
  Control<QLineEdit>(dialog, EggOptionsDlg::NameField(6))->setText(" Grand ");
  Press(dialog, EggOptionsDlg::kOk);
  EXPECT_EQ(dialog.result(), 1);
  EggSettings stored;
  LoadEggSettings(db_, stored);
  EXPECT_EQ(stored.scheme, kEggRegionCustom);
  EXPECT_EQ(QString::fromUtf16(stored.customNames[1]), "Large");
  EXPECT_EQ(QString::fromUtf16(stored.customNames[5]), "Grand");
  EXPECT_EQ(QString::fromUtf16(settings.customNames[5]), "Grand") << "the caller's record follows";
}

TEST_F(FarmOptionsTest, EggOptionsWriteOnlyWhatChangedAndTheLocationByItsKey) {
  AddLocation("Barn");
  const int32_t coop = AddLocation("Coop");
  EggSettings settings;
  settings.fromOptionsMenu = 1;
  settings.scheme = kEggRegionGeneric;  // never stored by the dialog: shows no region
  {
    EggOptionsDlg dialog(db_, settings);
    EXPECT_EQ(Control<QComboBox>(dialog, EggOptionsDlg::kRegion)->currentIndex(), -1);
    EXPECT_EQ(NameText(dialog, 6), "Extra Large");
    auto* location = Control<QComboBox>(dialog, FarmOptionsDlg::kLocation);
    // Two locations give three rows, so a row's index is not a location's number; the test finds
    // Coop by its text and expects its key to be stored.
    EXPECT_EQ(location->count(), 3);
    location->setCurrentIndex(location->findText("Coop"));
    EXPECT_FALSE(Control(dialog, FarmOptionsDlg::kNow)->isEnabled());
    // Today has to be pressed before Now, since the time box is disabled until the date box is
    // ticked.
    Press(dialog, FarmOptionsDlg::kToday);
    Press(dialog, FarmOptionsDlg::kNow);
    Press(dialog, EggOptionsDlg::kOk);
  }
  EggSettings stored;
  LoadEggSettings(db_, stored);
  EXPECT_EQ(stored.scheme, kEggRegionUnitedStates);
  EXPECT_EQ(stored.location, coop);
  EXPECT_EQ(stored.today, 1);
  EXPECT_EQ(stored.now, 1);
  EXPECT_EQ(CountOptionRows(), 5) << "scheme, location, today and now, and the locations' key counter";

  // The first dialog's OK also updated the caller's settings, so this one opens with both boxes
  // ticked and the first press unticks. Ticking both again returns to the loaded values, which
  // leaves nothing to save.
  EggOptionsDlg again(db_, settings);
  Press(again, FarmOptionsDlg::kToday);  // unticking Today's Date also unticks Time
  EXPECT_FALSE(Control<QCheckBox>(again, FarmOptionsDlg::kNow)->isChecked());
  Press(again, FarmOptionsDlg::kToday);
  Press(again, FarmOptionsDlg::kNow);
  Press(again, EggOptionsDlg::kOk);
  EXPECT_EQ(CountOptionRows(), 5) << "nothing changed, nothing new written";
}

TEST_F(FarmOptionsTest, AWriteThatFailsIsReportedAndTheDialogStaysOpen) {
  EggSettings settings;
  settings.fromOptionsMenu = 1;
  LoadEggSettings(db_, settings);
  // Meant for the failure report raised by OK; opened as from the menu, the dialog shows no
  // first-use message that would use it up.
  ui.planAnswer(IDOK);
  sqlite3* other = nullptr;
  {
    EggOptionsDlg dialog(db_, settings);
    dialog.show();
    // Another program holds the farm in a long write.
    ASSERT_EQ(sqlite3_open(farmPath().toUtf8().constData(), &other), SQLITE_OK);
    // An exclusive transaction on a second connection keeps the dialog's connection from writing
    // until the rollback below. It is held until the dialog is gone, then released before the
    // fixture is torn down.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Press(dialog, FarmOptionsDlg::kToday);
    Press(dialog, EggOptionsDlg::kOk);
    EXPECT_TRUE(dialog.isVisible()) << "closed as if saved";
    EXPECT_EQ(dialog.result(), 0);
  }
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(settings.today, 0) << "the settings say what the farm holds";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
}

TEST_F(FarmOptionsTest, MilkingOptionsKeepHowUnitAndMilkers) {
  SetRegionalState(RegionalStateForLocale(2057));  // metric
  const int32_t ann = AddContact("Ann");
  const int32_t bob = AddContact("Bob");
  MilkingSettings settings;
  LoadMilkingSettings(db_, settings);
  EXPECT_EQ(settings.unit, kMilkUnitNotSet);
  // A deliberately untidy list: outer blanks, an empty entry and one that is no number. Just the
  // two real keys survive, and the rows come out as Ann, Bob although Bob's key stands first.
  CopyToField(settings.milkers, QString(" %1,, x ,%2 ").arg(bob).arg(ann));
  ui.planAnswer(IDOK);
  MilkingOptionsDlg dialog(db_, settings);
  dialog.show();
  EXPECT_EQ(ui.boxes().size(), 1u) << "the unit is not set yet";
  EXPECT_TRUE(Control<QRadioButton>(dialog, MilkingOptionsDlg::UnitButton(kMilkKilograms))->isChecked());
  EXPECT_TRUE(Control<QRadioButton>(dialog, MilkingOptionsDlg::kHowUnspecified)->isChecked());
  auto* milkers = Control<RecordListView>(dialog, MilkingOptionsDlg::kMilkers);
  ASSERT_EQ(milkers->records()->count(), 2);
  EXPECT_EQ(milkers->records()->cellText(0, 0), "Ann");
  EXPECT_EQ(milkers->records()->cellText(1, 0), "Bob");
  EXPECT_FALSE(Control(dialog, MilkingOptionsDlg::kRemoveMilker)->isVisibleTo(&dialog));
  // Row 1 is Bob. Selecting him brings up the Remove button, which asks for confirmation, so Ann's
  // key alone is stored at the end.
  SelectListRow(milkers, 1);
  EXPECT_TRUE(Control(dialog, MilkingOptionsDlg::kRemoveMilker)->isVisibleTo(&dialog));
  ui.planAnswer(IDYES);
  Press(dialog, MilkingOptionsDlg::kRemoveMilker);
  SaveScreenshot(dialog, "milking-options");
  Press(dialog, MilkingOptionsDlg::kByMachine);
  Press(dialog, MilkingOptionsDlg::UnitButton(kMilkLiters));
  Press(dialog, MilkingOptionsDlg::kOk);

  MilkingSettings stored;
  LoadMilkingSettings(db_, stored);
  EXPECT_EQ(stored.how, kMilkByMachine);
  EXPECT_EQ(stored.unit, kMilkLiters);
  EXPECT_EQ(QString::fromUtf16(stored.milkers), QString::number(ann));
}

TEST(MilkerKeys, SplitAndJoin) {
  EXPECT_EQ(SplitMilkerKeys(u"12,,x,7"), (std::vector<int32_t>{12, 7}));
  EXPECT_EQ(SplitMilkerKeys(u""), std::vector<int32_t>{});
  std::vector<int32_t> many(60, 1234);  // 60 keys of 4 digits need 299 characters
  const QString joined = JoinMilkerKeys(many);
  // Each key takes five characters with its comma, so 51 keys fill 255 exactly and the other nine
  // are left out. Splitting ignores the empty entry after the last comma and finds 51 keys again.
  EXPECT_EQ(joined.size(), 255);
  EXPECT_EQ(SplitMilkerKeys(reinterpret_cast<const char16_t*>(joined.utf16())).size(), 51u);
  EXPECT_TRUE(joined.endsWith("1234,")) << "the comma before the keys left out stays";
}

}  // namespace
