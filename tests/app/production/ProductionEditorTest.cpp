/*
 * Drives the milking and egg editors through their Add and Edit calls on a farm database and
 * checks the rows, groups and messages that result. A test first writes the unit or region option,
 * then plans a script with PlanEditor, and only then makes the Show call, which opens the editor,
 * runs the script and returns 1 after OK or 0 after Cancel. Stored amounts pack a number and a
 * unit code into one integer, the unit in the last digits, so many checks compare that integer
 * whole. Expected field texts go through AmountFieldText or DigitsFieldText, because the fields
 * show the region's own digits.
 */
#include "core/texts/TextUtil.h"
#include "core/quantities/DecimalAmount.h"
#include "app/events/EventsFixture.h"

#include "production/EggEditor.h"
#include "production/MilkingEditor.h"

#include "details/DetailNodes.h"
#include "options/FarmOptionsDlgs.h"

#include "core/dates/DateArithmetic.h"
#include "core/quantities/EggSizes.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/RegionalState.h"
#include "core/quantities/Quantity.h"
#include "core/quantities/QuantityEntry.h"
#include "core/quantities/QuantityText.h"
#include "core/dates/StoredDate.h"
#include "db/options/FarmOptions.h"
#include "db/production/ProductionRecords.h"
#include "db/rows/RowAccess.h"
#include "support/LanguageCases.h"
#include "support/ReadingOrder.h"
#include "ui/lists/ListView.h"
#include "support/ScopedLocale.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// A listed "<number> <unit>" with its number as the region writes it.
QString ShownNumber(const QString& listed) {
  // Splits at the first blank, so the text must have one: "1.05 gal" becomes the region's form of
  // 1.05 followed by " gal" unchanged.
  const qsizetype blank = listed.indexOf(u' ');
  return AmountFieldText(listed.left(blank)) + listed.mid(blank);
}

// The field ids belong to the layout of the editor's page, not to that of the dialog around it; OK
// and Cancel are pressed on the editor itself.
template <class W = QWidget>
W* OnPage(ProductionEditDlg& editor, int id) {
  return DialogLayout::Of(editor.page())->control<W>(id);
}

// Sets the text in one go, past the edit's validator, so it can also put in what a user could not
// type. TypeKeys is the way to test what the validator lets through.
void Type(ProductionEditDlg& editor, int id, const QString& text) { OnPage<QLineEdit>(editor, id)->setText(text); }
QString Shown(ProductionEditDlg& editor, int id) { return OnPage<QLineEdit>(editor, id)->text(); }
void Click(ProductionEditDlg& editor, int id) { OnPage<QRadioButton>(editor, id)->click(); }

// Typed key by key, as a keyboard of the locale's script types it: the edit's validator
// sees every key.
void TypeKeys(ProductionEditDlg& editor, int id, const QString& text) {
  // The events go straight to the edit, so it needs no focus. The key code is unknown on purpose
  // of the call and the character travels as the event's text, which is what lets digits of other
  // scripts through.
  auto* edit = OnPage<QLineEdit>(editor, id);
  edit->clear();
  for (QChar c : text) QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Turns a stored date such as a20240305 into the text the current region uses, so the editor can
// read it back under whichever language the test runs.
QString DateText(const char16_t* stored) { return FormatStoredDate(QString::fromUtf16(stored), 0); }

// Adds to the events fixture a cow, shortcuts for the options the editors depend on, and
// PlanEditor. The two option setters matter: with the milk unit unset, the options dialog would
// come up in place of the editor.
class ProductionTest : public EventsTest {
 protected:
  void SetUp() override {
    EventsTest::SetUp();
    cow_ = AddAnimal(u"Daisy");
  }
  // A failed assertion in here ends this helper only, and the test goes on.
  void SetMilkUnit(int unit) { ASSERT_EQ(WriteOptionNumber(db_, kOptionMilkUnit, unit), 1); }
  void SetEggRegion(int region) { ASSERT_EQ(WriteOptionNumber(db_, kOptionEggScheme, region), 1); }
  // The key is given by the caller instead of drawn from a counter, so that a milker option such
  // as "12,,0,7" can name it. The caller has to pick a key that is still free.
  RecordId AddContactWithKey(RecordId key, const char16_t* name) {
    auto contact = std::make_unique<ContactRecord>();
    contact->AFID_CON = key;
    contact->MODIFIED = kNewRow;
    CopyToField(contact->NAME, name);
    GetNowTimestamp(contact->TIMESTAMP);
    EXPECT_EQ(WriteRowRecord(db_, TableList, kTableContacts, contact.get()), 1);
    return key;
  }
  // The next dialog is the editor: `drive` works on it, then OK is pressed while it is open.
  template <class Drive>
  void PlanEditor(Drive drive, const char* screenshot = nullptr) {
    // The script is copied because it runs later, when the Show call opens the dialog and
    // PlanEditor has long returned. Whatever the script itself captured by reference must still be
    // alive at that point.
    ui.planDialog([drive, screenshot](QDialog& d) {
      // Unchecked cast: the next dialog has to be an editor. A test that expects some other dialog
      // plans it with ui.planDialog directly.
      auto& editor = static_cast<ProductionEditDlg&>(d);
      ExpectDialogWindowButtons(editor);
      Settle();
      drive(editor);
      if (screenshot) {
        editor.show();
        Settle();
        SaveScreenshot(editor, screenshot);
      }
      // A script may close the editor itself with Cancel or reject; then OK is left alone and the
      // Show call returns 0.
      if (editor.isVisible()) Press(editor, ProductionEditDlg::kOk);
    });
  }
  RecordId cow_ = 0;
};

// ---- Milking ----

TEST_F(ProductionTest, AddMilkingWritesTheRecordWithItsDefaultMilkersAndGroupsIt) {
  SetMilkUnit(kMilkLiters);
  // The empty entry and the 0 name no contact, so the editor starts with two milkers, the contacts
  // 12 and 7 added below.
  ASSERT_EQ(WriteOptionText(db_, kOptionMilkers, u"12,,0,7"), 1);
  ASSERT_EQ(WriteOptionNumber(db_, kOptionMilkHow, kMilkByMachine), 1);
  AddContactWithKey(12, u"Ann");
  AddContactWithKey(7, u"Bob");
  PlanEditor(
      [](ProductionEditDlg& editor) {
        EXPECT_EQ(editor.windowTitle(), u"Acrefield Manager - Milking (New)"_s);
        EXPECT_EQ(editor.animals()->records()->count(), 1);
        EXPECT_EQ(Shown(editor, ProductionPage::kDate), QString()) << "today is off";
        EXPECT_TRUE(OnPage<QRadioButton>(editor, MilkingGeneralPage::kByMachine)->isChecked());
        EXPECT_TRUE(OnPage<QRadioButton>(editor, MilkingGeneralPage::UnitButton(kMilkLiters))->isChecked());
        RecordListView* milkers = static_cast<MilkingGeneralPage*>(editor.page())->milkers();
        EXPECT_EQ(milkers->records()->count(), 2);
        const auto milkerButtonsShown = [&] {
          return OnPage<QWidget>(editor, MilkingGeneralPage::kEditMilker)->isVisibleTo(&editor) &&
                 OnPage<QWidget>(editor, MilkingGeneralPage::kRemoveMilker)->isVisibleTo(&editor);
        };
        EXPECT_TRUE(milkerButtonsShown()) << "Edit and Remove start shown";
        SelectListRow(milkers, 0);
        // Row -1 clears the selection. It takes a selection and its removal to hide the two
        // buttons, since they start out shown with nothing selected.
        SelectListRow(milkers, -1);
        EXPECT_FALSE(milkerButtonsShown()) << "then they follow the selection";
        SelectListRow(milkers, 1);
        EXPECT_TRUE(milkerButtonsShown());
        Type(editor, ProductionPage::kDate, DateText(u"a20240305"));
        Type(editor, ProductionPage::kTime, u"06:30"_s);
        Type(editor, MilkingGeneralPage::kCreamWhole, u"5"_s);
        Type(editor, MilkingGeneralPage::kCreamHundredths, u"25"_s);
        Type(editor, MilkingGeneralPage::kQuantityWhole, u"12"_s);
        // A single fraction digit counts as tenths: 12 and 5 mean 12.50 litres, not 12.05.
        Type(editor, MilkingGeneralPage::kQuantityFraction, u"5"_s);
        Type(editor, ProductionPage::kComment, u"  morning  "_s);
      },
      "MilkingEditor");
  QDialog host;
  RecordListView details1(&host);
  EXPECT_EQ(ShowAddMilkingDialog(nullptr, db_, &details1, cow_), 1);
  // 12.5 litres is 12500 millilitres, times 100 plus the litre code 4: 1250004. Cream is kept in
  // hundredths of a percent, so 5 and 25 give 525, and the comment has lost its outer blanks.
  EXPECT_EQ(Stored(u"SELECT AFID_ANI, DATE, HOW, CREAM, QUANTITY, COMMENT FROM dbMilking"_s),
            QStringList{QStringLiteral("%1|a20240305|2|525|1250004|morning").arg(cow_)});
  // The default milkers were saved as links of their own, one for each contact, with TARGET 5
  // marking a link to a milking.
  EXPECT_EQ(Stored(u"SELECT AFID_CON FROM dbContactXref WHERE TARGET = 5 AND TYPE = 32 ORDER BY AFID_CON"_s),
            (QStringList{u"7"_s, u"12"_s}));
  ASSERT_EQ(details1.records()->count(), 1);
  // The list does not get the milking as a bare row but a group node around it, here with a count
  // of 1.
  EXPECT_EQ(DetailNodeAt(&details1, 0)->kind, kRowMilking);
  EXPECT_EQ(DetailNodeAt(&details1, 0)->recordAs<MilkingBlock>()->group.count, 1);
}

TEST_F(ProductionTest, MilkingUnitSwitchesConvertWhatWasTyped) {
  SetMilkUnit(kMilkPoundsOunces);
  // Milk weighs 8.6 pounds per US gallon.
  const struct {
    int from;
    const char16_t* whole;
    const char16_t* fraction;
    int to;
    const char16_t* wholeAfter;
    const char16_t* fractionAfter;
  } cases[] = {
      {kMilkPoundsOunces, u"17", u"3", kMilkGallons, u"2", u"0"},
      {kMilkPoundsOunces, u"8", u"10", kMilkLiters, u"3", u"80"},
      {kMilkGallons, u"1", u"00", kMilkPoundsOunces, u"8", u"10"},
      {kMilkKilograms, u"1", u"000", kMilkPoundsOunces, u"2", u"3"},
      {kMilkLiters, u"3", u"79", kMilkQuarts, u"4", u"0"},
  };
  // Worked in ounces: 17 lb 3 oz is 275 oz, and at 137.6 oz per gallon that is 1.9985, shown as 2
  // and 0. One gallon rounds to 138 oz, which is 8 lb 10 oz.
  for (const auto& c : cases) {
    PlanEditor([&c](ProductionEditDlg& editor) {
      // The starting unit is chosen before the amount is typed, so the typed amount goes through
      // one conversion only, the one under test.
      Click(editor, MilkingGeneralPage::UnitButton(c.from));
      Type(editor, MilkingGeneralPage::kQuantityWhole, QString::fromUtf16(c.whole));
      Type(editor, MilkingGeneralPage::kQuantityFraction, QString::fromUtf16(c.fraction));
      Click(editor, MilkingGeneralPage::UnitButton(c.to));
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kQuantityWhole), AmountFieldText(c.wholeAfter)) << c.from << c.to;
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kQuantityFraction), AmountFieldText(c.fractionAfter))
          << c.from << c.to;
      // A milking without a date is refused, so even a test about units has to supply one before
      // PlanEditor presses OK.
      Type(editor, ProductionPage::kDate, DateText(u"a20240305"));
    });
    ASSERT_EQ(ShowAddMilkingDialog(nullptr, db_, nullptr, cow_), 1);
  }
  // The unit code is the last two digits of the amount. MIN + 1 picks the second milking saved,
  // the case that switches to litres, and relies on keys being handed out one after another.
  EXPECT_EQ(StoredOne(u"SELECT QUANTITY % 100 FROM dbMilking WHERE AFID_MLK = (SELECT MIN(AFID_MLK) + 1 FROM dbMilking)"_s),
            u"4"_s)
      << "a milking switched to litres is stored in litres";
}

TEST_F(ProductionTest, MilkingFieldErrorsKeepTheEditorOpenAndWriteNothing) {
  SetMilkUnit(kMilkLiters);
  // A date that can be read but is partial or approximate gets a different message from one that
  // cannot be read or does not exist, such as February 29 in 2023. The last row has a good date,
  // so that the time is what fails.
  const struct {
    const char16_t* date;
    const char16_t* time;
    const char16_t* title;
    const char16_t* message;
  } cases[] = {
      {u"", u"", u"Date", u"Error: Missing information"},
      {u"2024", u"", u"Date", u"Error: Date must be a complete date with month, day and year only"},
      {u"about 5 March 2024", u"", u"Date", u"Error: Date must be a complete date with month, day and year only"},
      {u"no date here", u"", u"Date", u"Error: Invalid value"},
      {u"2/29/2023", u"", u"Date", u"Error: Invalid value"},
      {u"2/30/2024", u"", u"Date", u"Error: Invalid value"},
      {u"5 March 2024", u"25:99", u"Time", u"Error: Invalid value"},
  };
  for (const auto& c : cases) {
    PlanEditor([&](ProductionEditDlg& editor) {
      Type(editor, ProductionPage::kDate, QString::fromUtf16(c.date));
      Type(editor, ProductionPage::kTime, QString::fromUtf16(c.time));
      // The error box opens inside the press of OK, so its answer is planned first.
      ui.planAnswer(IDOK);
      Press(editor, ProductionEditDlg::kOk);
      EXPECT_TRUE(editor.isVisible()) << QString::fromUtf16(c.date).toStdString();
      ASSERT_FALSE(ui.boxes().empty());
      EXPECT_EQ(ui.boxes().back().title, QString::fromUtf16(c.title));
      EXPECT_EQ(ui.boxes().back().text, QString::fromUtf16(c.message));
      // Closes the editor by hand; otherwise PlanEditor would press OK again on the same bad
      // fields with no answer planned.
      Press(editor, ProductionEditDlg::kCancel);
    });
    EXPECT_EQ(ShowAddMilkingDialog(nullptr, db_, nullptr, cow_), 0);
  }
  // Counted after all the cases, so a row written by any one of the refused saves would show.
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbMilking"_s), u"0"_s);
}

TEST_F(ProductionTest, EditingAMilkingWritesOnlyWhatChanged) {
  SetMilkUnit(kMilkLiters);
  const auto store = [&](uint32_t quantity) {
    return Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      m.AFID_ANI = cow_;
      CopyToField(m.DATE, u"a20240305");
      m.QUANTITY = static_cast<int32_t>(quantity);
      m.CREAM = 505;
      // An old, fixed time stamp serves as a tripwire: a write replaces it, so finding it
      // unchanged proves the row was left alone.
      CopyToField(m.TIMESTAMP, u"20000101000000");
    });
  };
  auto record = std::make_unique<MilkingRecord>();
  ASSERT_TRUE(ReadRecordInto(db_, store(MakeQuantity(2500, kUnitLiters)), *record, ReadMilking));
  PlanEditor([](ProductionEditDlg& editor) {
    EXPECT_EQ(editor.windowTitle(), u"Acrefield Manager - Milking (Edit)"_s);
    // The hundredths need their leading zero. Shown as a bare 5 they would read as tenths, turning
    // 5.05 % into 5.50 %.
    EXPECT_EQ(Shown(editor, MilkingGeneralPage::kCreamHundredths), AmountFieldText(u"05")) << "5.05 %";
  });
  // Returns 1 although nothing was written: the result says that the editor was closed with OK,
  // not that the row changed.
  ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
  EXPECT_EQ(StoredOne(u"SELECT TIMESTAMP FROM dbMilking"_s), u"20000101000000"_s) << "nothing changed: nothing written";

  PlanEditor([](ProductionEditDlg& editor) { Type(editor, ProductionPage::kTime, u"7:15"_s); });
  ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
  EXPECT_NE(StoredOne(u"SELECT TIMESTAMP FROM dbMilking"_s), u"20000101000000"_s);
  // The edited time is stored while the amount stays at 2500 * 100 + 4 = 250004 and the cream at
  // 505.
  EXPECT_EQ(StoredOne(u"SELECT MODIFIED & 0xFF, TIME <> 0, QUANTITY, CREAM FROM dbMilking"_s), u"2|1|250004|505"_s);

  // Unit code 7 is none of the known units. The editor has to show some unit, but that alone must
  // not rewrite the stored code.
  ASSERT_TRUE(ReadRecordInto(db_, store(MakeQuantity(12, 7)), *record, ReadMilking));
  PlanEditor([](ProductionEditDlg& editor) {
    EXPECT_TRUE(OnPage<QRadioButton>(editor, MilkingGeneralPage::UnitButton(kMilkPoundsOunces))->isChecked())
        << "an unknown unit opens as pounds and ounces";
  });
  ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
  EXPECT_EQ(record->QUANTITY, static_cast<int32_t>(MakeQuantity(12, 7))) << "untouched: kept as stored";
  // Typing makes the shown unit count: 0 lb 12 oz becomes 0 lb 13 oz and is stored as 13 ounces
  // under the pounds and ounces code, and the unknown code is gone.
  PlanEditor([](ProductionEditDlg& editor) { Type(editor, MilkingGeneralPage::kQuantityFraction, u"13"_s); });
  ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
  EXPECT_EQ(record->QUANTITY, static_cast<int32_t>(MakeQuantity(13, kUnitPoundsOunces))) << "typed: as shown";
}

// A milking opened and saved with its amount untouched keeps the amount it had, however
// the rounded texts would read back; the editor shows it as the details list does.
TEST_F(ProductionTest, AnUntouchedMilkingAmountSurvivesEverySave) {
  SetMilkUnit(kMilkLiters);
  struct Case {
    uint32_t quantity;
    const char16_t* whole;
    const char16_t* fraction;
    const char16_t* listed;
  };
  // Gallons and quarts are stored in fluid ounces, 128 and 32 to the unit, and litres in
  // millilitres. So 134 shows as 134 / 128 = 1.047, rounded to 1.05, and 1234 ml shows as 1.23,
  // which would read back as 1230.
  const Case cases[] = {
      {MakeQuantity(134, kUnitGallons), u"1", u"05", u"1.05 gal"},  // 1.05 gal typed: read back as 1.04 before
      {MakeQuantity(34, kUnitGallons), u"0", u"27", u"0.27 gal"},   // 1 l switched to gallons
      {MakeQuantity(41, kUnitQuarts), u"1", u"28", u"1.28 qt"},
      {MakeQuantity(1234, kUnitLiters), u"1", u"23", u"1.23 l"},    // written by another program
      {MakeQuantity(150000, kUnitLiters), u"150", u"00", u"150 l"},  // more digits than can be typed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.listed).toStdString());
    const RecordId key = Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      m.AFID_ANI = cow_;
      CopyToField(m.DATE, u"a20240305");
      m.QUANTITY = static_cast<int32_t>(c.quantity);
    });
    char16_t listed[64] = {};
    // The details list formats the same stored number; its text and the editor's two fields must
    // agree on the rounding.
    FormatQuantity(c.quantity, listed, 64, 0);
    EXPECT_EQ(QString::fromUtf16(listed), ShownNumber(QString::fromUtf16(c.listed)));
    auto record = std::make_unique<MilkingRecord>();
    // Three rounds, because a small loss at each save might pass unnoticed after a single one.
    for (int save = 1; save <= 3; ++save) {
      // Read from the farm again each round, so the editor starts from what the last save stored
      // and not from a record left in memory.
      ASSERT_TRUE(ReadRecordInto(db_, key, *record, ReadMilking));
      PlanEditor([&](ProductionEditDlg& editor) {
        EXPECT_EQ(Shown(editor, MilkingGeneralPage::kQuantityWhole), AmountFieldText(c.whole));
        EXPECT_EQ(Shown(editor, MilkingGeneralPage::kQuantityFraction), AmountFieldText(c.fraction));
        // Another field changes, so the record is written each time.
        Type(editor, ProductionPage::kComment, QStringLiteral("save %1").arg(save));
      });
      ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
      // The new comment proves that the row really was written; the amount must be the same
      // integer as at the start.
      EXPECT_EQ(StoredOne(QStringLiteral("SELECT QUANTITY, COMMENT FROM dbMilking WHERE AFID_MLK = %1").arg(key)),
                QStringLiteral("%1|save %2").arg(c.quantity).arg(save));
    }
  }
}

// A unit switched on an untouched amount converts the stored amount itself; switching
// back to its own unit gives it back exactly.
TEST_F(ProductionTest, AnUntouchedMilkingAmountConvertsFromItselfWhenTheUnitSwitches) {
  SetMilkUnit(kMilkLiters);
  const RecordId key = Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
    m.AFID_ANI = cow_;
    CopyToField(m.DATE, u"a20240305");
    // One litre, held as 1000 millilitres.
    m.QUANTITY = static_cast<int32_t>(MakeQuantity(1000, kUnitLiters));
  });
  auto record = std::make_unique<MilkingRecord>();
  // Through quarts and back to litres, then to gallons.
  for (auto [switches, stored] : {std::pair{std::vector<int>{kMilkQuarts, kMilkLiters}, MakeQuantity(1000, kUnitLiters)},
                                  std::pair{std::vector<int>{kMilkGallons}, MakeQuantity(34, kUnitGallons)}}) {
    // The first pass ends in litres again and leaves the row at 1000, so the gallons pass starts
    // from the same amount.
    ASSERT_TRUE(ReadRecordInto(db_, key, *record, ReadMilking));
    PlanEditor([&](ProductionEditDlg& editor) {
      // Converting the shown text would drift: 1 l is 33.8 fl oz, shown as 1.06 quarts, and 1.06
      // quarts is about 1003 ml. The way back must give 1000.
      for (int unit : switches) Click(editor, MilkingGeneralPage::UnitButton(unit));
    });
    ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
    EXPECT_EQ(record->QUANTITY, static_cast<int32_t>(stored)) << switches.size() << " (1 l is 33.8 fl oz)";
  }
}

TEST_F(ProductionTest, ATypedMilkingAmountReopensAsTheListShowsIt) {
  SetMilkUnit(kMilkGallons);
  PlanEditor([](ProductionEditDlg& editor) {
    Type(editor, ProductionPage::kDate, DateText(u"a20240305"));
    Type(editor, MilkingGeneralPage::kQuantityWhole, u"1"_s);
    // 1.05 gallons is 134.4 fl oz and is stored as 134, which is 1.047 gallons and must still be
    // listed as 1.05.
    Type(editor, MilkingGeneralPage::kQuantityFraction, u"05"_s);
  });
  ASSERT_EQ(ShowAddMilkingDialog(nullptr, db_, nullptr, cow_), 1);
  auto record = std::make_unique<MilkingRecord>();
  // This test saved one milking only, so the query without a condition finds it.
  ASSERT_TRUE(ReadRecordInto(db_, StoredOne(u"SELECT AFID_MLK FROM dbMilking"_s).toInt(), *record, ReadMilking));
  char16_t listed[64] = {};
  FormatQuantity(static_cast<uint32_t>(record->QUANTITY), listed, 64, 0);
  EXPECT_EQ(QString::fromUtf16(listed), ShownNumber(u"1.05 gal"_s));
  PlanEditor([&listed](ProductionEditDlg& editor) {
    // Joins the two fields with the region's decimal mark and compares them with the list's text
    // up to its first blank, that is, without the unit.
    EXPECT_EQ(Shown(editor, MilkingGeneralPage::kQuantityWhole) + PairSeparatorText(u'.') +
                  Shown(editor, MilkingGeneralPage::kQuantityFraction),
              QString::fromUtf16(listed).section(u' ', 0, 0));
  });
  ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
}

// Values another program stored that the edits cannot hold as typed (a cream of more
// digits than its edit takes, or negative; an egg count of more than four digits, or
// negative) survive an edit of another field; 5.05 % shows as 5 and 05.
TEST_F(ProductionTest, StoredCreamAndEggCountsSurviveAnEditOfAnotherField) {
  SetMilkUnit(kMilkLiters);
  SetEggRegion(3);
  struct Case {
    int16_t value;
    const char16_t* whole;  // the shown cream's whole percent, or the shown egg count
    const char16_t* hundredths;
  };
  // 12345 stands for 123.45 %, one digit more than usual before the point. For -5 the whole part
  // is zero, so the sign has to be shown as "-0" or it would be lost from view.
  for (const Case& c : {Case{505, u"5", u"05"}, Case{12345, u"123", u"45"}, Case{-5, u"-0", u"05"}}) {
    SCOPED_TRACE(c.value);
    const RecordId key = Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      m.AFID_ANI = cow_;
      CopyToField(m.DATE, u"a20240305");
      m.CREAM = c.value;
      m.QUANTITY = static_cast<int32_t>(MakeQuantity(1000, kUnitLiters));
    });
    auto record = std::make_unique<MilkingRecord>();
    ASSERT_TRUE(ReadRecordInto(db_, key, *record, ReadMilking));
    PlanEditor([&](ProductionEditDlg& editor) {
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kCreamWhole), AmountFieldText(QString::fromUtf16(c.whole)));
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kCreamHundredths), AmountFieldText(QString::fromUtf16(c.hundredths)));
      // Only the comment is touched, so the save writes the row while the odd cream value has to
      // pass through unchanged.
      Type(editor, ProductionPage::kComment, u"edited"_s);
    });
    ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
    EXPECT_EQ(StoredOne(QStringLiteral("SELECT CREAM, COMMENT FROM dbMilking WHERE AFID_MLK = %1").arg(key)),
              QStringLiteral("%1|edited").arg(c.value));
  }
  // The count is shown as an unsigned 16-bit number: -5 appears as 65536 - 5 = 65531. The stored
  // value must still be -5 afterwards, not the number shown.
  for (const Case& c : {Case{12345, u"12345", nullptr}, Case{-5, u"65531", nullptr}, Case{9999, u"9999", nullptr}}) {
    SCOPED_TRACE(c.value);
    const RecordId key = Add<EggRecord>(kTableEggs, [&](EggRecord& e) {
      e.AFID_ANI = cow_;
      CopyToField(e.DATE, u"a20240305");
      e.QUANTITY = c.value;
    });
    auto record = std::make_unique<EggRecord>();
    ASSERT_TRUE(ReadRecordInto(db_, key, *record, ReadEgg));
    PlanEditor([&](ProductionEditDlg& editor) {
      EXPECT_EQ(Shown(editor, EggGeneralPage::kQuantity), AmountFieldText(c.whole));
      Type(editor, EggGeneralPage::kColor, u"brown"_s);
    });
    ASSERT_EQ(ShowEditEggDialog(nullptr, db_, nullptr, 0, cow_, record.get()), 1);
    EXPECT_EQ(StoredOne(QStringLiteral("SELECT QUANTITY, COLOR FROM dbEggs WHERE AFID_EGG = %1").arg(key)),
              QStringLiteral("%1|brown").arg(c.value));
  }
}

TEST_F(ProductionTest, UnsetMilkingSettingsAskFirstAndCancellingOpensNoEditor) {
  // Handles the first dialog to appear, which is the milking options one since no unit is stored.
  // Rejecting it ends the whole Add, so no editor script is planned.
  ui.planDialog([](QDialog& d) {
    EXPECT_NE(qobject_cast<MilkingOptionsDlg*>(&d), nullptr) << "the milking options come first";
    d.reject();
  });
  // For the message that the options dialog raises while it is being built, before the script
  // above gets to see the dialog.
  ui.planAnswer(IDOK);
  EXPECT_EQ(ShowAddMilkingDialog(nullptr, db_, nullptr, cow_), 0);
  ASSERT_FALSE(ui.boxes().empty());
  EXPECT_EQ(ui.boxes().front().text, u"Options must be set before first use"_s);
}

TEST_F(ProductionTest, DeletingAMilkingTakesItsMilkerLinksAlong) {
  SetMilkUnit(kMilkLiters);
  ASSERT_EQ(WriteOptionText(db_, kOptionMilkers, u"7"), 1);
  AddContactWithKey(7, u"Bob");
  // A link with the record key 1, which the first milking of a new farm also gets. Deleting by
  // record key alone would take this one too; TARGET has to be matched as well.
  const RecordId other = Add<ContactXrefRecord>(kTableContactXref, [](ContactXrefRecord& x) {
    x.AFID_XXX = 1;
    x.AFID_CON = 7;
    x.TARGET = 2;  // an event's contact with the same record key stays
    x.TYPE = 4;
  });
  PlanEditor([](ProductionEditDlg& editor) { Type(editor, ProductionPage::kDate, DateText(u"a20240305")); });
  QDialog host;
  RecordListView details1(&host);
  ASSERT_TRUE(PrepareListView(&details1, 1020, 0));
  ASSERT_EQ(ShowAddMilkingDialog(nullptr, db_, &details1, cow_), 1);
  ASSERT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbContactXref WHERE TARGET = 5"_s), u"1"_s);

  // Row 0 is the group that holds the milking just added. The delete works on the selection, so
  // the row is selected first, and the confirmation is planned before the call.
  SelectListRow(&details1, 0);
  ui.planAnswer(IDYES);
  EXPECT_EQ(MilkingListDelete(&host, db_, &details1), 1);
  EXPECT_EQ(ui.boxes().back().text, u"Are you sure you want to delete this item?"_s);
  EXPECT_EQ(details1.records()->count(), 0);
  EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbMilking"_s), u"0"_s);
  // The milking's own link is gone and the event's link is the one row left.
  EXPECT_EQ(Stored(u"SELECT AFID_CNX FROM dbContactXref"_s), QStringList{QString::number(other)});
}

// ---- Groups ----

TEST_F(ProductionTest, NewRecordsJoinTheGroupOfTheirPeriodOrStartOne) {
  QDialog host;
  RecordListView milkings(&host);
  // Feeds a record straight into the grouping code without storing it. Grouping goes by date, so
  // the same record key can serve for all of them.
  const auto milking = [&](const char16_t* date, uint32_t quantity) {
    MilkingRecord record{};
    record.AFID_MLK = 1;
    CopyToField(record.DATE, date);
    record.QUANTITY = static_cast<int32_t>(quantity);
    AddMilkingToGroups(&milkings, kGroupSameYear, cow_, record);
  };
  // The dates come in out of order: the third lies before the first and the fourth after it, so
  // the 2023 group has to widen its range at both ends.
  milking(u"a20230610", MakeQuantity(32, kUnitPoundsOunces));
  milking(u"a20240105", MakeQuantity(16, kUnitPoundsOunces));
  milking(u"a20230102", MakeQuantity(128, kUnitGallons));
  milking(u"a20231230", MakeQuantity(16, kUnitPoundsOunces));
  ASSERT_EQ(milkings.records()->count(), 2) << "2023 and 2024";
  // The newest period stands first, so 2024 is row 0 and 2023 is row 1. The egg groups further
  // down follow the same order, April before March.
  const MilkingGroup& year2023 = DetailNodeAt(&milkings, 1)->recordAs<MilkingBlock>()->group;
  EXPECT_EQ(year2023.count, 3);
  EXPECT_EQ(QString::fromUtf16(year2023.firstDate), u"a20230102"_s);
  EXPECT_EQ(QString::fromUtf16(year2023.lastDate), u"a20231230"_s);
  // The group counts its milkings by stored unit but keeps a single total in ounces of weight, so
  // the 128 fl oz entry is turned into 138 ounces before it is added.
  EXPECT_EQ(year2023.unitCounts[kUnitPoundsOunces], 2);
  EXPECT_EQ(year2023.unitCounts[kUnitGallons], 1);
  EXPECT_EQ(year2023.total, 32 + 16 + 138) << "a gallon of milk is 8.6 pounds, 137.6 ounces";

  RecordListView eggs(&host);
  const auto egg = [&](const char16_t* date, int16_t quantity) {
    EggRecord record{};
    record.AFID_EGG = 1;
    CopyToField(record.DATE, date);
    record.QUANTITY = quantity;
    // Grouped by month this time, so March 1 and March 10 share a group and April 2 starts
    // another, within the same year.
    AddEggToGroups(&eggs, kGroupSameMonth, cow_, record);
  };
  egg(u"a20240310", 6);
  egg(u"a20240402", 5);
  egg(u"a20240301", 4);
  ASSERT_EQ(eggs.records()->count(), 2) << "March and April";
  const EggGroup& march = DetailNodeAt(&eggs, 1)->recordAs<EggBlock>()->group;
  EXPECT_EQ(march.count, 2);
  EXPECT_EQ(march.totalEggs, 10);
  EXPECT_EQ(QString::fromUtf16(march.firstDate), u"a20240301"_s);
  EXPECT_EQ(DetailNodeAt(&eggs, 0)->recordAs<EggBlock>()->group.totalEggs, 5);
}

// ---- Eggs ----

TEST_F(ProductionTest, AddEggsStoresTheBirdsRecordWithWeightAndSize) {
  SetEggRegion(3);
  ASSERT_EQ(WriteOptionNumber(db_, kOptionEggGrams, 1), 1);
  // With this option on, a new egg record opens with today's date filled in, so the script below
  // has no need to type one. The time has an option of its own, which stays off.
  ASSERT_EQ(WriteOptionNumber(db_, kOptionEggToday, 1), 1);
  const RecordId hen = AddAnimal(u"Henrietta");
  PlanEditor(
      [](ProductionEditDlg& editor) {
        EXPECT_EQ(editor.windowTitle(), u"Acrefield Manager - Eggs (New)"_s);
        char16_t today[16] = {};
        GetTodayStoredDate(today, 16);
        EXPECT_EQ(Shown(editor, ProductionPage::kDate), DateText(today));
        EXPECT_EQ(Shown(editor, ProductionPage::kTime), QString()) << "time is off";
        EXPECT_EQ(Shown(editor, EggGeneralPage::kQuantity), DigitsFieldText(1));
        EXPECT_TRUE(OnPage<QRadioButton>(editor, EggGeneralPage::kGrams)->isChecked());
        auto* size = OnPage<QComboBox>(editor, EggGeneralPage::kSize);
        EXPECT_EQ(size->count(), 7) << "the empty row and six United States grades";
        // Row 0 is the empty choice, so row 2 is the second size, stored below as SIZE 2.
        size->setCurrentIndex(2);
        Type(editor, EggGeneralPage::kWeightWhole, u"12"_s);
        Type(editor, EggGeneralPage::kWeightHundredths, u"5"_s);
        Type(editor, EggGeneralPage::kQuantity, u"6"_s);
        Type(editor, EggGeneralPage::kColor, u" brown "_s);
      },
      "EggEditor");
  QDialog host;
  RecordListView details1(&host);
  EXPECT_EQ(ShowAddEggDialog(nullptr, db_, &details1, hen), 1);
  // The weight is kept in hundredths, times 100, plus a unit code: 12.50 g is 1250 * 100 + 1 =
  // 125001. The colour is trimmed, and a single bird's record has species 0.
  EXPECT_EQ(Stored(u"SELECT AFID_ANI, AFID_SPE, QUANTITY, WEIGHT, SIZE, COLOR FROM dbEggs"_s),
            QStringList{QStringLiteral("%1|0|6|125001|2|brown").arg(hen)})
      << "12.50 grams";
  ASSERT_EQ(details1.records()->count(), 1);
  EXPECT_EQ(DetailNodeAt(&details1, 0)->recordAs<EggBlock>()->group.totalEggs, 6);
}

// A locale whose digits are not ASCII lets its user type them in the egg count and the
// milk amount; they are the numbers they show, never 0.
TEST_F(ProductionTest, EggsAndMilkTypedInTheLocalesDigitsAreStoredAsTheNumbersTyped) {
  SetEggRegion(3);
  SetMilkUnit(kMilkLiters);
  const struct {
    const char* locale;
    const char16_t* eggs;
    const char16_t* litres;
    const char16_t* hundredths;
  } cases[] = {
      {"ar_EG", u"\u0661\u0662", u"\u0661\u0662", u"\u0665"},  // Arabic-Indic 12, 12.5
      {"fa_IR", u"\u06F1\u06F2", u"\u06F1\u06F2", u"\u06F5"},  // Persian 12, 12.5
      {"bn_BD", u"\u09E7\u09E8", u"\u09E7\u09E8", u"\u09EB"},  // Bengali 12, 12.5
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // In force before the editors are created and until the end of the round, so that both the
    // edits and the saving see this locale.
    const ScopedLocale locale{QLocale(QString::fromLatin1(c.locale))};
    PlanEditor([&](ProductionEditDlg& editor) {
      Type(editor, ProductionPage::kDate, DateText(u"a20240305"));
      // Typed key by key because the validator is part of the test; setting the text would go
      // around it.
      TypeKeys(editor, EggGeneralPage::kQuantity, QString::fromUtf16(c.eggs));
      EXPECT_EQ(Shown(editor, EggGeneralPage::kQuantity), QString::fromUtf16(c.eggs)) << "the validator takes them";
    });
    ASSERT_EQ(ShowAddEggDialog(nullptr, db_, nullptr, cow_), 1);
    PlanEditor([&](ProductionEditDlg& editor) {
      Type(editor, ProductionPage::kDate, DateText(u"a20240305"));
      TypeKeys(editor, MilkingGeneralPage::kQuantityWhole, QString::fromUtf16(c.litres));
      TypeKeys(editor, MilkingGeneralPage::kQuantityFraction, QString::fromUtf16(c.hundredths));
      // Borrows the digit 5 of the fraction for the cream's whole percent, which is stored as 500
      // with the hundredths left empty.
      TypeKeys(editor, MilkingGeneralPage::kCreamWhole, QString::fromUtf16(c.hundredths));
    });
    ASSERT_EQ(ShowAddMilkingDialog(nullptr, db_, nullptr, cow_), 1);
  }
  // Builds the expected list with one equal entry for each locale; whatever the script, the same
  // plain number must be stored.
  EXPECT_EQ(Stored(u"SELECT QUANTITY FROM dbEggs"_s), QStringList(std::size(cases), u"12"_s));
  EXPECT_EQ(Stored(u"SELECT QUANTITY, CREAM FROM dbMilking"_s), QStringList(std::size(cases), u"1250004|500"_s))
      << "12.5 litres, 5 % cream";
}

// The egg count takes digits only, as every digits field, whatever the machine's
// language: its grouping mark is not typed; a text that is no count (put in the field,
// as no typing can) is refused, never stored as zero.
TEST_F(ProductionTest, AnEggCountTakesDigitsOnlyAndRefusesWhatIsNoCount) {
  SetEggRegion(3);
  // In each locale the typed text holds that locale's grouping mark. The key is dropped, so "1,0"
  // leaves 10 in the field and "1.00" leaves 100.
  const struct {
    const char* locale;
    const char16_t* typed;
    const char16_t* shown;
  } cases[] = {{"en_US", u"1,0", u"10"}, {"de_DE", u"1.00", u"100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const ScopedLocale scoped{QLocale(QString::fromLatin1(c.locale))};
    const QString typed = QString::fromUtf16(c.typed);
    PlanEditor([&](ProductionEditDlg& editor) {
      Type(editor, ProductionPage::kDate, DateText(u"a20240305"));
      TypeKeys(editor, EggGeneralPage::kQuantity, typed);
      EXPECT_EQ(Shown(editor, EggGeneralPage::kQuantity), QString::fromUtf16(c.shown));
      // Now the same text is set directly and so does contain the mark. It reaches the check
      // behind OK, which must refuse it.
      Type(editor, EggGeneralPage::kQuantity, typed);
      ui.planAnswer(IDOK);
      Press(editor, ProductionEditDlg::kOk);
      EXPECT_TRUE(editor.isVisible());
      ASSERT_FALSE(ui.boxes().empty());
      EXPECT_EQ(ui.boxes().back().text, u"Error: Invalid value"_s);
      // A good count for the OK that PlanEditor presses next, so each case ends with one row
      // holding 7.
      Type(editor, EggGeneralPage::kQuantity, u"7"_s);
    });
    ASSERT_EQ(ShowAddEggDialog(nullptr, db_, nullptr, cow_), 1);
  }
  EXPECT_EQ(Stored(u"SELECT QUANTITY FROM dbEggs"_s), (QStringList{u"7"_s, u"7"_s}));
}

TEST_F(ProductionTest, EggWeightsConvertAndStayInTheirRange) {
  SetEggRegion(3);
  PlanEditor([this](ProductionEditDlg& editor) {
    Type(editor, ProductionPage::kDate, DateText(u"a20240305"));
    Type(editor, EggGeneralPage::kWeightWhole, u"2"_s);
    Type(editor, EggGeneralPage::kWeightHundredths, u"00"_s);
    // No unit was chosen, so the weight starts in ounces: 2.00 oz * 28.35 = 56.70 g.
    Click(editor, EggGeneralPage::kGrams);
    EXPECT_EQ(Shown(editor, EggGeneralPage::kWeightWhole), AmountFieldText(u"56"));
    EXPECT_EQ(Shown(editor, EggGeneralPage::kWeightHundredths), AmountFieldText(u"70"));
    // One hundredth above the limit in each unit. The two limits are the same weight: 9999.88 g /
    // 28.35 is about 352.73 oz.
    for (auto [grams, whole, hundredths, accepted] :
         {std::tuple{true, u"9999", u"89", false}, std::tuple{false, u"352", u"74", false}}) {
      // The unit is switched before typing, since a switch converts whatever the fields hold.
      Click(editor, grams ? EggGeneralPage::kGrams : EggGeneralPage::kOunces);
      Type(editor, EggGeneralPage::kWeightWhole, QString::fromUtf16(whole));
      Type(editor, EggGeneralPage::kWeightHundredths, QString::fromUtf16(hundredths));
      ui.planAnswer(IDOK);
      Press(editor, ProductionEditDlg::kOk);
      EXPECT_TRUE(editor.isVisible());
      EXPECT_EQ(ui.boxes().back().title, u"Weight"_s);
      EXPECT_EQ(ui.boxes().back().text, grams ? u"Valid range is 0 to 9999.88"_s : u"Valid range is 0 to 352.73"_s);
      (void)accepted;
    }
    // The loop ended in ounces with 352 as the whole part, so this makes 352.73, the greatest
    // weight allowed. It is stored as 35273 * 100 + 0 = 3527300.
    Type(editor, EggGeneralPage::kWeightHundredths, u"73"_s);
  });
  ASSERT_EQ(ShowAddEggDialog(nullptr, db_, nullptr, cow_), 1);
  EXPECT_EQ(StoredOne(u"SELECT WEIGHT FROM dbEggs"_s), u"3527300"_s);

  // Tests the range check directly on packed weights, with the last digit as the unit: 99998801 is
  // 9999.88 g and still fits, 99998901 is 9999.89 g and does not. Zero is in range.
  for (auto [weight, inRange] : {std::pair{99998801u, 1}, std::pair{99998901u, 0}, std::pair{3527300u, 1},
                                 std::pair{3527400u, 0}, std::pair{0u, 1}})
    EXPECT_EQ(IsEggWeightInRange(weight), inRange) << weight;
}

TEST_F(ProductionTest, EditingFlockEggsKeepsTheSpeciesAndShowsALackingSizeByItsGenericName) {
  SetEggRegion(3);
  const RecordId flock = Add<EggRecord>(kTableEggs, [](EggRecord& e) {
    // A flock's record names a species and no animal, so the editor's animal list is empty and the
    // Edit call gets 0 as the animal.
    e.AFID_SPE = 3;
    CopyToField(e.DATE, u"a20240305");
    e.SIZE = 5;
    e.QUANTITY = 12;
    e.WEIGHT = 7;  // neither ounces nor grams: opens as ounces
  });
  auto record = std::make_unique<EggRecord>();
  ASSERT_TRUE(ReadRecordInto(db_, flock, *record, ReadEgg));
  PlanEditor([](ProductionEditDlg& editor) {
    EXPECT_EQ(editor.animals()->records()->count(), 0);
    EXPECT_TRUE(OnPage<QRadioButton>(editor, EggGeneralPage::kOunces)->isChecked());
    auto* size = OnPage<QComboBox>(editor, EggGeneralPage::kSize);
    // Size class 5 has no United States grade. Its generic name (8 - 5 = 3) is added as an eighth
    // row, so the stored size can be shown and survives the save.
    EXPECT_EQ(size->currentText(), u"Size 3"_s);
    EXPECT_EQ(size->count(), 8);
    Type(editor, EggGeneralPage::kQuantity, QString());
  });
  ASSERT_EQ(ShowEditEggDialog(nullptr, db_, nullptr, 0, 0, record.get()), 1);
  EXPECT_EQ(StoredOne(u"SELECT AFID_ANI, AFID_SPE, SIZE, QUANTITY, MODIFIED & 0xFF FROM dbEggs"_s), u"0|3|5|0|48"_s)
      << "an empty quantity stores 0; the weight is read as ounces";
}

TEST_F(ProductionTest, EachEditorHasItsOwnSizeNames) {
  EggSettings settings;
  settings.scheme = 5;
  settings.includeWeight = 1;
  EggSizeNameTable grams;
  EggSizeNameTable ounces;
  // Both tables come from the same settings and differ only in the grams argument. Filling the
  // second must leave the first as it was, as two open editors may use different units.
  FillEggSizeNames(grams, settings, 1, 0);
  FillEggSizeNames(ounces, settings, 0, 0);
  EXPECT_NE(QString::fromUtf16(grams.entries[2].name), QString::fromUtf16(ounces.entries[2].name));
  EXPECT_TRUE(QString::fromUtf16(grams.entries[2].name).contains(u'g'));

  settings.scheme = kEggRegionCustom;
  CopyToField(settings.customNames[0], u"Pullet");
  CopyToField(settings.customNames[1], u"Small");
  EggSizeNameTable custom;
  FillEggSizeNames(custom, settings, 1, 0);
  EXPECT_EQ(QString::fromUtf16(custom.entries[1].name), u"Small"_s);
  // The third custom name is empty, so that class falls back to its generic name: entry 2 is class
  // 3, and 8 - 3 gives Size 5.
  EXPECT_TRUE(QString::fromUtf16(custom.entries[2].name).startsWith(u"Size 5"_s));
}

// The label between the two parts of every amount the editors take follows the region:
// a decimal point (cream, kilograms, volumes, egg weights) is its decimal mark, the mark
// between pounds and ounces its group mark, never read as the decimal mark.
TEST_F(ProductionTest, EverySeparatorLabelFollowsTheRegion) {
  const QLocale region = RegionalLocale();
  const QString decimal = region.decimalPoint();
  const auto label = [](ProductionEditDlg& editor, int id) { return OnPage<QLabel>(editor, id)->text(); };
  for (const int unit : {kMilkPoundsOunces, kMilkKilograms, kMilkGallons, kMilkQuarts, kMilkLiters}) {
    SCOPED_TRACE(unit);
    SetMilkUnit(unit);
    PlanEditor([&](ProductionEditDlg& editor) {
      EXPECT_EQ(label(editor, MilkingGeneralPage::kCreamPoint), decimal);
      const QString separator = label(editor, MilkingGeneralPage::kQuantitySeparator);
      // Pounds and ounces are two units side by side, not a number with decimals; a decimal mark
      // between them would make 8 lb 10 oz look like 8.10 pounds.
      EXPECT_EQ(separator, unit == kMilkPoundsOunces ? region.groupSeparator() : decimal);
      if (unit == kMilkPoundsOunces) {
        EXPECT_NE(separator, decimal);
      }
      // The labels are all that matters here, so the editor is closed without saving and no date
      // has to be typed.
      editor.reject();
    });
    ShowAddMilkingDialog(nullptr, db_, nullptr, cow_);
  }
  for (const int eggRegion : {1, 3}) {
    SetEggRegion(eggRegion);
    const RecordId hen = AddAnimal(eggRegion == 1 ? u"Hen one" : u"Hen two");
    PlanEditor([&](ProductionEditDlg& editor) {
      EXPECT_EQ(label(editor, EggGeneralPage::kWeightPoint), decimal);
      editor.reject();
    });
    ShowAddEggDialog(nullptr, db_, nullptr, hen);
  }
}

// Every pair of the editors (the milk amount, the cream, the egg weight) and the egg
// count show a stored value in the region's digits, as the amount fields do, whatever the
// machine's language, and take them typed; the region's own decimal mark typed in a whole
// part moves on to its fraction as "." and "," do. The date the editor shows in the
// region's month names is read back.
TEST_F(ProductionTest, EveryPairShowsTheRegionsDigitsAndTakesItsDecimalMark) {
  SetMilkUnit(kMilkLiters);
  SetEggRegion(3);
  const RecordId hen = AddAnimal(u"Hen");
  const struct {
    const char* locale;
    const char16_t* digits;  // 0 to 9 as the region writes them
  } regions[] = {{"en_US", u"0123456789"},
                 {"de_DE", u"0123456789"},
                 {"ar_EG", u"\u0660\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668\u0669"},
                 {"fa_IR", u"\u06F0\u06F1\u06F2\u06F3\u06F4\u06F5\u06F6\u06F7\u06F8\u06F9"},
                 {"mr_IN", u"\u0966\u0967\u0968\u0969\u096A\u096B\u096C\u096D\u096E\u096F"}};
  for (const auto& region : regions) {
    SCOPED_TRACE(region.locale);
    // Set before the region's decimal mark is read and before the editors are built, because both
    // depend on it; it lasts for one round of the loop.
    const ScopedRegionLanguage language(region.locale);
    const QString mark = RegionalLocale().decimalPoint();
    // ASCII digits in the region's.
    const auto digits = [&](const char* ascii) {
      QString text;
      // Works for the characters 0 to 9 only, as each one serves as an index into the region's ten
      // digits.
      for (const char* c = ascii; *c; ++c) text += QChar(region.digits[*c - '0']);
      return text;
    };
    // Typed whole part, the region's decimal mark, then the fraction: the mark is not
    // typed but moves the focus on, the fraction replaces what the fraction edit held.
    const auto typeWithMark = [&](ProductionEditDlg& editor, int wholeId, int fractionId, const char* whole,
                                  const char* fraction) {
      auto* wholeEdit = OnPage<QLineEdit>(editor, wholeId);
      auto* fractionEdit = OnPage<QLineEdit>(editor, fractionId);
      wholeEdit->clear();
      // The focus is part of what is tested: typing starts in the whole part and must end up in
      // the fraction.
      wholeEdit->setFocus();
      TypeCharacters(wholeEdit, digits(whole) + mark);
      Settle();
      // The mark itself must not stay in the field, only the digits typed before it.
      EXPECT_EQ(wholeEdit->text(), digits(whole));
      EXPECT_EQ(QApplication::focusWidget(), fractionEdit) << wholeId;
      TypeCharacters(fractionEdit, digits(fraction));
    };
    const RecordId milking = Add<MilkingRecord>(kTableMilking, [&](MilkingRecord& m) {
      m.AFID_ANI = cow_;
      CopyToField(m.DATE, u"a20240305");
      m.CREAM = 525;
      // 12500 ml, so the editor must show 12 and 50 in the region's digits.
      m.QUANTITY = static_cast<int32_t>(MakeQuantity(12500, kUnitLiters));
    });
    const RecordId eggs = Add<EggRecord>(kTableEggs, [&](EggRecord& e) {
      e.AFID_ANI = hen;
      CopyToField(e.DATE, u"a20240305");
      e.QUANTITY = 3;
      e.WEIGHT = 581201;  // 58.12 g
    });
    auto milk = std::make_unique<MilkingRecord>();
    ASSERT_TRUE(ReadRecordInto(db_, milking, *milk, ReadMilking));
    PlanEditor([&](ProductionEditDlg& editor) {
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kQuantityWhole), digits("12"));
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kQuantityFraction), digits("50"));
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kCreamWhole), digits("5"));
      EXPECT_EQ(Shown(editor, MilkingGeneralPage::kCreamHundredths), digits("25"));
      editor.show();
      // The focus checks in typeWithMark need an active window, so the editor is shown and
      // activated before them.
      editor.activateWindow();
      typeWithMark(editor, MilkingGeneralPage::kQuantityWhole, MilkingGeneralPage::kQuantityFraction, "7", "25");
      typeWithMark(editor, MilkingGeneralPage::kCreamWhole, MilkingGeneralPage::kCreamHundredths, "3", "50");
    });
    ASSERT_EQ(ShowEditMilkingDialog(nullptr, db_, nullptr, 0, cow_, milk.get()), 1);
    // 7 and 25 typed over the old 12 and 50 give 7250 ml, and 3 and 50 give 350 for the cream. Had
    // the fraction been added to and not replaced, the numbers would differ.
    EXPECT_EQ(StoredOne(QStringLiteral("SELECT QUANTITY, CREAM FROM dbMilking WHERE AFID_MLK = %1").arg(milking)),
              QStringLiteral("%1|350").arg(MakeQuantity(7250, kUnitLiters)));
    auto egg = std::make_unique<EggRecord>();
    ASSERT_TRUE(ReadRecordInto(db_, eggs, *egg, ReadEgg));
    PlanEditor([&](ProductionEditDlg& editor) {
      EXPECT_EQ(Shown(editor, EggGeneralPage::kWeightWhole), digits("58"));
      EXPECT_EQ(Shown(editor, EggGeneralPage::kWeightHundredths), digits("12"));
      EXPECT_EQ(Shown(editor, EggGeneralPage::kQuantity), digits("3"));
      TypeKeys(editor, EggGeneralPage::kQuantity, digits("12"));
      EXPECT_EQ(Shown(editor, EggGeneralPage::kQuantity), digits("12"));
      editor.show();
      editor.activateWindow();
      // Tests a fraction with a leading zero: 6.05 g is stored as 605 * 100 + 1 = 60501, whereas
      // losing the zero would give 6.50 g.
      typeWithMark(editor, EggGeneralPage::kWeightWhole, EggGeneralPage::kWeightHundredths, "6", "05");
    });
    ASSERT_EQ(ShowEditEggDialog(nullptr, db_, nullptr, 0, hen, egg.get()), 1);
    EXPECT_EQ(StoredOne(QStringLiteral("SELECT QUANTITY, WEIGHT FROM dbEggs WHERE AFID_EGG = %1").arg(eggs)),
              u"12|60501"_s);
  }
}

TEST_F(ProductionTest, RightToLeftAmountsStillReadLeftToRight) {
  SetMilkUnit(kMilkLiters);
  SetEggRegion(3);
  // Turns the application right to left before any editor is built and lasts until the end of the
  // test.
  const RightToLeftApplication rightToLeft;
  const RecordId hen = AddAnimal(u"Henrietta");
  // What each editor gets typed (control, text), then the rows it is read back from.
  struct Row {
    std::vector<int> parts;  // whole part first
    const char* reads;  // "|": the region's decimal mark
  };
  // Each entry carries its own typing, its rows of controls and the call that opens its editor, so
  // the loop below treats both editors alike.
  const struct {
    const char* what;
    std::vector<std::pair<int, QString>> typed;
    std::vector<Row> rows;
    std::function<int()> run;  // opens the editor
  } editors[] = {
      {"milking",
       {{MilkingGeneralPage::kCreamWhole, u"5"_s},
        {MilkingGeneralPage::kCreamHundredths, u"25"_s},
        {MilkingGeneralPage::kQuantityWhole, u"12"_s},
        {MilkingGeneralPage::kQuantityFraction, u"5"_s}},
       {{{MilkingGeneralPage::kCreamWhole, MilkingGeneralPage::kCreamPoint, MilkingGeneralPage::kCreamHundredths,
          MilkingGeneralPage::kCreamPercent},
         "5|25%"},
        {{MilkingGeneralPage::kQuantityWhole, MilkingGeneralPage::kQuantitySeparator,
          MilkingGeneralPage::kQuantityFraction},
         "12|5"}},
       [this] { return ShowAddMilkingDialog(nullptr, db_, nullptr, cow_); }},
      {"eggs",
       {{EggGeneralPage::kWeightWhole, u"12"_s}, {EggGeneralPage::kWeightHundredths, u"50"_s}},
       {{{EggGeneralPage::kWeightWhole, EggGeneralPage::kWeightPoint, EggGeneralPage::kWeightHundredths}, "12|50"}},
       [this, hen] { return ShowAddEggDialog(nullptr, db_, nullptr, hen); }},
  };
  for (const auto& e : editors) {
    SCOPED_TRACE(e.what);
    PlanEditor([&e](ProductionEditDlg& editor) {
      for (const auto& [id, text] : e.typed) Type(editor, id, text);
      editor.show();
      Settle();
      ASSERT_EQ(editor.layoutDirection(), Qt::RightToLeft);
      for (const Row& row : e.rows) {
        std::vector<QWidget*> parts;
        for (int id : row.parts) parts.push_back(OnPage(editor, id));
        // Even in the mirrored layout the whole part has to lie to the left of the last part.
        // Positions are compared in screen coordinates, which hold whatever parents the controls
        // have.
        EXPECT_LT(parts.front()->mapToGlobal(QPoint(0, 0)).x(), parts.back()->mapToGlobal(QPoint(0, 0)).x());
        // Reads the row's texts together, labels included, with "|" replaced by the region's mark.
        // The fraction is expected as typed, so 12 and 5 read as 12.5 with no zero added.
        EXPECT_EQ(TextReadLeftToRight(parts), QString::fromUtf8(row.reads).replace(u'|', RegionalLocale().decimalPoint()).toStdString());
      }
      // Closes the editor without saving, so neither script needs a date.
      editor.reject();
    });
    e.run();
  }
}

}  // namespace
