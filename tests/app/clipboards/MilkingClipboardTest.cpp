/*
 * Drives the milking clipboard dialog as a user would: animals are chosen in rows spread over
 * pages, amounts and comments typed, units changed and OK pressed, and the result is read back
 * from dbMilking. The fixture sets the unit to liters and the way of milking to machine before a
 * dialog is opened, so the tests start from known defaults. Message boxes are answered from a plan
 * that has to be set before the key that raises them. Stored quantities hold the amount in the
 * unit's smaller measure times 100, plus a code for the unit.
 */
#include "core/settings/RegionalState.h"
#include "core/texts/TextUtil.h"
#include "app/clipboards/ClipboardsFixture.h"

#include "clipboards/MilkingClipboardDlg.h"
#include "clipboards/ClipboardDateTime.h"

#include "core/dates/StoredDate.h"
#include "core/quantities/DecimalAmount.h"
#include "db/options/FarmOptions.h"
#include "ui/dates/DatePickers.h"
#include "db/records/ContactRecords.h"
#include "support/LanguageCases.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {

class MilkingClipboardTest : public ClipboardsTest {
 protected:
  void SetUp() override {
    ClipboardsTest::SetUp();
    ASSERT_EQ(WriteOptionNumber(db_, kOptionMilkUnit, kMilkLiters), 1);
    ASSERT_EQ(WriteOptionNumber(db_, kOptionMilkHow, kMilkByMachine), 1);
    goats_ = AddSpecies(u"Goat", 0x1);
  }
  std::vector<RecordId> AddDoes(int count) {
    std::vector<RecordId> does;
    // Numbers are padded to two digits, "Doe 01" to "Doe 12", so that order by name matches the
    // order of the returned ids.
    for (int i = 0; i < count; ++i) does.push_back(AddInBarn(QStringLiteral("Doe %1").arg(i + 1, 2, 10, QChar(u'0')).toStdU16String().c_str(), goats_));
    return does;
  }
  std::unique_ptr<MilkingClipboardDlg> Open() {
    auto dialog = std::make_unique<MilkingClipboardDlg>(db_, true, category_);
    EXPECT_TRUE(dialog->start());
    dialog->show();
    Settle();
    return dialog;
  }
  // The row counts within the page on show, from 0 to 10, as the controls are reused from page to
  // page.
  static QComboBox* AnimalCombo(MilkingClipboardDlg& d, int row) {
    return Control<QComboBox>(d, MilkingClipboardDlg::kRowControls[row].animal);
  }
  // Sets the text at once, without key events; the tests of marks and digits use TypeCharacters
  // instead, so that the field sees each key.
  static void Type(MilkingClipboardDlg& d, int id, const QString& text) { Control<QLineEdit>(d, id)->setText(text); }
  static std::vector<bool> PagesEnabled(MilkingClipboardDlg& d) {
    std::vector<bool> pages;
    for (int page = 0; page < MilkingClipboardDlg::kPages; ++page)
      pages.push_back(Control(d, MilkingClipboardDlg::kFirstPage + page)->isEnabled());
    return pages;
  }
  RecordId goats_ = 0;
};

TEST_F(MilkingClipboardTest, PagesOpenAsRowsFillAndAnAnimalIsOfferedInOneRowOnly) {
  const std::vector<RecordId> does = AddDoes(12);
  auto dialog = Open();
  EXPECT_EQ(PagesEnabled(*dialog), (std::vector<bool>{true, false, false, false, false, false, false, false, false}));
  // Ten of the first page's eleven rows, which must not be enough to open the next page.
  for (int row = 0; row < 10; ++row) ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, row), does[size_t(row)]));
  EXPECT_FALSE(Control(*dialog, MilkingClipboardDlg::kFirstPage + 1)->isEnabled()) << "row 11 is still empty";
  EXPECT_FALSE(ChooseInCombo(AnimalCombo(*dialog, 10), does[0])) << "Doe 01 is taken by row 1";
  ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 10), does[10]));
  EXPECT_TRUE(Control(*dialog, MilkingClipboardDlg::kFirstPage + 1)->isEnabled());
  EXPECT_TRUE(Control(*dialog, MilkingClipboardDlg::kRowControls[10].comment)->isEnabled());

  // Clearing row 1 offers Doe 01 again (on another page too) and leaves row 1 blank.
  ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 0), 0));
  EXPECT_FALSE(Control(*dialog, MilkingClipboardDlg::kRowControls[0].comment)->isEnabled());
  Press(*dialog, MilkingClipboardDlg::kFirstPage + 1);
  EXPECT_EQ(dialog->currentPage(), 1);
  EXPECT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 0), does[0]));
  // Page 1 times 11 rows plus row 0 is entry 11.
  EXPECT_EQ(dialog->rows()[11].record.AFID_ANI, does[0]);
}

// Turning the pages reads each row and shows it again: an amount must come back as it
// was typed, as often as the pages turn (1.05 gal was read back as 1.04, then 1.03).
TEST_F(MilkingClipboardTest, TurningThePagesChangesNoAmount) {
  const std::vector<RecordId> does = AddDoes(12);
  auto dialog = Open();
  Press(*dialog, MilkingClipboardDlg::UnitButton(kMilkGallons));
  const auto& first = MilkingClipboardDlg::kRowControls[0];
  // Eleven filled rows are what enables the second page's button, needed below to turn back and
  // forth.
  for (int row = 0; row < 11; ++row) ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, row), does[size_t(row)]));
  Type(*dialog, first.quantityWhole, u"1"_s);
  Type(*dialog, first.quantityFraction, u"05"_s);
  Type(*dialog, first.creamWhole, u"5"_s);
  Type(*dialog, first.creamFraction, u"05"_s);
  // More than one turn, because a loss in reading back would add up: 1.05 gal is 134.4, kept as
  // 134 fluid ounces, and 134 / 128 is 1.046, which has to come back rounded as 1.05 and not cut
  // to 1.04.
  for (int turn = 0; turn < 3; ++turn) {
    Press(*dialog, MilkingClipboardDlg::kFirstPage + 1);
    Press(*dialog, MilkingClipboardDlg::kFirstPage);
    ASSERT_EQ(dialog->currentPage(), 0);
    EXPECT_EQ(Control<QLineEdit>(*dialog, first.quantityWhole)->text(), AmountFieldText(u"1")) << turn;
    EXPECT_EQ(Control<QLineEdit>(*dialog, first.quantityFraction)->text(), AmountFieldText(u"05")) << turn;
    EXPECT_EQ(Control<QLineEdit>(*dialog, first.creamFraction)->text(), AmountFieldText(u"05")) << turn;
  }
  EXPECT_EQ(dialog->rows()[0].record.QUANTITY, int32_t(134 * 100 + 2)) << "1.05 gal in fluid ounces";
  // Cream is kept in hundredths of a percent, so 5.05 is 505.
  EXPECT_EQ(dialog->rows()[0].record.CREAM, 505);
}

TEST_F(MilkingClipboardTest, AFailedThirdWriteOfFiveKeepsTwoWrittenAndPacksTheRestToPageOne) {
  const RecordId milker = Add<ContactRecord>(kTableContacts, [](ContactRecord& c) { CopyToField(c.NAME, u"Ann"); });
  // The default milker is an option that holds the contact's id as text; it is written before the
  // dialog opens, and the milkings stored below have to be linked to it.
  ASSERT_EQ(WriteOptionText(db_, kOptionMilkers, QString::number(milker).toStdU16String().c_str()), 1);
  const std::vector<RecordId> does = AddDoes(12);
  auto dialog = Open();
  Type(*dialog, kClipDate, FormatStoredDate(u"a20240305"_s, 0));
  Type(*dialog, kClipTime, u"06:30"_s);
  // Five rows; row 1 by hand with cream, row 2 "Unspecified", the others the common How.
  for (int row = 0; row < 5; ++row) {
    const auto& c = MilkingClipboardDlg::kRowControls[row];
    ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, row), does[size_t(row)]));
    Type(*dialog, c.quantityWhole, QString::number(row + 1));
    // The blanks around the text have to be gone when it is stored: "  cow 1 " becomes "cow 1".
    Type(*dialog, c.comment, QStringLiteral("  cow %1 ").arg(row + 1));
  }
  // The place in the combo is not the stored number throughout: Hand is index 1 and stored as 1,
  // but Unspecified is index 3 and stored as 0.
  Control<QComboBox>(*dialog, MilkingClipboardDlg::kRowControls[0].how)->setCurrentIndex(1);  // Hand
  Control<QComboBox>(*dialog, MilkingClipboardDlg::kRowControls[1].how)->setCurrentIndex(3);  // Unspecified
  Type(*dialog, MilkingClipboardDlg::kRowControls[0].creamWhole, u"4"_s);
  // A lone 5 in the second part counts as five hundredths, so 4 and 5 are stored as 405.
  Type(*dialog, MilkingClipboardDlg::kRowControls[0].creamFraction, u"5"_s);

  // Lets two inserts into dbMilking pass and fails the third, so the five filled rows stop in the
  // middle.
  FailInsertAfter("dbMilking", 2);
  ui.planAnswer(IDOK);
  Press(*dialog, MilkingClipboardDlg::kOk);
  EXPECT_TRUE(dialog->isVisible());
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_TRUE(ui.boxes()[0].text.contains(u"disk is full"_s)) << ui.boxes()[0].text.toStdString();
  // The two rows before the failure are kept, not rolled back. Row 1 took 1 l, which is 1000 ml
  // times 100 plus 4, or 100004.
  EXPECT_EQ(Stored(u"SELECT AFID_ANI, DATE, TIME > 0, HOW, CREAM, QUANTITY, COMMENT FROM dbMilking ORDER BY AFID_MLK"_s),
            (QStringList{QStringLiteral("%1|a20240305|1|1|405|100004|cow 1").arg(does[0]),
                         QStringLiteral("%1|a20240305|1|0|0|200004|cow 2").arg(does[1])}));
  EXPECT_EQ(Stored(u"SELECT COUNT(*) FROM dbContactXref WHERE TARGET = 5 AND TYPE = 32"_s), QStringList{u"2"_s})
      << "each written milking has the default milker";
  EXPECT_EQ(dialog->currentPage(), 0);
  // Rows 3 to 5 moved up to the first three places, so a second OK writes them and does not write
  // the first two again.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(dialog->rows()[size_t(row)].record.AFID_ANI, does[size_t(row + 2)]);
  EXPECT_EQ(dialog->rows()[3].record.AFID_ANI, 0);
  EXPECT_EQ(Control<QLineEdit>(*dialog, MilkingClipboardDlg::kRowControls[0].comment)->text(), u"cow 3"_s);
  // Twelve does less the two written; those still chosen in rows count as eligible.
  EXPECT_EQ(dialog->eligible().size(), 10u) << "written animals are no longer offered";

  StopFailing();
  Press(*dialog, MilkingClipboardDlg::kOk);
  EXPECT_EQ(dialog->result(), 1);
  // mid(2) skips the two milkings of the first attempt; the three that follow come from the second
  // OK in the same dialog.
  EXPECT_EQ(Stored(u"SELECT AFID_ANI, HOW FROM dbMilking ORDER BY AFID_MLK"_s).mid(2),
            (QStringList{QStringLiteral("%1|2").arg(does[2]), QStringLiteral("%1|2").arg(does[3]),
                         QStringLiteral("%1|2").arg(does[4])}))
      << "rows without a How of their own take the common How (Machine)";
}

// The milk and the cream typed key by key in the region's digits and marks: the group
// mark is not typed and stays in the whole part, only the decimal mark moves on to the
// fraction; between pounds and ounces, where the pair shows the group mark, that moves
// on. Every digit typed is kept, where a digit is two units (Chakma) too.
TEST_F(MilkingClipboardTest, OnlyTheRegionsDecimalMarkMovesOnToTheFraction) {
  const std::vector<RecordId> does = AddDoes(1);
  for (const char* name : {"en_US", "de_DE", "fr_FR", "hi_IN", "de_CH", "ar_EG", "ccp_BD"}) {
    // Has to come before RegionalLocale() and Open(), so that the typed digits and the dialog's
    // fields follow the same region.
    const ScopedRegionLanguage region(name);
    const QLocale& locale = RegionalLocale();
    const auto digits = [&](const char16_t* ascii) { return AmountFieldText(ascii, locale); };
    SCOPED_TRACE(name);
    // Leaves one milking to read back in each round, so the SELECT below needs no condition.
    Exec("DELETE FROM dbMilking");
    auto dialog = Open();
    Type(*dialog, kClipDate, FormatStoredDate(u"a20240305"_s, 0));
    Type(*dialog, kClipTime, u"06:30"_s);
    ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 0), does[0]));
    dialog->activateWindow();
    // Focus is checked below, and a widget has the application's focus only in an active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    const auto& row = MilkingClipboardDlg::kRowControls[0];
    for (const auto& [wholeId, fractionId] : {std::pair{row.quantityWhole, row.quantityFraction},
                                             std::pair{row.creamWhole, row.creamFraction}}) {
      auto* whole = Control<QLineEdit>(*dialog, wholeId);
      auto* fraction = Control<QLineEdit>(*dialog, fractionId);
      whole->setFocus();
      // Types 1, the group mark and 2; the mark is dropped, which gives 12, and the focus must not
      // move.
      TypeCharacters(whole, digits(u"1") + locale.groupSeparator() + digits(u"2"));
      Settle();
      EXPECT_EQ(QApplication::focusWidget(), whole);
      EXPECT_EQ(whole->text(), digits(u"12"));
      TypeCharacters(whole, locale.decimalPoint());
      // Waits rather than checks once, as the move to the fraction may need a turn of the event
      // loop.
      ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == fraction; }));
      TypeCharacters(fraction, digits(u"25"));
    }
    Press(*dialog, MilkingClipboardDlg::kOk);
    ASSERT_EQ(dialog->result(), 1) << BoxTexts().join(u'|').toStdString();
    // 12.25 l is 12250 ml, and times 100 plus 4 that is 1225004; the cream's 12.25 % is 1225
    // hundredths.
    EXPECT_EQ(Stored(u"SELECT QUANTITY, CREAM FROM dbMilking"_s), QStringList{u"1225004|1225"_s}) << "12.25 l, 12.25 %";

    Exec("DELETE FROM dbMilking");
    dialog = Open();
    Type(*dialog, kClipDate, FormatStoredDate(u"a20240305"_s, 0));
    Type(*dialog, kClipTime, u"06:30"_s);
    // The unit is pressed before an amount is typed, so there is nothing to convert.
    Press(*dialog, MilkingClipboardDlg::UnitButton(kMilkPoundsOunces));
    ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 0), does[0]));
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    auto* pounds = Control<QLineEdit>(*dialog, row.quantityWhole);
    auto* ounces = Control<QLineEdit>(*dialog, row.quantityFraction);
    pounds->setFocus();
    TypeCharacters(pounds, digits(u"12") + locale.groupSeparator());
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == ounces; }));
    TypeCharacters(ounces, digits(u"5"));
    Press(*dialog, MilkingClipboardDlg::kOk);
    ASSERT_EQ(dialog->result(), 1) << BoxTexts().join(u'|').toStdString();
    // 12 times 16 plus 5 is 197 ounces; times 100, with a unit code of 0, that is 19700.
    EXPECT_EQ(Stored(u"SELECT QUANTITY FROM dbMilking"_s), QStringList{u"19700"_s}) << "12 lb 5 oz";
  }
}

// The milk and the cream pasted into their whole parts go in as typed key by key, the
// region's decimal mark (between pounds and ounces its group mark) moving on to the
// second part; a whole part too short for the pasted digits refuses them all, saying so,
// and keeps what it held.
TEST_F(MilkingClipboardTest, APastedAmountGoesInAsTypedOrIsRefusedWhole) {
  const std::vector<RecordId> does = AddDoes(1);
  const auto& row = MilkingClipboardDlg::kRowControls[0];
  for (const char* name : {"en_US", "de_DE", "fr_FR", "hi_IN", "ar_EG"}) {
    const ScopedRegionLanguage region(name);
    const QLocale& locale = RegionalLocale();
    const auto digits = [&](const QString& ascii) { return AmountFieldText(ascii, locale); };
    for (const bool pounds : {false, true}) {
      SCOPED_TRACE(testing::Message() << name << (pounds ? " pounds and ounces" : " liters"));
      Exec("DELETE FROM dbMilking");
      auto dialog = Open();
      Type(*dialog, kClipDate, FormatStoredDate(u"a20240305"_s, 0));
      Type(*dialog, kClipTime, u"06:30"_s);
      if (pounds) Press(*dialog, MilkingClipboardDlg::UnitButton(kMilkPoundsOunces));
      ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 0), does[0]));
      dialog->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
      // The cream is a percentage with either unit, so its pasted text keeps the decimal mark even
      // where the milk's uses the group mark.
      const struct {
        int wholeId, fractionId;
        QString pasted;  // 12 and 5 (pounds and ounces) or 12.25
      } parts[] = {
          {row.quantityWhole, row.quantityFraction,
           pounds ? digits(u"12"_s) + locale.groupSeparator() + digits(u"5"_s) : locale.toString(12.25, 'f', 2)},
          {row.creamWhole, row.creamFraction, locale.toString(12.25, 'f', 2)},
      };
      for (const auto& part : parts) {
        auto* whole = Control<QLineEdit>(*dialog, part.wholeId);
        auto* fraction = Control<QLineEdit>(*dialog, part.fractionId);
        whole->setFocus();
        // Selected text is replaced by a paste that goes in; a refused one has to leave the 7 and
        // the focus where they are.
        whole->setText(digits(u"7"_s));
        whole->selectAll();
        const size_t boxes = ui.boxes().size();
        ui.planAnswer(IDOK);
        // Three digits are too many for the whole part, while the 12 pasted below fits.
        PasteWithKeys(whole, digits(u"123"_s));
        ASSERT_EQ(ui.boxes().size(), boxes + 1);
        EXPECT_EQ(ui.boxes().back().text, QString::fromUtf16(kAmountTooLongText));
        EXPECT_EQ(whole->text(), digits(u"7"_s));
        EXPECT_EQ(QApplication::focusWidget(), whole);

        whole->clear();
        PasteWithKeys(whole, part.pasted);
        EXPECT_EQ(whole->text(), digits(u"12"_s));
        EXPECT_EQ(QApplication::focusWidget(), fraction);
      }
      Press(*dialog, MilkingClipboardDlg::kOk);
      ASSERT_EQ(dialog->result(), 1) << BoxTexts().join(u'|').toStdString();
      EXPECT_EQ(Stored(u"SELECT QUANTITY, CREAM FROM dbMilking"_s),
                QStringList{pounds ? u"19700|1225"_s : u"1225004|1225"_s});
    }
  }
}

TEST_F(MilkingClipboardTest, OkRefusesAMissingAnimalOrAnIncompleteDate) {
  const std::vector<RecordId> does = AddDoes(1);
  // The first two cases choose an animal and fail on the date: none at all, then one without a
  // day. The third has a full date but no animal. Each must leave the dialog open and the table
  // empty.
  const struct {
    const char16_t* date;
    bool animal;
    const char16_t* message;
  } cases[] = {
      {u"", true, u"Error: Missing information"},
      {u"March 2024", true, u"Error: Date must be a complete date with month, day and year only"},
      {u"5 March 2024", false, u"Error: Missing information"},
  };
  for (const auto& c : cases) {
    auto dialog = Open();
    Type(*dialog, kClipDate, QString::fromUtf16(c.date));
    if (c.animal) {
      ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 0), does[0]));
    }
    ui.planAnswer(IDOK);
    Press(*dialog, MilkingClipboardDlg::kOk);
    ASSERT_FALSE(ui.boxes().empty());
    EXPECT_EQ(ui.boxes().back().text, QString::fromUtf16(c.message)) << QString::fromUtf16(c.date).toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(StoredOne(u"SELECT COUNT(*) FROM dbMilking"_s), u"0"_s);
  }
}

TEST_F(MilkingClipboardTest, ABarnWithoutMilkedFemalesSaysSoAndDoesNotOpen) {
  // The barn's one goat is a male, so nothing is left to milk.
  AddInBarn(u"Billy", goats_, 1);
  ui.planAnswer(IDOK);
  // The dialog is not shown, so the call comes back by itself once the planned answer has closed
  // the notice.
  EXPECT_EQ(ShowMilkingClipboard(nullptr, db_, true, category_), 2);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes()[0].text, u"There are no animals in the selected category that are eligible for 'Milking'"_s);
}

TEST_F(MilkingClipboardTest, LitersSettingShowsVolumeAndScreenshot) {
  const std::vector<RecordId> does = AddDoes(3);
  auto dialog = Open();
  EXPECT_TRUE(Control<QRadioButton>(*dialog, MilkingClipboardDlg::UnitButton(kMilkLiters))->isChecked());
  EXPECT_EQ(Control<QLabel>(*dialog, MilkingClipboardDlg::kQuantityHeading)->text(), u"Volume"_s);
  // The label between the two parts of an amount follows the region, so the check asks the locale
  // and not for a fixed point.
  EXPECT_EQ(Control<QLabel>(*dialog, MilkingClipboardDlg::kRowControls[0].separator)->text(),
            RegionalLocale().decimalPoint());
  ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 0), does[0]));
  ASSERT_TRUE(ChooseInCombo(AnimalCombo(*dialog, 1), does[1]));
  Type(*dialog, MilkingClipboardDlg::kRowControls[0].quantityWhole, u"2"_s);
  Type(*dialog, MilkingClipboardDlg::kRowControls[0].comment, u"evening"_s);
  ExpectDialogWindowButtons(*dialog);
  SaveScreenshot(*dialog, "MilkingClipboard");
}

}  // namespace
