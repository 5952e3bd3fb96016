// Currencies: the checks of the currency dialog, rates in ten-thousandths, the default
// currency and the rates it blanks, deletes that are refused, the list's order and the
// currency combo.
#include "FinanceFixture.h"
#include "core/quantities/DecimalAmount.h"

#include "finance/CurrencyDlg.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

namespace {

// Drives the currency dialog, the currency list and the currency combo against a test farm
// database, and compares what they show with the rows they store. Tests that check the dialog
// alone open it through NewDialog; those that go through the list call Fill once the rows are
// stored, then plan the dialog's steps before the edit that opens it. Answers to message boxes are
// likewise planned before the click that raises the box. Rates are whole numbers of
// ten-thousandths throughout, and 0 stands for no rate and shows as empty text.
class CurrencyTest : public FinanceTest {
 protected:
  // AddCurrency stores rows behind the list's back, so a test calls this after storing them and
  // before it reads host_'s columns.
  int Fill() {
    PrepareListView(host_.list(), 1390, 0);
    return CurrencyListFill(&host_, db_, host_.list(), CurrencyListCompare, 1, 0);
  }
  // Matches the whole code with its case and gives -1 when no row has it. The row number holds for
  // the present order only, so look it up again after a sort or an edit.
  int RowOf(const QString& code) { return host_.column(0).indexOf(code); }
  // Opens the dialog on a new currency with the code and symbol typed in.
  std::unique_ptr<CurrencyDlg> NewDialog(CurrencyRecord& record, const QString& code, const QString& symbol = "$") {
    // The dialog works on the caller's record and puts the saved values into it, so the record has
    // to outlive the returned dialog.
    auto dialog = std::make_unique<CurrencyDlg>(db_, record);
    dialog->show();
    // setText goes round the handling of single keys, which is how a code such as "US" or "U5D"
    // gets as far as the check behind OK.
    Control<QLineEdit>(*dialog, CurrencyDlg::kCode)->setText(code);
    Control<QLineEdit>(*dialog, CurrencyDlg::kSymbol)->setText(symbol);
    return dialog;
  }
  // setText emits textChanged but not editingFinished: the decimals stay as given here until a
  // test emits that signal itself.
  void TypeRate(QDialog& dialog, const char* whole, const char* decimals) {
    Control<QLineEdit>(dialog, CurrencyDlg::kRateWhole)->setText(QString::fromUtf8(whole));
    Control<QLineEdit>(dialog, CurrencyDlg::kRateDecimals)->setText(QString::fromUtf8(decimals));
  }
};

// Each case breaks one rule and must leave the dialog open and the table with its one row. "usd"
// and "UsD" are well-formed codes, so they get past the letter check and are refused as duplicates
// of USD, whatever their case.
TEST_F(CurrencyTest, CodesAreCheckedBeforeAnythingIsWritten) {
  AddCurrency(u"USD");
  const struct {
    const char* code;
    const char* message;
  } cases[] = {{"", "Error: Missing information"},
               {"US", "Error: Invalid currency code, must be 3 alphabetic characters"},
               {"U5D", "Error: Invalid currency code, must be 3 alphabetic characters"},
               {"U D", "Error: Invalid currency code, must be 3 alphabetic characters"},
               {"usd", "This value already exists in the database"},
               {"UsD", "This value already exists in the database"}};
  for (const auto& c : cases) {
    CurrencyRecord record{};
    auto dialog = NewDialog(record, QString::fromUtf8(c.code));
    EXPECT_EQ(OkWithBox(*dialog), QString::fromUtf8(c.message)) << c.code;
    EXPECT_TRUE(dialog->isVisible()) << c.code;
    // A key of 0 means the record was never inserted; a refused OK must not leave a key in the
    // caller's record.
    EXPECT_EQ(record.AFID_CUR, 0);
  }
  EXPECT_EQ(Stored("SELECT CODE FROM dbCurrency"), QStringList{"USD"});

  CurrencyRecord record{};
  auto dialog = NewDialog(record, QString());
  // Real key presses, unlike setText, show what the edit does while typing: letters turn to
  // capitals and the fourth is dropped, so "eurx" becomes "EUR".
  QTest::keyClicks(Control<QLineEdit>(*dialog, CurrencyDlg::kCode), "eurx");
  EXPECT_EQ(Control<QLineEdit>(*dialog, CurrencyDlg::kCode)->text(), QStringLiteral("EUR"));
  Control<QLineEdit>(*dialog, CurrencyDlg::kSymbol)->clear();
  EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("Error: Missing information"));
  // An empty code and an empty symbol give the same message, so the box's title is what tells
  // which field was refused.
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Symbol"));
}

// The decimals are read as digits after the point and filled up on the right to four places. "1"
// and "08" give 10000 + 800 = 10800, "1" and "5" give 10000 + 5000 = 15000, and "1" and "0005"
// give 10005.
TEST_F(CurrencyTest, RatesAreKeptInTenThousandthsWithTheirDate) {
  // This writes the option alone. No USD row exists, so the query further down finds just the four
  // currencies saved through the dialog.
  MakeDefault(u"USD");
  const struct {
    const char* code;
    const char* whole;
    const char* decimals;
    int32_t stored;
    const char* shown;
  } cases[] = {{"EUR", "1", "08", 10800, "1.0800"},
               {"GBP", "1", "0005", 10005, "1.0005"},
               {"CHF", "1", "5", 15000, "1.5000"},
               {"CAD", "", "", 0, ""}};
  for (const auto& c : cases) {
    CurrencyRecord record{};
    auto dialog = NewDialog(record, QString::fromUtf8(c.code));
    EXPECT_EQ(Control<QLabel>(*dialog, CurrencyDlg::kRateAgainst)->text(), QStringLiteral("= 1.0000 USD"));
    EXPECT_FALSE(Control<QLineEdit>(*dialog, CurrencyDlg::kDate)->text().isEmpty());  // today, for a new one
    TypeRate(*dialog, c.whole, c.decimals);
    Press(*dialog, CurrencyDlg::kOk);
    EXPECT_EQ(dialog->result(), 1) << c.code;
    EXPECT_EQ(record.XRATE, c.stored);
  }
  // The last column is 1 where the date is empty. CAD was saved without a rate, so the date its
  // dialog proposed is dropped, while the other three keep theirs.
  EXPECT_EQ(Stored("SELECT CODE, XRATE, XDATE = '' FROM dbCurrency ORDER BY AFID_CUR"),
            (QStringList{"EUR|10800|0", "GBP|10005|0", "CHF|15000|0", "CAD|0|1"}));
  Fill();
  // The rows are looked up by code because the list has its own order, not that of the cases.
  for (const auto& c : cases) EXPECT_EQ(host_.list()->records()->cellText(RowOf(c.code), 5), AmountFieldText(QString::fromUtf8(c.shown)));

  // Leaving the decimals box shows the four places it means; a stored rate opens so.
  {
    CurrencyRecord record{};
    auto dialog = NewDialog(record, QStringLiteral("NOK"));
    auto* decimals = Control<QLineEdit>(*dialog, CurrencyDlg::kRateDecimals);
    TypeRate(*dialog, "1", "08");
    // Emitted by hand because setText does not do it. The text "08" then becomes "0800", which
    // shows that it means eight hundredths and not eight ten-thousandths.
    Q_EMIT decimals->editingFinished();
    EXPECT_EQ(decimals->text(), AmountFieldText(u"0800"));
    dialog->reject();
    CurrencyRecord stored{};
    // Key and rate are enough to open the dialog on a stored currency; it is never confirmed, so
    // the blank code NewDialog types in reaches no row. 10800 splits into 1 and 0800.
    stored.AFID_CUR = QueryOne("SELECT AFID_CUR FROM dbCurrency WHERE CODE = 'EUR'").toInt();
    stored.XRATE = QueryOne("SELECT XRATE FROM dbCurrency WHERE CODE = 'EUR'").toInt();
    auto opened = NewDialog(stored, QString());
    EXPECT_EQ(Control<QLineEdit>(*opened, CurrencyDlg::kRateWhole)->text(), AmountFieldText(u"1"));
    EXPECT_EQ(Control<QLineEdit>(*opened, CurrencyDlg::kRateDecimals)->text(), AmountFieldText(u"0800"));
  }

  // A rate without its date is refused on the date; typing a rate brings today's date.
  CurrencyRecord record{};
  auto dialog = NewDialog(record, QStringLiteral("SEK"));
  auto* date = Control<QLineEdit>(*dialog, CurrencyDlg::kDate);
  // A new currency already opens with today's date, so it is cleared first; otherwise the next
  // check would pass without the rate having done anything.
  date->clear();
  TypeRate(*dialog, "2", "");
  EXPECT_FALSE(date->text().isEmpty());
  // Cleared once more after the rate is in, since typing the rate would fill the date again.
  date->clear();
  EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("Error: Missing information"));
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Exchange Date"));
  EXPECT_TRUE(dialog->isVisible());
}

// Rates are stated against the default currency, so a change of default makes the stored ones
// meaningless. The first edit goes back on the change and must leave everything alone; the second
// goes through with it.
TEST_F(CurrencyTest, ANewDefaultBlanksEveryRate) {
  AddCurrency(u"USD");
  AddCurrency(u"EUR", u"\u20AC", 0, 12000, u"a20240105");
  AddCurrency(u"GBP", u"\u00A3", 0, 8000, u"a20240106");
  MakeDefault(u"USD");
  Fill();
  EXPECT_EQ(host_.column(2), (QStringList{"", "", "Yes"}));  // EUR, GBP, USD

  // No leaves the box cleared; ticking and clearing again keeps the old default.
  SelectListRow(host_.list(), RowOf("EUR"));
  // The steps run inside CurrencyListEdit below, while its dialog is open, so they have to be
  // planned before that call.
  ui.planDialog([this](QDialog& dialog) {
    auto* box = Control<QCheckBox>(dialog, CurrencyDlg::kDefault);
    ui.planAnswer(IDNO);
    box->click();
    EXPECT_FALSE(box->isChecked());
    ui.planAnswer(IDYES);
    box->click();
    EXPECT_TRUE(box->isChecked());
    // The default is the unit the rates are measured in, so ticking the box hides the rate edits,
    // and clearing it brings them back.
    EXPECT_FALSE(Control(dialog, CurrencyDlg::kRateWhole)->isVisible());
    ui.planAnswer(IDOK);
    box->click();
    EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Default currency of 'USD' will remain unchanged"));
    EXPECT_TRUE(Control(dialog, CurrencyDlg::kRateWhole)->isVisible());
    Press(dialog, CurrencyDlg::kOk);
  });
  EXPECT_EQ(CurrencyListEdit(&host_, db_, host_.list()), 1);
  EXPECT_EQ(One("SELECT TEXTVALUE FROM dbOptions WHERE OPTKEY = 2030"), QStringLiteral("USD"));
  EXPECT_EQ(One("SELECT XRATE FROM dbCurrency WHERE CODE = 'GBP'"), QStringLiteral("8000"));

  // Yes and OK: the currency is stored without a rate, becomes the default, and every
  // other rate is gone, in the list and in the file.
  ui.planDialog([this](QDialog& dialog) {
    ui.planAnswer(IDYES);
    Control<QCheckBox>(dialog, CurrencyDlg::kDefault)->click();
    Press(dialog, CurrencyDlg::kOk);
  });
  EXPECT_EQ(CurrencyListEdit(&host_, db_, host_.list()), 1);
  EXPECT_EQ(One("SELECT TEXTVALUE FROM dbOptions WHERE OPTKEY = 2030"), QStringLiteral("EUR"));
  // The dates go along with the rates. TRIM lets a date of blanks count as empty.
  EXPECT_EQ(Stored("SELECT CODE, XRATE, TRIM(XDATE) FROM dbCurrency ORDER BY CODE"),
            (QStringList{"EUR|0|", "GBP|0|", "USD|0|"}));
  // Read without another Fill: the edit itself must refresh the rows of the other currencies, not
  // just the edited one.
  EXPECT_EQ(host_.list()->records()->cellText(RowOf("EUR"), 2), QStringLiteral("Yes"));
  EXPECT_EQ(host_.list()->records()->cellText(RowOf("USD"), 2), QString());
  EXPECT_EQ(host_.list()->records()->cellText(RowOf("GBP"), 5), QString());

  // The default's own dialog hides its rate and keeps its box ticked.
  CurrencyRecord euro = *host_.list()->records()->recordAt<CurrencyRecord>(RowOf("EUR"));
  CurrencyDlg dialog(db_, euro);
  dialog.show();
  EXPECT_TRUE(Control<QCheckBox>(dialog, CurrencyDlg::kDefault)->isChecked());
  // The default can't be given up here, only replaced by ticking the box of another currency. Its
  // code is locked as well, because the option holds the code and not the record's key.
  EXPECT_FALSE(Control<QCheckBox>(dialog, CurrencyDlg::kDefault)->isEnabled());
  EXPECT_FALSE(Control(dialog, CurrencyDlg::kRateWhole)->isVisible());
  EXPECT_FALSE(Control(dialog, CurrencyDlg::kCode)->isEnabled());
  SaveScreenshot(dialog, "currency-default");
}

TEST_F(CurrencyTest, AFailedWriteKeepsTheDialogAndTheDefault) {
  AddCurrency(u"USD");
  const RecordId euro = AddCurrency(u"EUR", u"\u20AC", 0, 12000, u"a20240105");
  MakeDefault(u"USD");
  // Comes after the set-up, whose own inserts it would refuse too.
  RefuseWrites("dbCurrency");
  CurrencyRecord record{};
  CurrencyRecord* slot = &record;
  ASSERT_EQ(ReadCurrency(db_, euro, &slot), 1);
  CurrencyDlg dialog(db_, record);
  dialog.show();
  ui.planAnswer(IDYES);
  Control<QCheckBox>(dialog, CurrencyDlg::kDefault)->click();
  EXPECT_THAT(OkWithBox(dialog).toStdString(), testing::HasSubstr("writes refused"));
  EXPECT_TRUE(dialog.isVisible());
  // Ticking the box would blank the rate, so 12000 shows that the caller's record is not touched
  // until the write has succeeded.
  EXPECT_EQ(record.XRATE, 12000);
  // The options table still accepts writes, so USD stays only if the default is not moved when the
  // currency's own write fails.
  EXPECT_EQ(One("SELECT TEXTVALUE FROM dbOptions WHERE OPTKEY = 2030"), QStringLiteral("USD"));

  CurrencyRecord fresh{};
  auto added = NewDialog(fresh, QStringLiteral("GBP"));
  EXPECT_THAT(OkWithBox(*added).toStdString(), testing::HasSubstr("writes refused"));
  EXPECT_TRUE(added->isVisible());
  EXPECT_EQ(fresh.AFID_CUR, 0);
}

TEST_F(CurrencyTest, InUseAndDefaultCurrenciesStay) {
  const RecordId usd = AddCurrency(u"USD");
  const RecordId eur = AddCurrency(u"EUR");
  const RecordId gbp = AddCurrency(u"GBP");
  AddCurrency(u"SEK");
  // Given in small letters on purpose: the stored row is "USD", and its delete must be refused all
  // the same.
  MakeDefault(u"usd");
  // EUR is held by a financial record and GBP, below, by an account alone, so both kinds of
  // reference are tried. SEK has neither and can go.
  AddFinancial(0, kFinancialTargetFarm, AddAccount(u"Bank"), AddFinCategory(u"Feed"), 100, eur);
  AddAccount(u"Pounds", kAccountRunningBalance, 500, gbp);
  Fill();
  const struct {
    const char* code;
    const char* message;
  } refused[] = {{"USD", "You cannot delete the default currency.  Set another currency to default first."},
                 {"EUR", "Cannot delete this item as it is referenced by this Acrefield."},
                 {"GBP", "Cannot delete this item as it is referenced by this Acrefield."}};
  for (const auto& c : refused) {
    SelectListRow(host_.list(), RowOf(QString::fromUtf8(c.code)));
    PlanOk();
    EXPECT_EQ(CurrencyListDelete(&host_, db_, host_.list()), 0);
    EXPECT_EQ(ui.boxes().back().text, QString::fromUtf8(c.message));
  }
  SelectListRow(host_.list(), RowOf("SEK"));
  ui.planAnswer(IDYES);
  EXPECT_EQ(CurrencyListDelete(&host_, db_, host_.list()), 1);
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Are you sure you want to delete this item?"));
  EXPECT_EQ(Stored("SELECT CODE FROM dbCurrency ORDER BY CODE"), (QStringList{"EUR", "GBP", "USD"}));
  // No Fill in between: the delete takes its row out of the list as well as out of the table.
  EXPECT_EQ(host_.column(0).size(), 3);
  (void)usd;
}

TEST_F(CurrencyTest, RatesAndDatesSortAsNumbersAndDates) {
  // 100000 shows as 10.0000 and 20000 as 2.0000. Compared as texts, "10.0000" would come before
  // "2.0000", so the ascending order below tells a numeric compare from a text one.
  AddCurrency(u"AAA", u"$", 0, 100000, u"a20231231");
  AddCurrency(u"BBB", u"$", 0, 20000, u"a20240105");
  AddCurrency(u"CCC", u"$", 0, 0, u"");
  Fill();
  // The compare function gets the column and direction through host_, so sortOn has to come before
  // sortRows.
  host_.sortOn(5, 1);
  host_.list()->records()->sortRows([this](const void* a, const void* b) { return CurrencyListCompare(a, b, &host_); });
  EXPECT_EQ(host_.column(5), (QStringList{"", AmountFieldText(u"2.0000"), AmountFieldText(u"10.0000")}));
  host_.sortOn(6, -1);
  host_.list()->records()->sortRows([this](const void* a, const void* b) { return CurrencyListCompare(a, b, &host_); });
  EXPECT_EQ(host_.column(0), (QStringList{"CCC", "BBB", "AAA"}));  // no date sorts above every date
  EXPECT_EQ(CurrencyListMatch(u"bb", host_.list()->records()->rawRecordAt(1)), 1);
}

TEST_F(CurrencyTest, ComboListsCodesAndSelectsByKeyOrCode) {
  AddCurrency(u"USD");
  const RecordId eur = AddCurrency(u"EUR");
  QComboBox combo;
  // The last argument asks for an empty first entry: that one plus EUR and USD makes 3, in the
  // order of the codes and not of storing.
  EXPECT_EQ(FillCurrencyCombo(nullptr, &combo, db_, eur, {}, 1), 1);
  EXPECT_EQ(combo.count(), 3);
  EXPECT_EQ(combo.itemText(1), QStringLiteral("EUR"));
  EXPECT_EQ(combo.currentText(), QStringLiteral("EUR"));
  EXPECT_EQ(SelectedCurrencyKey(db_, &combo), eur);
  // With a key of 0 the code decides, and its case does not matter.
  FillCurrencyCombo(nullptr, &combo, db_, 0, QStringLiteral("usd"), 1);
  EXPECT_EQ(combo.currentText(), QStringLiteral("USD"));
  FillCurrencyCombo(nullptr, &combo, db_, 0, {}, 1);
  EXPECT_EQ(combo.currentIndex(), 0);
  EXPECT_EQ(SelectedCurrencyKey(db_, &combo), 0);
  // Without the empty entry and with nothing to select, the combo stays at -1 instead of settling
  // on the first currency.
  FillCurrencyCombo(nullptr, &combo, db_, 0, {}, 0);
  EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(CurrencyTest, NewCurrencyWithoutDefaultShowsNoCode) {
  CurrencyRecord record{};
  auto dialog = NewDialog(record, QStringLiteral("NZD"), QStringLiteral("NZ$"));
  Control<QLineEdit>(*dialog, CurrencyDlg::kDescription)->setText(QStringLiteral("New Zealand dollar"));
  Control<QCheckBox>(*dialog, CurrencyDlg::kTrails)->setChecked(true);
  // With no default stored the label ends after the blank, where the code would stand.
  EXPECT_EQ(Control<QLabel>(*dialog, CurrencyDlg::kRateAgainst)->text(), QStringLiteral("= 1.0000 "));
  SaveScreenshot(*dialog, "currency-new");
  ExpectDialogWindowButtons(*dialog);
  Press(*dialog, CurrencyDlg::kOk);
  EXPECT_EQ(dialog->result(), 1);
  // The query joins its columns with "|". The 1 at the end is the ticked kTrails box, which the
  // list shows as "Yes" in column 4.
  EXPECT_EQ(One("SELECT CODE, SYMBOL, OPTIONS FROM dbCurrency"), QStringLiteral("NZD|NZ$|1"));
  Fill();
  EXPECT_EQ(host_.column(2), QStringList{""});
  EXPECT_EQ(host_.column(4), QStringList{"Yes"});
}

}  // namespace
