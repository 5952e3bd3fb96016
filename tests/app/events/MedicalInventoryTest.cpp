/*
 * Exercises the medical inventory and medication dialogs against a farm database: the item editor
 * in its four modes, the inventory list with its Depleted, Edit and Copy buttons, and the
 * medication editor and list. SetUp stores Penicillin and the unit ml, and AddItem writes items
 * that refer to both. Editors are mostly built directly and pressed; lists block inside their Show
 * functions, so ui.planDialog queues a handler that works the list and must close it. Results are
 * read back with StoredOne and Stored, and Reminders gives the dates kept in dbReminder for an
 * item.
 */
#include "core/texts/TextUtil.h"
#include "app/events/EventsFixture.h"
#include "support/AmountCases.h"

#include "events/MedInventoryList.h"
#include "events/MedInventoryDlg.h"
#include "events/Medications.h"
#include "db/events/MedInventoryRules.h"

#include "core/quantities/DecimalAmount.h"
#include "core/settings/RegionalState.h"
#include "core/texts/TextBuffer.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "db/events/EventTypes.h"
#include "db/queries/Queries.h"
#include "db/queries/QueryIo.h"
#include "db/reminders/RecordReminders.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListExport.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

class MedicalInventoryTest : public EventsTest {
 protected:
  // The tests choose Penicillin and ml by name in the editor's combo boxes, so both rows have to
  // exist before an editor is built.
  void SetUp() override {
    EventsTest::SetUp();
    penicillin_ = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) { CopyToField(m.NAME, u"Penicillin"); });
    ml_ = Add<ListEntryRecord>(kTableLists, [](ListEntryRecord& l) {
      CopyToField(l.NAME, u"ml");
      l.TYPE = 5;
    });
  }
  // Writes the row only, without a reminder; tests that need one call UpdateMedInventoryReminder.
  // The quantity is 10.000 throughout, so a smaller remaining stands for an item partly used.
  RecordId AddItem(const char16_t* expires, const char16_t* remaining = u"10.000", int32_t flags = 0) {
    return Add<MedInventoryRecord>(kTableMedicalInventory, [&](MedInventoryRecord& i) {
      i.AFID_MEDNAME = penicillin_;
      CopyToField(i.DATE, u"a20240101");
      CopyToField(i.DATE2, expires);
      CopyToField(i.QUANTITY, u"10.000");
      i.Q_AFID_UNITS = ml_;
      CopyToField(i.REMAINING, remaining);
      i.R_AFID_UNITS = ml_;
      CopyToField(i.LOT, u"ab12");
      i.FLAGS = flags;
    });
  }
  // Read afresh on each call and trimmed of padding, so the record can go straight into an editor
  // as it is stored now.
  MedInventoryRecord Item(RecordId key) {
    MedInventoryRecord item{};
    EXPECT_TRUE(ReadRecordInto(db_, key, item, ReadMedInventory));
    TrimRecordTexts(TableList, kTableMedicalInventory, &item, {});
    return item;
  }
  // An item's reminders are those with TARGET 6 and its key in AFID_XXX. The dates are joined by
  // commas, so one date also proves that there is a single reminder, and an empty string that
  // there is none.
  QString Reminders(RecordId item) {
    return Stored(u"SELECT DATE FROM dbReminder WHERE TARGET = 6 AND AFID_XXX = %1"_s.arg(item)).join(u',');
  }
  template <class W = QWidget>
  static W* At(EditMedInventoryDlg& editor, int id) {
    return editor.dialogLayout()->template control<W>(id);
  }

  RecordId penicillin_ = 0;
  RecordId ml_ = 0;
};

TEST_F(MedicalInventoryTest, TheFourModesDifferInTitleTipAndOpenFields) {
  const RecordId stored = AddItem(u"a20301231");
  struct Case {
    const char* mode;
    bool isNew;
    int copy, updateRemaining;
    QString title, tip;
    bool quantityOpen;
  };
  // Only the fields set here tell the modes apart: New has an empty row, while Edit, Copy and
  // Update Remaining all start from the same stored item.
  const Case cases[] = {
      {"New", true, 0, 0, u"Medical Inventory (New)"_s, u"Tip: Leave Remaining"_s, true},
      {"Edit", false, 0, 0, u"Medical Inventory (Edit)"_s, u"Tip: Quantity should never change"_s, true},
      {"Copy", false, 1, 0, u"Copy Medical Inventory"_s, u"Tip: Quantity should never change"_s, true},
      {"Update Remaining", false, 0, 1, u"Update Remaining for Medical Inventory"_s,
       u"Tip: Setting Remaining to 0"_s, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    MedInventoryRow row;
    if (!c.isNew) row.item = Item(stored);
    MedInventoryEditMode mode;
    mode.copy = c.copy;
    mode.updateRemaining = c.updateRemaining;
    // The dose is passed in every mode, but only Update Remaining shows it; the others leave the
    // label empty.
    mode.doseAfter = u"2.000"_s;
    mode.doseAfterUnits = ml_;
    EditMedInventoryDlg editor(db_, row, mode);
    editor.show();
    // Only the end of the title and the start of the tip are compared; the text around them is
    // left open.
    EXPECT_TRUE(editor.windowTitle().endsWith(c.title)) << editor.windowTitle().toStdString();
    EXPECT_TRUE(At<QGroupBox>(editor, EditMedInventoryDlg::kTip)->title().startsWith(c.tip));
    EXPECT_EQ(At(editor, EditMedInventoryDlg::kQuantity)->isEnabled(), c.quantityOpen);
    // In Update Remaining the quantity is disabled and the medication list hidden together, while
    // Remaining and Depleted stay open in all four modes.
    EXPECT_EQ(At(editor, EditMedInventoryDlg::kMedicationList)->isVisible(), c.quantityOpen);
    EXPECT_TRUE(At(editor, EditMedInventoryDlg::kRemaining)->isEnabled());
    EXPECT_TRUE(At(editor, EditMedInventoryDlg::kDepleted)->isEnabled());
    EXPECT_EQ(At<QLabel>(editor, EditMedInventoryDlg::kDoseAfter)->text(),
              c.updateRemaining ? u"Dose: "_s + AmountFieldText(u"2.000") + u" ml"_s : QString());
    if (c.updateRemaining) SaveScreenshot(editor, "MedInventoryUpdateRemaining");
  }
}

TEST_F(MedicalInventoryTest, ANewItemTakesItsQuantityAsRemainingAndGetsItsExpiryReminder) {
  MedInventoryRow row;
  EditMedInventoryDlg editor(db_, row, MedInventoryEditMode{});
  editor.show();
  At<QComboBox>(editor, EditMedInventoryDlg::kMedication)->setCurrentText(u"Penicillin"_s);
  At<QLineEdit>(editor, EditMedInventoryDlg::kExpiration)->setText(FormatStoredDate(u"a20301231"_s, 0));
  // Remaining is left empty, and the save copies amount and units into it: 5 becomes 5.000 in both
  // columns.
  At<QLineEdit>(editor, EditMedInventoryDlg::kQuantity)->setText(u"5"_s);
  At<QComboBox>(editor, EditMedInventoryDlg::kQuantityUnits)->setCurrentText(u"ml"_s);
  SaveScreenshot(editor, "MedInventoryNew");
  Press(editor, EditMedInventoryDlg::kOk);
  ASSERT_EQ(editor.result(), 1) << BoxTexts().join(u'|').toStdString();
  EXPECT_EQ(StoredOne(u"SELECT QUANTITY, REMAINING, R_AFID_UNITS = Q_AFID_UNITS FROM dbMedicalInventory"_s),
            u"5.000|5.000|1"_s);
  // The save writes the new key back into row.item, which is how the reminder can be found.
  EXPECT_EQ(Reminders(row.item.AFID_MIN), u"a20301231"_s);
}

TEST_F(MedicalInventoryTest, AmountsAndExpirationAreCheckedBeforeAnythingIsWritten) {
  struct Case {
    const char* quantity;
    const char* expiration;
    QString message;
  };
  // The last case has a valid quantity, so it reaches the expiration check; the others fail at the
  // amount with the expiration left empty.
  const Case cases[] = {
      {"0", "", u"Error: Invalid value"_s},
      {"abc", "", u"Error: Invalid value"_s},
      {"1234567", "", QString::fromUtf16(kAmountTooLongText)},
      {"5", "2030", u"Error: Date must be a complete date with month, day and year only"_s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.quantity);
    MedInventoryRow row;
    EditMedInventoryDlg editor(db_, row, MedInventoryEditMode{});
    editor.show();
    At<QComboBox>(editor, EditMedInventoryDlg::kMedication)->setCurrentText(u"Penicillin"_s);
    At<QLineEdit>(editor, EditMedInventoryDlg::kQuantity)->setText(QString::fromUtf8(c.quantity));
    At<QComboBox>(editor, EditMedInventoryDlg::kQuantityUnits)->setCurrentText(u"ml"_s);
    At<QLineEdit>(editor, EditMedInventoryDlg::kExpiration)->setText(QString::fromUtf8(c.expiration));
    // Each refused OK raises one box, answered here; the editor then stays open and is destroyed
    // at the end of the round.
    ui.planAnswer(IDOK);
    Press(editor, EditMedInventoryDlg::kOk);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(BoxTexts().last(), c.message);
  }
  // SetUp stores no item, so after four refusals the table must still be empty.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbMedicalInventory"_s), u"0"_s);
}

// The amounts of an item in the machine's region (the suite runs under several).
using MedInventoryAmountsTest = MedicalInventoryTest;

// Quantity and remaining show a stored amount as the region writes numbers, an item
// saved untouched keeps both exactly, and the dose beside them is written so too; a
// typed amount is read with the region's marks or refused saying how to type it.
TEST_F(MedInventoryAmountsTest, ShowAndReadAsTheRegionWritesNumbers) {
  for (const QString& amount : kUntouchedAmounts) {
    SCOPED_TRACE(amount.toStdString());
    const RecordId key = AddItem(u"a20301231", Utf16Chars(amount));
    Exec(u"UPDATE dbMedicalInventory SET QUANTITY = '%1' WHERE AFID_MIN = %2"_s.arg(amount).arg(key).toUtf8().constData());
    MedInventoryRow row;
    row.item = Item(key);
    MedInventoryEditMode mode;
    // Update Remaining is the mode that shows the dose labels, so the same amount can be checked
    // in the fields and beside them.
    mode.updateRemaining = 1;
    mode.doseBefore = amount;
    mode.doseBeforeUnits = ml_;
    mode.doseAfter = amount;
    mode.doseAfterUnits = ml_;
    EditMedInventoryDlg editor(db_, row, mode);
    editor.show();
    EXPECT_EQ(At<QLineEdit>(editor, EditMedInventoryDlg::kQuantity)->text(), AmountFieldText(amount));
    EXPECT_EQ(At<QLineEdit>(editor, EditMedInventoryDlg::kRemaining)->text(), AmountFieldText(amount));
    EXPECT_EQ(At<QLabel>(editor, EditMedInventoryDlg::kDoseBefore)->text(),
              u"Dose Before: "_s + AmountFieldText(amount) + u" ml"_s);
    // OK without typing must not rewrite an amount through its displayed form: both columns keep
    // the text they had, digit for digit.
    Press(editor, EditMedInventoryDlg::kOk);
    ASSERT_EQ(editor.result(), 1) << BoxTexts().join(u'|').toStdString();
    EXPECT_EQ(StoredOne(u"SELECT QUANTITY, REMAINING FROM dbMedicalInventory WHERE AFID_MIN = %1"_s.arg(key)),
              amount + u'|' + amount);
  }
  for (const TypedAmount& c : TypedAmountsOf(RegionalLocale())) {
    SCOPED_TRACE(c.typed.toStdString());
    // The rounds before have left items behind, so a refusal is checked against the list of keys
    // before it and not against an empty table.
    const QStringList before = Stored(u"SELECT AFID_MIN FROM dbMedicalInventory"_s);
    MedInventoryRow row;
    EditMedInventoryDlg editor(db_, row, MedInventoryEditMode{});
    editor.show();
    At<QComboBox>(editor, EditMedInventoryDlg::kMedication)->setCurrentText(u"Penicillin"_s);
    At<QLineEdit>(editor, EditMedInventoryDlg::kQuantity)->setText(c.typed);
    At<QComboBox>(editor, EditMedInventoryDlg::kQuantityUnits)->setCurrentText(u"ml"_s);
    // An empty stored text marks input that must be refused; only then does a box appear that
    // needs an answer.
    if (c.stored.isEmpty()) ui.planAnswer(IDOK);
    Press(editor, EditMedInventoryDlg::kOk);
    if (c.stored.isEmpty()) {
      EXPECT_TRUE(editor.isVisible());
      EXPECT_EQ(BoxTexts().last(), UnclearAmountMessage());
      EXPECT_EQ(Stored(u"SELECT AFID_MIN FROM dbMedicalInventory"_s), before);
      continue;
    }
    ASSERT_EQ(editor.result(), 1) << BoxTexts().join(u'|').toStdString();
    // Remaining was not typed, so it takes over the quantity and both columns read c.stored.
    EXPECT_EQ(StoredOne(u"SELECT QUANTITY, REMAINING FROM dbMedicalInventory WHERE AFID_MIN = %1"_s.arg(row.item.AFID_MIN)),
              c.stored + u'|' + c.stored);
  }
}

TEST_F(MedicalInventoryTest, EditsMoveOrRemoveTheExpiryReminderAndKeepCaseOnlyChanges) {
  const RecordId key = AddItem(u"a20301231");
  // AddItem writes no reminder, so it is created here; the edits below must then change this one.
  ASSERT_TRUE(UpdateMedInventoryReminder(db_, Item(key)));
  const auto edit = [&](auto change) {
    MedInventoryRow row;
    // Item reads the row again for each edit, so every edit builds on the one before.
    row.item = Item(key);
    EditMedInventoryDlg editor(db_, row, MedInventoryEditMode{});
    editor.show();
    change(editor);
    Press(editor, EditMedInventoryDlg::kOk);
    EXPECT_EQ(editor.result(), 1) << BoxTexts().join(u'|').toStdString();
  };
  // ab12 to AB12 differs in case only and must still count as a change to write.
  edit([](EditMedInventoryDlg& e) { At<QLineEdit>(e, EditMedInventoryDlg::kLot)->setText(u"AB12"_s); });
  EXPECT_EQ(StoredOne(u"SELECT LOT FROM dbMedicalInventory"_s), u"AB12"_s);
  // Within the SQL text '' is one quote: the reminder's task has to carry the lot in single
  // quotes.
  EXPECT_EQ(StoredOne(u"SELECT TASK LIKE '%''AB12''%' FROM dbReminder"_s), u"1"_s);

  edit([](EditMedInventoryDlg& e) {
    At<QLineEdit>(e, EditMedInventoryDlg::kExpiration)->setText(FormatStoredDate(u"a20310630"_s, 0));
  });
  // A second reminder instead of a moved one would show as two dates joined by a comma.
  EXPECT_EQ(Reminders(key), u"a20310630"_s);

  edit([](EditMedInventoryDlg& e) { At<QLineEdit>(e, EditMedInventoryDlg::kRemaining)->setText(u"0"_s); });
  // A remaining amount of 0 also sets FLAGS to 1, without the Depleted box being pressed.
  EXPECT_EQ(StoredOne(u"SELECT REMAINING, FLAGS FROM dbMedicalInventory"_s), u"0.000|1"_s);
  EXPECT_EQ(Reminders(key), QString()) << "a depleted item keeps no expiry reminder";
}

TEST_F(MedicalInventoryTest, TheDepletedButtonMarksTickedItemsAndDropsTheirReminders) {
  const RecordId first = AddItem(u"a20301231");
  const RecordId second = AddItem(u"a20311231");
  ASSERT_TRUE(UpdateMedInventoryReminder(db_, Item(first)));
  ASSERT_TRUE(UpdateMedInventoryReminder(db_, Item(second)));
  ui.planDialog([&](QDialog& d) {
    auto& list = static_cast<ListManagerDlg&>(d);
    Settle();
    RecordListModel* rows = list.list()->records();
    ASSERT_EQ(rows->count(), 2);
    // The Depleted button is hidden until a row is ticked, and it unticks the rows after its work,
    // which hides it again.
    QWidget* depleted = Control(list, ListManagerDlg::kCustomButton1);
    EXPECT_FALSE(depleted->isVisible());
    for (int n = 0; n < rows->count(); ++n)
      if (rows->recordAt<ListedRow>(n)->key == first)
        rows->setData(rows->index(n, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_TRUE(depleted->isVisible());
    SaveScreenshot(list, "MedInventoryList");
    Press(list, ListManagerDlg::kCustomButton1);
    EXPECT_FALSE(depleted->isVisible());
    EXPECT_FALSE(MedInventoryListAnyChecked(list.list()));
    // The list is modal, so ShowMedInventoryList returns only once it is closed here.
    list.reject();
  });
  ShowMedInventoryList(nullptr, db_, 0, kMedInventoryAll, 0);
  EXPECT_EQ(Stored(u"SELECT AFID_MIN, FLAGS FROM dbMedicalInventory ORDER BY AFID_MIN"_s),
            (QStringList{u"%1|1"_s.arg(first), u"%1|0"_s.arg(second)}));
  EXPECT_EQ(Reminders(first), QString());
  EXPECT_EQ(Reminders(second), u"a20311231"_s);
}

// The inventory list shows quantity, remaining and cost as the region writes numbers
// (as the editor shows them), and a click on their columns orders the items by number:
// "9.5" before "10", "-3" first, whatever the shown digits and marks.
TEST_F(MedInventoryAmountsTest, TheListShowsAmountsAsTheRegionWritesThemAndSortsThemByNumber) {
  const std::vector<QString> ascending = {u"-3"_s, u"0.0005"_s, u"1.500"_s, u"9.5"_s, u"10"_s, u"12.5"_s,
                                          u"1234.500"_s, u"999999.000"_s};
  // Added out of order, each amount in all three columns.
  for (const size_t n : {3, 7, 0, 5, 1, 6, 2, 4}) {
    // The order of insertion is 9.5, 999999.000, -3, 12.5, 0.0005, 1234.500, 1.500, 10, so a list
    // left in that order cannot pass.
    const RecordId key = AddItem(u"a20301231");
    Exec(u"UPDATE dbMedicalInventory SET QUANTITY = '%1', REMAINING = '%1', COST = '%1' WHERE AFID_MIN = %2"_s
             .arg(ascending[n])
             .arg(key)
             .toUtf8()
             .constData());
  }
  ui.planDialog([&](QDialog& d) {
    auto& list = static_cast<ListManagerDlg&>(d);
    Settle();
    RecordListView* view = list.list();
    const ListDialogParams& params = list.params();
    const auto column = [view](int c) {
      QStringList texts;
      for (int row = 0; row < view->records()->count(); ++row) texts << view->records()->cellText(row, c);
      return texts;
    };
    QStringList amounts, withUnits;
    for (const QString& amount : ascending) {
      amounts << AmountFieldText(amount);
      withUnits << AmountFieldText(amount) + u" ml"_s;
    }
    for (const int c : {6, 7, 9}) {  // quantity, remaining, cost
      SCOPED_TRACE(c);
      // Quantity and remaining carry their unit in the cell, while cost is a bare amount.
      const QStringList expected = c == 9 ? amounts : withUnits;
      SortListByColumn(list.dialogLayout(), view, c, params.sortSlot,
                       [&](const void* a, const void* b) { return params.compare(a, b, &list); });
      // The sort may come out reversed if the column was already sorted. The amounts are all
      // different, so the first cell, -3 or 999999.000, is enough to tell the direction.
      if (column(c).first() != expected.first())  // a second click on the sorted column reverses
        SortListByColumn(list.dialogLayout(), view, c, params.sortSlot,
                         [&](const void* a, const void* b) { return params.compare(a, b, &list); });
      EXPECT_EQ(column(c), expected);
    }
    // Its export writes these three as amounts, a spreadsheet's numbers, and every other
    // column as the texts they are.
    const ExportTable exported = ExportTableFromList(*view);
    for (size_t c = 0; c < exported.columns.size(); ++c)
      EXPECT_EQ(exported.columns[c].amounts, c == 6 || c == 7 || c == 9) << c;
    list.reject();
  });
  ShowMedInventoryList(nullptr, db_, 0, kMedInventoryAll, 0);
}

// The list keeps what it shows: an item changed behind it since the fill (in another
// window or program) is opened by Edit and Copy as stored now, and its row shows it as
// saved; the order of a sort is that of the texts the list shows.
TEST_F(MedicalInventoryTest, EditAndCopyOpenTheItemAsStoredNow) {
  const RecordId key = AddItem(u"a20301231");
  AddItem(u"a20311231");
  ui.planDialog([&](QDialog& d) {
    auto& list = static_cast<ListManagerDlg&>(d);
    Settle();
    RecordListView* view = list.list();
    ASSERT_EQ(view->records()->count(), 2);
    // The change bypasses the list, whose rows still hold ab12 as the lot and no comment.
    Exec(QStringLiteral("UPDATE dbMedicalInventory SET LOT = 'zz99', COMMENT = 'stored note' WHERE AFID_MIN = %1")
             .arg(key)
             .toUtf8()
             .constData());
    // Looked up by key each time, since a save may move the row; -1 means that the item is not
    // listed.
    const auto rowOf = [view](RecordId item) {
      for (int n = 0; n < view->records()->count(); ++n)
        if (view->records()->recordAt<ListedRow>(n)->key == item) return n;
      return -1;
    };
    SelectListRow(view, rowOf(key));
    // Each editor opened: its lot and comment.
    QStringList shown;
    // Records what the opened editor shows and then closes it with the given button. The plans
    // below capture it by reference, which holds because both editors open while this handler is
    // still running.
    const auto look = [&shown](QDialog& dialog, int button) {
      auto& editor = static_cast<EditMedInventoryDlg&>(dialog);
      shown << At<QLineEdit>(editor, EditMedInventoryDlg::kLot)->text() + u'|' +
                   At<QPlainTextEdit>(editor, EditMedInventoryDlg::kComment)->toPlainText();
      Press(editor, button);
    };
    ui.planDialog([&](QDialog& editor) { look(editor, EditMedInventoryDlg::kOk); });
    Press(list, ListManagerDlg::kEditButton);
    EXPECT_EQ(view->records()->cellText(rowOf(key), 5), u"zz99"_s);
    EXPECT_EQ(view->records()->cellText(rowOf(key), 10), u"stored note"_s);
    SelectListRow(view, rowOf(key));
    ui.planDialog([&](QDialog& editor) { look(editor, EditMedInventoryDlg::kCancel); });
    // The copy is cancelled and must leave no extra row: the count at the end is 2, not 3.
    Press(list, ListManagerDlg::kCopyButton);
    EXPECT_EQ(shown, (QStringList{u"zz99|stored note"_s, u"|stored note"_s})) << "a copy starts a fresh purchase";
    list.reject();
  });
  ShowMedInventoryList(nullptr, db_, 0, kMedInventoryAll, 0);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbMedicalInventory"_s), u"2"_s);
}

TEST_F(MedicalInventoryTest, ACopyStartsAFreshPurchaseAndACancelledCopyIsRemoved) {
  // The source is depleted with 3.000 of 10.000 left, so each value that the copy resets can be
  // told from a value merely copied.
  const RecordId stored = AddItem(u"a20301231", u"3.000", kMedInventoryDepleted);
  MedInventoryRecord copy = Item(stored);
  ASSERT_TRUE(InsertMedInventoryCopy(db_, copy));
  char16_t today[16] = {};
  GetTodayStoredDate(today, 16);
  // The copy is dated today, without expiry or lot, with the full quantity of 10.000 remaining and
  // FLAGS back at 0.
  EXPECT_EQ(StoredOne(u"SELECT DATE, DATE2, LOT, REMAINING, FLAGS FROM dbMedicalInventory WHERE AFID_MIN = %1"_s.arg(
                copy.AFID_MIN)),
            QString::fromUtf16(today) + u"|||10.000|0"_s);
  ASSERT_TRUE(DeleteMedInventoryWithReminders(db_, copy.AFID_MIN));
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbMedicalInventory"_s), u"1"_s);
}

TEST_F(MedicalInventoryTest, TheDefaultOptionIsOnOnlyForOne) {
  // Only 1 counts as on, so 2 gives 0 although it is not zero.
  for (auto [value, expected] : {std::pair{1u, 1}, std::pair{2u, 0}, std::pair{0u, 0}}) {
    WriteRegistryDword(nullptr, ProductKeyPath, &value, kDefaultsSubKey, u"DefaultMIN");
    EXPECT_EQ(ReadDefaultMedInventory(), expected) << value;
  }
}

TEST_F(MedicalInventoryTest, AMedicationNameIsUniqueWithoutRegardToCaseButMayChangeCase) {
  // The zero key makes it a new medication, so the stored Penicillin counts as another row.
  MedicationRecord fresh{};
  EditMedicationDlg duplicate(db_, fresh);
  duplicate.show();
  Control<QLineEdit>(duplicate, EditMedicationDlg::kBrandName)->setText(u"PENICILLIN"_s);
  ui.planAnswer(IDOK);
  Press(duplicate, EditMedicationDlg::kOk);
  EXPECT_TRUE(duplicate.isVisible());
  EXPECT_EQ(BoxTexts().last(), u"This value already exists in the database"_s);

  MedicationRecord stored{};
  // Here the record is the stored Penicillin itself, so its own name is no duplicate and the new
  // case is saved.
  ASSERT_TRUE(ReadRecordInto(db_, penicillin_, stored, ReadMedication));
  TrimRecordTexts(TableList, kTableMedications, &stored, {});
  EditMedicationDlg rename(db_, stored);
  rename.show();
  Control<QLineEdit>(rename, EditMedicationDlg::kBrandName)->setText(u"PENICILLIN"_s);
  SaveScreenshot(rename, "MedicationEdit");
  Press(rename, EditMedicationDlg::kOk);
  EXPECT_EQ(rename.result(), 1);
  EXPECT_EQ(StoredOne(u"SELECT NAME FROM dbMeds"_s), u"PENICILLIN"_s);
}

TEST_F(MedicalInventoryTest, AMedicationAnEventNamesIsNotDeleted) {
  const RecordId type = AddEventType(u"Treated", kEventClassIllness, kEventMedication);
  // The event has no animal link; its AFID_MEDNAME alone is the reference that blocks the
  // deletion.
  AddEvent(type, [&](EventRecord& e) { e.AFID_MEDNAME = penicillin_; });
  ui.planDialog([](QDialog& d) {
    auto& list = static_cast<ListManagerDlg&>(d);
    Settle();
    // Penicillin from SetUp is the only medication, so it is row 0.
    SelectListRow(list.list(), 0);
    Press(list, ListManagerDlg::kDeleteButton);
    EXPECT_EQ(list.list()->records()->count(), 1);
    list.reject();
  });
  // This must be planned before the list is shown: the box comes up while the handler above is
  // pressing Delete.
  ui.planAnswer(IDOK);
  ShowMedicationsList(nullptr, db_, 0, 0);
  EXPECT_EQ(BoxTexts().last(), u"Cannot delete this item as it is referenced by this Acrefield."_s);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbMeds"_s), u"1"_s);
}

// The list shows each medication's columns, orders them by the clicked column, finds a
// medication by its generic name or comment (not by its dosages), and Edit opens the
// medication as stored now: a change made behind the open list is what the editor shows
// and what the row shows after OK.
TEST_F(MedicalInventoryTest, TheMedicationsListShowsSortsFindsAndEditsTheStoredMedication) {
  const RecordId amoxil = Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) {
    CopyToField(m.NAME, u"Amoxil");
    CopyToField(m.GENERIC, u"amoxicillin");
    CopyToField(m.DOSAGES, u"5 ml per 50 kg");
  });
  Add<MedicationRecord>(kTableMedications, [](MedicationRecord& m) {
    CopyToField(m.NAME, u"Zinc spray");
    CopyToField(m.GENERIC, u"zinc oxide");
    CopyToField(m.COMMENT, u"keep from frost");
  });
  RecordId chosen = 0;
  ui.planDialog([&](QDialog& d) {
    auto& list = static_cast<ListManagerDlg&>(d);
    Settle();
    RecordListView* view = list.list();
    const auto column = [view](int c) {
      QStringList texts;
      for (int row = 0; row < view->records()->count(); ++row) texts << view->records()->cellText(row, c);
      return texts;
    };
    EXPECT_EQ(column(0), (QStringList{u"Amoxil"_s, u"Penicillin"_s, u"Zinc spray"_s}));
    EXPECT_EQ(column(5), (QStringList{u"5 ml per 50 kg"_s, QString(), QString()}));
    const ListDialogParams& params = list.params();
    const auto sortBy = [&](int c) {
      SortListByColumn(list.dialogLayout(), view, c, params.sortSlot,
                       [&](const void* a, const void* b) { return params.compare(a, b, &list); });
    };
    // The first click sorts upward, with the empty generic name of Penicillin first; the second
    // click reverses the order.
    sortBy(1);
    EXPECT_EQ(column(1), (QStringList{QString(), u"amoxicillin"_s, u"zinc oxide"_s}));
    sortBy(1);
    EXPECT_EQ(column(1), (QStringList{u"zinc oxide"_s, u"amoxicillin"_s, QString()}));

    auto* find = Control<QLineEdit>(list, ListManagerDlg::kFindEdit);
    // FROST is found in a comment whatever its case, oxicil inside amoxicillin; 50 kg occurs only
    // in the dosages and must select nothing.
    for (auto [typed, expected] : {std::pair{u"FROST"_s, u"Zinc spray"_s}, std::pair{u"oxicil"_s, u"Amoxil"_s},
                                   std::pair{u"50 kg"_s, QString()}}) {
      find->clear();
      find->setText(typed);
      const int row = GetSelectedListItem(view);
      EXPECT_EQ(row < 0 ? QString() : view->records()->cellText(row, 0), expected) << typed.toStdString();
    }

    find->clear();
    // The row is looked up again because the sorts above have moved it.
    SelectListRow(view, column(0).indexOf(u"Amoxil"_s));
    // Only the file changes; the open list still shows amoxicillin.
    Exec(("UPDATE dbMeds SET GENERIC = 'amoxicillin trihydrate' WHERE AFID_MED = " + std::to_string(amoxil)).c_str());
    ui.planDialog([](QDialog& editor) {
      EXPECT_EQ(Control<QLineEdit>(editor, EditMedicationDlg::kGenericName)->text(), u"amoxicillin trihydrate"_s);
      Control<QLineEdit>(editor, EditMedicationDlg::kBrandName)->setText(u"Amoxil LA"_s);
      Press(editor, EditMedicationDlg::kOk);
    });
    Press(list, ListManagerDlg::kEditButton);
    // The new name may have moved the row, so it is found by its text; indexOf gives -1 if it is
    // missing.
    const int edited = column(0).indexOf(u"Amoxil LA"_s);
    ASSERT_GE(edited, 0);
    EXPECT_EQ(view->records()->cellText(edited, 1), u"amoxicillin trihydrate"_s);
    SelectListRow(view, edited);
    // OK closes the list and makes the selected row's key the answer of ShowMedicationsList.
    Press(list, ListManagerDlg::kOkButton);
    Settle();
  });
  chosen = ShowMedicationsList(nullptr, db_, 0, 1);
  EXPECT_EQ(chosen, amoxil);
  EXPECT_EQ(StoredOne(u"SELECT NAME, GENERIC FROM dbMeds WHERE AFID_MED = %1"_s.arg(amoxil)),
            u"Amoxil LA|amoxicillin trihydrate"_s);
}

}  // namespace
