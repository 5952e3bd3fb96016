// Financial records: the checks and writes of the Financial dialog, the type the
// category proposes, the lists of one owner with their texts and order, deletes, and
// the panel another dialog shows them in.
#include "FinanceFixture.h"
#include "core/quantities/DecimalAmount.h"

#include "finance/FinAccountDlg.h"
#include "finance/FinancialDlg.h"
#include "finance/FinancialLists.h"

#include "core/dates/StoredDate.h"
#include "core/settings/RegionalState.h"
#include "support/ScopedLocale.h"
#include "core/reports/ListExportWriter.h"
#include "support/LanguageCases.h"
#include "ui/dates/DatePickers.h"
#include "ui/lists/ListExport.h"

#include <QApplication>
#include <QBuffer>
#include <QCursor>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Exercises the Financial dialog, the lists of financial records and accounts, and the panel that
// embeds a list, against a database that SetUp gives two currencies, an account and two
// categories. A record belongs to an owner key together with a target, and Fill shows the records
// of one such pair. Amounts are whole hundredths and dates are stored texts such as "a20240105",
// while the dialog and lists show both in the region's form. Steps for a dialog opened by a list
// or the panel are planned before the call or key press that opens it.
class FinancialTest : public FinanceTest {
 protected:
  // Several tests lean on this data by position: the account combo starts with Bank, while the
  // currency combo starts with an empty entry followed by EUR. The euro's symbol trails the amount
  // and the dollar's leads, and Feed is an expense while Sales is income.
  void SetUp() override {
    FinanceTest::SetUp();
    dollar_ = AddCurrency(u"USD", u"$");
    euro_ = AddCurrency(u"EUR", u"\u20AC", kCurrencySymbolTrails);
    MakeDefault(u"USD");
    bank_ = AddAccount(u"Bank");
    feed_ = AddFinCategory(u"Feed");
    sales_ = AddFinCategory(u"Sales", kFinancialIncome);
  }
  // Owner and kind go together, so animal 7's records and the farm's, under owner 0, never mix in
  // one fill.
  int Fill(RecordId owner, int16_t kind) {
    PrepareListView(host_.list(), 1420, 0);
    return FinancialListFill(&host_, db_, host_.list(), FinancialListCompare, 1, owner, kind, 0);
  }
  // FinancialListCompare finds the column and direction through host_, so they are set before the
  // rows are sorted.
  void Sort(int column, int direction) {
    host_.sortOn(column, direction);
    host_.list()->records()->sortRows([this](const void* a, const void* b) { return FinancialListCompare(a, b, &host_); });
  }
  // A new record's dialog with account, category and payee chosen.
  std::unique_ptr<FinancialDlg> NewDialog(FinTransactionRecord& record, const QString& category = "Feed") {
    auto dialog = std::make_unique<FinancialDlg>(db_, record);
    dialog->show();
    Control<QComboBox>(*dialog, FinancialDlg::kAccount)->setCurrentText(QStringLiteral("Bank"));
    auto* categories = Control<QComboBox>(*dialog, FinancialDlg::kCategory);
    categories->setCurrentIndex(categories->findText(category));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user. The
    // proposed type follows that signal, so it is emitted by hand.
    Q_EMIT categories->activated(categories->currentIndex());
    Control<QLineEdit>(*dialog, FinancialDlg::kPayee)->setText(QStringLiteral("Feed Co"));
    return dialog;
  }
  // Both edits are replaced, so passing two empty strings takes a typed amount back. No key
  // handling runs; tests that need it type character by character.
  void TypeAmount(QDialog& dialog, const char* whole, const char* hundredths) {
    Control<QLineEdit>(dialog, FinancialDlg::kAmountWhole)->setText(QString::fromUtf8(whole));
    Control<QLineEdit>(dialog, FinancialDlg::kAmountHundredths)->setText(QString::fromUtf8(hundredths));
  }
  RecordId dollar_ = 0, euro_ = 0, bank_ = 0, feed_ = 0, sales_ = 0;
};

TEST_F(FinancialTest, ANewRecordStartsTodayInTheDefaultCurrency) {
  // make_unique sets the whole record to zero, and with a key of 0 the dialog opens as "New".
  auto record = std::make_unique<FinTransactionRecord>();
  auto dialog = NewDialog(*record);
  char16_t today[16] = {};
  GetTodayStoredDate(today, 16);
  // The edit shows the region's form and not the stored one, so the expected text goes through the
  // same formatting.
  EXPECT_EQ(Control<QLineEdit>(*dialog, FinancialDlg::kDate)->text(),
            FormatStoredDate(QString::fromUtf16(today), FieldDateDisplayFlags()));
  EXPECT_EQ(Control<QComboBox>(*dialog, FinancialDlg::kCurrency)->currentText(), QStringLiteral("USD"));
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Acrefield Manager - Financial (New)"));
  SaveScreenshot(*dialog, "financial-new");
  ExpectDialogWindowButtons(*dialog);

  // With the default gone, a new record falls back to the empty first entry and does not pick some
  // currency.
  ASSERT_EQ(SqliteExec(farmPath(), "DELETE FROM dbOptions WHERE OPTKEY = 2030"), QString());
  auto record2 = std::make_unique<FinTransactionRecord>();
  auto second = NewDialog(*record2);
  EXPECT_EQ(Control<QComboBox>(*second, FinancialDlg::kCurrency)->currentIndex(), 0);
}

// The checks run in a fixed order: account, category, date, currency, payee. Each step mends the
// field just refused and breaks the next, and the box's title shows which check stopped the save.
TEST_F(FinancialTest, FieldsAreCheckedInTurn) {
  auto record = std::make_unique<FinTransactionRecord>();
  auto dialog = NewDialog(*record);
  auto* account = Control<QComboBox>(*dialog, FinancialDlg::kAccount);
  auto* category = Control<QComboBox>(*dialog, FinancialDlg::kCategory);
  auto* payee = Control<QLineEdit>(*dialog, FinancialDlg::kPayee);
  auto* currency = Control<QComboBox>(*dialog, FinancialDlg::kCurrency);
  account->setCurrentIndex(-1);
  EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("Error: Missing information"));
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Account"));
  account->setCurrentIndex(0);
  category->setCurrentIndex(-1);
  OkWithBox(*dialog);
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Category"));
  category->setCurrentIndex(0);
  Control<QLineEdit>(*dialog, FinancialDlg::kDate)->clear();
  OkWithBox(*dialog);
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Date"));
  // Read as January 5 in the tests' own region; the row saved at the end holds it as a20240105.
  Control<QLineEdit>(*dialog, FinancialDlg::kDate)->setText(QStringLiteral("1/5/2024"));
  currency->setCurrentIndex(0);
  TypeAmount(*dialog, "0", "");  // a typed 0 needs a currency
  OkWithBox(*dialog);
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Currency"));
  // An empty amount needs no currency, unlike a typed 0, so the check now passes on to the payee.
  TypeAmount(*dialog, "", "");
  payee->clear();
  // The same field is called "Payer" for income, and the refusal has to use the name that the
  // dialog shows.
  Control<QRadioButton>(*dialog, FinancialDlg::kIncome)->click();
  OkWithBox(*dialog);
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Payer"));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(Stored("SELECT COUNT(*) FROM dbFinancial"), QStringList{"0"});

  // Saved with both amount edits empty: no currency, whatever the combo shows.
  payee->setText(QStringLiteral("Neighbour"));
  // Entry 1 is EUR, a real currency, yet the row below gets currency key 0 because there is no
  // amount for it to belong to.
  currency->setCurrentIndex(1);
  Press(*dialog, FinancialDlg::kOk);
  EXPECT_EQ(dialog->result(), 1);
  EXPECT_EQ(One("SELECT AFID_CUR, AMOUNT, TYPE, PAYEE, DATE, AFID_XXX, TARGET FROM dbFinancial"),
            QStringLiteral("0|0|2|Neighbour|a20240105|0|0"));
  Fill(0, kFinancialTargetFarm);
  // No currency and no amount leave the cell empty; it does not show a zero.
  EXPECT_EQ(host_.list()->records()->cellText(0, 5), QString());
  EXPECT_EQ(host_.list()->records()->cellText(0, 2), QStringLiteral("Income"));
}

// The amount is typed key by key in the digits of the user's script: each reaches its
// edit and the record keeps the amount, never 0.
TEST_F(FinancialTest, AnAmountTypedInTheDigitsOfAnotherScriptIsStored) {
  const struct {
    const char* locale;
    const char16_t* whole;
    const char16_t* hundredths;
  } cases[] = {{"ar_EG", u"\u0661\u0662", u"\u0665\u0660"},
               {"fa_IR", u"\u06F1\u06F2", u"\u06F5\u06F0"},
               {"hi_IN", u"\u0967\u0968", u"\u096B\u0966"},
               {"en_US", u"\u0661\u0662", u"\u0665\u0660"}};  // the digits of another keyboard
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    // Set before the dialog is made and undone at the end of each pass, so the next case starts
    // from the tests' own locale.
    const ScopedLocale scoped{QLocale(QString::fromLatin1(c.locale))};
    auto record = std::make_unique<FinTransactionRecord>();
    auto dialog = NewDialog(*record);
    // The Arabic decimal separator moves on to the hundredths as "." does.
    TypeCharacters(Control<QLineEdit>(*dialog, FinancialDlg::kAmountWhole), QString::fromUtf16(c.whole) + u'\u066B');
    TypeCharacters(Control<QLineEdit>(*dialog, FinancialDlg::kAmountHundredths), QString::fromUtf16(c.hundredths));
    // The digits stay as typed, in their own script, and the separator is not among them: it moved
    // the focus and left no character behind.
    EXPECT_EQ(Control<QLineEdit>(*dialog, FinancialDlg::kAmountWhole)->text(), QString::fromUtf16(c.whole));
    Press(*dialog, FinancialDlg::kOk);
    EXPECT_EQ(dialog->result(), 1);
  }
  // Each case is 12 and 50 in its own digits, so 12 * 100 + 50 = 1250, four times. Digits accepted
  // by the edit but not understood on saving would show up here as another amount.
  EXPECT_EQ(Stored("SELECT AMOUNT FROM dbFinancial"), QStringList(4, QStringLiteral("1250")));
}

TEST_F(FinancialTest, AmountsShowInTheirOwnCurrency) {
  for (const auto& [code, shown] : {std::pair{"USD", "$12.05"}, {"EUR", "12.05\u20AC"}}) {
    // Owner and target are set before the dialog opens. It has no fields for them in this test,
    // and they must come through the save for Fill to find the record under animal 7.
    auto record = std::make_unique<FinTransactionRecord>();
    record->AFID_XXX = 7;
    record->TARGET = kFinancialTargetAnimal;
    auto dialog = NewDialog(*record);
    auto* whole = Control<QLineEdit>(*dialog, FinancialDlg::kAmountWhole);
    // The region's decimal mark is not typed: it moves on to the hundredths.
    TypeCharacters(whole, QStringLiteral("12") + RegionalLocale().decimalPoint());
    Settle();
    EXPECT_EQ(whole->text(), QStringLiteral("12"));
    // A single digit counts as hundredths here: "5" means 05, so the amount is 12 * 100 + 5 =
    // 1205. In a currency's rate, "5" would mean five tenths.
    Control<QLineEdit>(*dialog, FinancialDlg::kAmountHundredths)->setText(QStringLiteral("5"));
    auto* currency = Control<QComboBox>(*dialog, FinancialDlg::kCurrency);
    currency->setCurrentIndex(currency->findText(QString::fromUtf8(code)));
    Press(*dialog, FinancialDlg::kOk);
    ASSERT_EQ(dialog->result(), 1);
    EXPECT_EQ(record->AMOUNT, 1205);
    Fill(7, kFinancialTargetAnimal);
    // The second pass also lists the first one's record, hence contains and not equality. The
    // replacement puts the number in the region's form and leaves the symbol on its side.
    EXPECT_TRUE(host_.column(5).contains(QString::fromUtf8(shown).replace(QStringLiteral("12.05"), AmountFieldText(u"12.05")))) << code;
  }
  EXPECT_EQ(host_.column(0), (QStringList{"Bank", "Bank"}));
  EXPECT_EQ(host_.column(1), (QStringList{"Feed", "Feed"}));
}

// While the record is new, each choice of category sets the type and the payee's label with it.
// Once stored, the record keeps its type when the category changes, since the user may have
// settled on that type.
TEST_F(FinancialTest, ACategoryProposesTheTypeOfANewRecordOnly) {
  auto record = std::make_unique<FinTransactionRecord>();
  auto dialog = NewDialog(*record, QStringLiteral("Sales"));
  EXPECT_TRUE(Control<QRadioButton>(*dialog, FinancialDlg::kIncome)->isChecked());
  EXPECT_EQ(Control<QLabel>(*dialog, FinancialDlg::kPayeeLabel)->text(), QStringLiteral("Payer"));
  auto* categories = Control<QComboBox>(*dialog, FinancialDlg::kCategory);
  categories->setCurrentIndex(categories->findText(QStringLiteral("Feed")));
  Q_EMIT categories->activated(categories->currentIndex());
  EXPECT_TRUE(Control<QRadioButton>(*dialog, FinancialDlg::kExpense)->isChecked());
  EXPECT_EQ(Control<QLabel>(*dialog, FinancialDlg::kPayeeLabel)->text(), QStringLiteral("Payee"));
  Press(*dialog, FinancialDlg::kOk);
  ASSERT_EQ(dialog->result(), 1);

  // The save has put the new key into the record, so the same record now opens as "Edit".
  FinancialDlg stored(db_, *record);
  stored.show();
  EXPECT_EQ(stored.windowTitle(), QStringLiteral("Acrefield Manager - Financial (Edit)"));
  categories = Control<QComboBox>(stored, FinancialDlg::kCategory);
  categories->setCurrentIndex(categories->findText(QStringLiteral("Sales")));
  Q_EMIT categories->activated(categories->currentIndex());
  EXPECT_TRUE(Control<QRadioButton>(stored, FinancialDlg::kExpense)->isChecked());
  Press(stored, FinancialDlg::kOk);
  // The comparison yields 1 when the category is now Sales. Together "1|1" says that the category
  // changed and the type stayed expense.
  const QByteArray sql = "SELECT TYPE, AFID_FNC = " + QByteArray::number(sales_) + " FROM dbFinancial";
  EXPECT_EQ(One(sql.constData()), QStringLiteral("1|1"));
}

TEST_F(FinancialTest, AStoredRecordWithoutAmountKeepsItsDate) {
  const RecordId key = AddFinancial(0, kFinancialTargetFarm, bank_, feed_, 0, 0, u"a20200301");
  auto record = std::make_unique<FinTransactionRecord>();
  FinTransactionRecord* slot = record.get();
  // The reader takes the address of a pointer; pointing it at our own record makes it fill that
  // one.
  ASSERT_EQ(ReadFinTransaction(db_, key, &slot), 1);
  FinancialDlg dialog(db_, *record);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Acrefield Manager - Financial (Edit)"));
  // A stored record without a currency opens on the empty entry. The default is proposed for new
  // records only, or saving here would seem to give this one a currency.
  EXPECT_EQ(Control<QComboBox>(dialog, FinancialDlg::kCurrency)->currentIndex(), 0);
  Control<QPlainTextEdit>(dialog, FinancialDlg::kMemo)->setPlainText(QStringLiteral("bulk oats"));
  Press(dialog, FinancialDlg::kOk);
  // The three flags combine to 0x30000400, and arg writes that in decimal, 805307392, as the query
  // returns it.
  EXPECT_EQ(One("SELECT DATE, MEMO, MODIFIED FROM dbFinancial"),
            QStringLiteral("a20200301|bulk oats|%1").arg(0x20000000 | 0x10000000 | 0x400));
}

// The regional setting of a user in another country; the tests' own is restored after.
class FinancialInLocaleTest : public FinancialTest {
 protected:
  // GoogleTest calls this even when an ASSERT has left the test early, so a foreign setting can't
  // leak into the tests that follow.
  void TearDown() override {
    SetRegionalState(saved_);
    FinancialTest::TearDown();
  }
  // Initialized when the fixture is constructed, which is before SetUp and the test body, so it
  // holds the setting from before any change.
  const RegionalState saved_ = CurrentRegionalState();
};

// The dialog shows the date with the locale's abbreviated month ("15 Dez. 2020"); OK reads
// it again, so a record whose memo alone changed must keep its date.
TEST_F(FinancialInLocaleTest, ARecordSavedAgainInTheUsersLocaleKeepsItsDate) {
  const struct {
    uint32_t locale;
    const char16_t* date;
  } cases[] = {{1031, u"a20201215"}, {1036, u"a20200715"}, {1043, u"a20200315"}, {1049, u"a20201215"}};
  for (const auto& c : cases) {
    // Comes before the dialog, so that the date is shown and read back under the same setting.
    SetRegionalState(RegionalStateForLocale(c.locale));
    const RecordId key = AddFinancial(0, kFinancialTargetFarm, bank_, feed_, 0, 0, c.date);
    auto record = std::make_unique<FinTransactionRecord>();
    FinTransactionRecord* slot = record.get();
    ASSERT_EQ(ReadFinTransaction(db_, key, &slot), 1);
    FinancialDlg dialog(db_, *record);
    dialog.show();
    Control<QPlainTextEdit>(dialog, FinancialDlg::kMemo)->setPlainText(QStringLiteral("bulk oats"));
    Press(dialog, FinancialDlg::kOk);
    // Selected by key because the rows of earlier passes are still in the table and One returns
    // just the first row.
    const QByteArray sql = "SELECT DATE, MEMO FROM dbFinancial WHERE AFID_FIN = " + QByteArray::number(key);
    EXPECT_EQ(One(sql.constData()).toStdString(), QString::fromUtf16(c.date).toStdString() + "|bulk oats")
        << c.locale << " showed " << FormatStoredDate(QString::fromUtf16(c.date), FieldDateDisplayFlags()).toStdString();
  }
}

TEST_F(FinancialTest, OwnersSeeOnlyTheirRecordsInOrder) {
  AddFinancial(0, kFinancialTargetFarm, bank_, feed_, 500, dollar_, u"a20240101", u"Farm");
  AddFinancial(7, kFinancialTargetAnimal, bank_, feed_, 10000, dollar_, u"a20231215", u"Vet");
  AddFinancial(7, kFinancialTargetAnimal, bank_, feed_, 2000, dollar_, u"a20240201", u"Feed Co");
  AddFinancial(8, kFinancialTargetAnimal, bank_, feed_, 300, dollar_, u"a20240101", u"Other");
  Fill(0, kFinancialTargetFarm);
  EXPECT_EQ(host_.column(6), QStringList{"Farm"});
  Fill(7, kFinancialTargetAnimal);
  // Ascending by amount: 2000 comes before 10000. Compared as texts, "$100.00" would come before
  // "$20.00".
  Sort(5, 1);
  EXPECT_EQ(host_.column(5), (QStringList{u'$' + AmountFieldText(u"20.00"), u'$' + AmountFieldText(u"100.00")}));
  // Newest first: the February 2024 record comes ahead of the one from December 2023, which also
  // puts "Feed Co" in row 0 for the match and the delete below.
  Sort(4, -1);
  EXPECT_EQ(host_.column(6), (QStringList{"Feed Co", "Vet"}));
  EXPECT_EQ(FinancialListMatch(u"feed", host_.list()->records()->rawRecordAt(0)), 1);

  SelectListRow(host_.list(), 0);
  ui.planAnswer(IDYES);
  EXPECT_EQ(FinancialListDelete(&host_, db_, host_.list()), 1);
  EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Are you sure you want to delete this item?"));
  EXPECT_EQ(host_.column(6), QStringList{"Vet"});
  // The other animal's and the farm's records are untouched, so the delete went by the selected
  // record and not by its owner.
  EXPECT_EQ(Stored("SELECT PAYEE FROM dbFinancial ORDER BY PAYEE"), (QStringList{"Farm", "Other", "Vet"}));
}

// The list keeps what it shows: what changed behind it since the fill (in another window
// or program) moves neither its order, which is that of its texts, nor an edit, which
// opens the record as stored now and shows it as saved.
TEST_F(FinancialTest, TheListOrdersWhatItShowsAndAnEditOpensTheStoredRecord) {
  const RecordId cash = AddAccount(u"Cash");
  AddFinancial(0, kFinancialTargetFarm, bank_, feed_, 500, dollar_, u"a20240101", u"Bank Co");
  AddFinancial(0, kFinancialTargetFarm, cash, feed_, 700, dollar_, u"a20240102", u"Cash Co");
  Fill(0, kFinancialTargetFarm);
  // The change goes straight to the database, so the list still shows "Bank" and the old, empty
  // memo.
  Exec("UPDATE dbFinAcct SET NAME = 'Zeta' WHERE NAME = 'Bank';"
       "UPDATE dbFinancial SET MEMO = 'stored memo' WHERE PAYEE = 'Bank Co'");
  // Ordered by the shown texts, Bank comes before Cash. A compare that looked the names up again
  // would see Zeta and put Cash first.
  Sort(0, 1);
  EXPECT_EQ(host_.column(0), (QStringList{"Bank", "Cash"}));
  Sort(0, -1);
  EXPECT_EQ(host_.column(0), (QStringList{"Cash", "Bank"}));

  // The descending sort has moved the Bank row to row 1.
  SelectListRow(host_.list(), 1);
  QString memoShown;
  // Runs inside FinancialListEdit. The memo is read before anything is changed, so it shows what
  // the dialog loaded: the stored text, not the row's older copy.
  ui.planDialog([&memoShown](QDialog& dialog) {
    memoShown = Control<QPlainTextEdit>(dialog, FinancialDlg::kMemo)->toPlainText();
    Control<QLineEdit>(dialog, FinancialDlg::kPayee)->setText(QStringLiteral("Edited Co"));
    Press(dialog, FinancialDlg::kOk);
  });
  EXPECT_EQ(FinancialListEdit(&host_, db_, host_.list()), 1);
  EXPECT_EQ(memoShown, QStringLiteral("stored memo"));
  EXPECT_EQ(host_.column(6), (QStringList{"Cash Co", "Edited Co"}));
  EXPECT_EQ(host_.column(7), (QStringList{"", "stored memo"}));
  // In descending order Zeta would stand before Cash, so this also shows that an edited row stays
  // in its place and is not sorted in again.
  EXPECT_EQ(host_.column(0), (QStringList{"Cash", "Zeta"})) << "the edited row names its account as stored";
  EXPECT_EQ(FinancialListMatch(u"STORED", host_.list()->records()->rawRecordAt(1)), 1);
}

// An export of the records or the accounts writes the amount or balance as the region's
// spreadsheet reads a number, and the names, numbers, payees, memos and comments as
// stored, however like a negative amount they look.
TEST_F(FinancialTest, AnExportTakesTheMarksOfTheAmountsAloneOff) {
  // The name holds U+2212, the typographic minus, and the payee below starts with U+200F, a
  // right-to-left mark. Some regions write negative numbers with such characters, so these texts
  // look like amounts without being any.
  const RecordId account = AddAccount(u"A\u22121", kAccountRunningBalance, -1234, dollar_);
  const RecordId record =
      AddFinancial(0, kFinancialTargetFarm, account, feed_, -1234, dollar_, u"a20240105", u"\u200F-7");
  Exec(QStringLiteral("UPDATE dbFinAcct SET NUMBER = '\u200F-7', COMMENTS = '\u22123 kg' WHERE AFID_FNA = %1;"
                      "UPDATE dbFinancial SET NUMBER = 'ID \u221212', MEMO = '\u221212' WHERE AFID_FIN = %2")
           .arg(account)
           .arg(record)
           .toUtf8()
           .constData());
  for (const char* name : {"he_IL", "ar_EG", "fi_FI"}) {
    // In force before the table below is built, because the expected amounts are formatted for the
    // region of this pass.
    const ScopedRegionLanguage region(name);
    const struct {
      const char* list;
      std::function<void()> fill;
      int amountColumn;
      // In the first row the minus is joined to the text before the dollar sign is added. Written
      // without the parentheses, u'$' + u'-' would add two character codes as numbers.
      QString amount;  // as the spreadsheet is to find it
    } lists[] = {
        {"records", [this] { Fill(0, kFinancialTargetFarm); }, 5, u'$' + (u'-' + AmountFieldText(u"12.34"))},
        {"accounts",
         [this] {
           PrepareListView(host_.list(), 1400, 0);
           FinAccountListFill(&host_, db_, host_.list(), FinAccountListCompare, 1, 0, 0);
         },
         4, u'-' + AmountFieldText(u"12.34") + QStringLiteral(" USD")},
    };
    for (const auto& l : lists) {
      SCOPED_TRACE(std::string(name) + " " + l.list);
      l.fill();
      const RecordListModel& rows = *host_.list()->records();
      const QStringList firstColumn = host_.column(0);
      // The account's name stands in the first column of both lists, so one search serves both.
      // The account list also holds Bank from SetUp, so the row is not simply 0.
      const int row = int(firstColumn.indexOf(QStringLiteral("A\u22121")));  // the account's name
      ASSERT_GE(row, 0) << firstColumn.join(u'|').toStdString();
      QStringList fields;
      // The expected line takes each cell as the list shows it, except the amount, which must come
      // out with a plain "-" and without direction marks.
      for (int column = 0; column < rows.columnCount(); ++column)
        fields << QuoteCsvField(column == l.amountColumn ? l.amount : rows.cellText(row, column));
      QBuffer file;
      file.open(QIODevice::WriteOnly);
      WriteListExport(file, ExportFileType::CommaText, ExportTableFromList(*host_.list()), QStringLiteral("List"),
                      QString());
      const QString written = QString::fromUtf8(file.data());
      // The line breaks on both sides make this match a whole line, so a stray character at either
      // end of the row fails it too.
      EXPECT_TRUE(written.contains(QStringLiteral("\r\n") + fields.join(u',') + QStringLiteral("\r\n")))
          << written.toStdString();
    }
  }
}

// Filling a long list takes a while wherever it is shown (its window, Edit Animal's
// page, a query's criteria): the wait cursor is up while the rows go in, and down after.
TEST_F(FinancialTest, ListsFillUnderTheWaitCursor) {
  AddFinancial(0, kFinancialTargetFarm, bank_, feed_, 500, dollar_);
  // One record and the Bank account from SetUp give each fill exactly one row.
  const std::function<int()> fills[] = {
      [this] { return FinancialListFill(&host_, db_, host_.list(), FinancialListCompare, 1, 0, kFinancialTargetFarm, 0); },
      [this] { return FinAccountListFill(&host_, db_, host_.list(), FinAccountListCompare, 1, 0, 0); }};
  for (const auto& fill : fills) {
    std::vector<bool> busy;
    // Looks at the cursor at the moment the model reports a change, which is while the fill is
    // still at work; after it returns there would be nothing to see.
    const auto look = [&busy] {
      busy.push_back(QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor);
    };
    RecordListModel* rows = host_.list()->records();
    // Both signals are watched, so the check holds whether the rows arrive in one reset or by
    // insertion.
    const QMetaObject::Connection reset = QObject::connect(rows, &QAbstractItemModel::modelReset, look);
    const QMetaObject::Connection inserted = QObject::connect(rows, &QAbstractItemModel::rowsInserted, look);
    EXPECT_EQ(fill(), 1);
    // The slot refers to busy, which ends with this pass, so the connections must go before the
    // next fill signals again.
    QObject::disconnect(reset);
    QObject::disconnect(inserted);
    EXPECT_EQ(rows->count(), 1);
    // Without this the count below would also be 0 if no signal had come at all.
    EXPECT_FALSE(busy.empty());
    EXPECT_EQ(std::count(busy.begin(), busy.end(), false), 0);
    // Override cursors stack, so null here means that each one set during the fill was also taken
    // off.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST_F(FinancialTest, AFailedWriteKeepsTheDialogAndAddsNoRow) {
  RefuseWrites("dbFinancial");
  Fill(0, kFinancialTargetFarm);
  ui.planDialog([this](QDialog& dialog) {
    Control<QComboBox>(dialog, FinancialDlg::kAccount)->setCurrentIndex(0);
    auto* categories = Control<QComboBox>(dialog, FinancialDlg::kCategory);
    categories->setCurrentIndex(0);
    Control<QLineEdit>(dialog, FinancialDlg::kPayee)->setText(QStringLiteral("Feed Co"));
    // All checked fields are filled and the amount is left empty, so it is the insert itself that
    // fails. The box carries the trigger's text within the database's message.
    EXPECT_THAT(OkWithBox(dialog).toStdString(), testing::HasSubstr("writes refused"));
    EXPECT_TRUE(dialog.isVisible());
    // The dialog stays open after the failure, and FinancialListAdd does not return until it is
    // closed.
    Press(dialog, FinancialDlg::kCancel);
  });
  EXPECT_EQ(FinancialListAdd(&host_, db_, host_.list(), 0, 0, kFinancialTargetFarm), 0);
  EXPECT_EQ(host_.list()->records()->count(), 0);
}

TEST_F(FinancialTest, ThePanelShowsAndChangesOneAnimalsRecords) {
  AddFinancial(7, kFinancialTargetAnimal, bank_, feed_, 2000, dollar_, u"a20240201", u"Feed Co");
  // Belongs to the farm, so a panel that ignored owner or target would show two rows and not one.
  AddFinancial(0, kFinancialTargetFarm, bank_, feed_, 500, dollar_, u"a20240101", u"Farm");
  FinancialListPanel* panel = new FinancialListPanel(db_, 7, kFinancialTargetAnimal, 2, &host_);
  // The layout makes the panel a child of host_, which then deletes it; the test must not.
  host_.QWidget::layout()->addWidget(panel);
  host_.resize(900, 300);
  EXPECT_EQ(panel->refill(), 1);
  EXPECT_EQ(panel->list()->records()->count(), 1);
  // The dialog is opened by the Insert key below. The date and currency are left as the dialog
  // proposes them.
  ui.planDialog([this](QDialog& dialog) {
    Control<QComboBox>(dialog, FinancialDlg::kAccount)->setCurrentIndex(0);
    Control<QComboBox>(dialog, FinancialDlg::kCategory)->setCurrentIndex(0);
    Control<QLineEdit>(dialog, FinancialDlg::kPayee)->setText(QStringLiteral("Shearer"));
    TypeAmount(dialog, "45", "");
    Press(dialog, FinancialDlg::kOk);
  });
  panel->list()->setFocus();
  QTest::keyClick(panel->list(), Qt::Key_Insert);
  EXPECT_EQ(panel->list()->records()->count(), 2);
  // The steps never enter an owner or target: 7 and 1 come from the panel. The amount is 45 * 100
  // = 4500, as an empty hundredths edit counts as 0.
  EXPECT_EQ(One("SELECT AFID_XXX, TARGET, AMOUNT FROM dbFinancial WHERE PAYEE = 'Shearer'"),
            QStringLiteral("7|1|4500"));
  host_.show();
  SaveScreenshot(host_, "financial-panel");
  // The delete asks first, so the answer has to be waiting before the key is pressed.
  ui.planAnswer(IDYES);
  QTest::keyClick(panel->list(), Qt::Key_Delete);
  EXPECT_EQ(panel->list()->records()->count(), 1);
}

}  // namespace
