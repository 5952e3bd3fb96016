// Financial accounts and categories: unique names, the starting balance with its
// currency, the list texts and deletes refused while a financial record uses the item.
#include "FinanceFixture.h"
#include "core/quantities/DecimalAmount.h"

#include "finance/FinAccountDlg.h"
#include "finance/FinCategoryDlg.h"

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

class AccountsTest : public FinanceTest {
 protected:
  // The list is prepared before it is filled. Tests that read columns or select by row number rely
  // on the resulting order by name.
  int FillAccounts() {
    PrepareListView(host_.list(), 1400, 0);
    return FinAccountListFill(&host_, db_, host_.list(), FinAccountListCompare, 1, 0, 0);
  }
  int FillCategories() {
    PrepareListView(host_.list(), 1410, 0);
    return FinCategoryListFill(&host_, db_, host_.list(), FinCategoryListCompare, 1, 0, 0);
  }
  // The dialog works on the caller's record and writes to it on OK, so the record has to outlive
  // the dialog. Passing a stored record with another name makes this a rename.
  std::unique_ptr<FinAccountDlg> AccountDialog(FinAccountRecord& record, const QString& name) {
    auto dialog = std::make_unique<FinAccountDlg>(db_, record);
    dialog->show();
    Control<QLineEdit>(*dialog, FinAccountDlg::kName)->setText(name);
    return dialog;
  }
};

TEST_F(AccountsTest, NamesAreUniqueWithoutRegardToCase) {
  const RecordId bank = AddAccount(u"Farm Bank");
  auto record = std::make_unique<FinAccountRecord>();
  auto dialog = AccountDialog(*record, QStringLiteral("FARM bank"));
  EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("This value already exists in the database"));
  // A name of blanks alone counts as missing. The same dialog can be used again because a refusal
  // leaves it open.
  Control<QLineEdit>(*dialog, FinAccountDlg::kName)->setText(QStringLiteral("  "));
  EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("Error: Missing information"));
  EXPECT_TRUE(dialog->isVisible());

  auto stored = std::make_unique<FinAccountRecord>();
  // ReadFinAccount takes the address of a pointer; slot lends it the record that stored still
  // owns, which is filled in place.
  FinAccountRecord* slot = stored.get();
  ASSERT_EQ(ReadFinAccount(db_, bank, &slot), 1);
  // The new name differs from the account's own only in case. The uniqueness check must not count
  // the row being edited, or no account could change the case of its name.
  auto rename = AccountDialog(*stored, QStringLiteral("FARM BANK"));
  Press(*rename, FinAccountDlg::kOk);
  EXPECT_EQ(rename->result(), 1);
  EXPECT_EQ(Stored("SELECT NAME FROM dbFinAcct"), QStringList{"FARM BANK"});
}

// A name cut at its field's length of 255 keeps whole characters: an emoji that the cut
// would halve is left out, one that fits is stored whole and reads back as typed.
TEST_F(AccountsTest, ANameCutAtItsLengthKeepsWholeCharacters) {
  const QString cow = QStringLiteral("\U0001F404");  // two UTF-16 units
  // 254 letters and the emoji make 256 units, so a cut at 255 would split the pair and only the
  // letters stay. 253 letters and the emoji make exactly 255 and fit.
  for (const QString& pasted : {QString(254, u'a') + cow, QString(253, u'b') + cow}) {
    auto record = std::make_unique<FinAccountRecord>();
    auto dialog = AccountDialog(*record, pasted);
    Press(*dialog, FinAccountDlg::kOk);
    EXPECT_EQ(dialog->result(), 1);
  }
  EXPECT_EQ(Stored("SELECT NAME FROM dbFinAcct ORDER BY NAME"),
            (QStringList{QString(254, u'a'), QString(253, u'b') + cow}));
}

TEST_F(AccountsTest, StartingBalanceNeedsAnAmountAndACurrency) {
  AddCurrency(u"USD");
  MakeDefault(u"USD");
  auto record = std::make_unique<FinAccountRecord>();
  auto dialog = AccountDialog(*record, QStringLiteral("Savings"));
  auto* running = Control<QCheckBox>(*dialog, FinAccountDlg::kRunningBalance);
  auto* currency = Control<QComboBox>(*dialog, FinAccountDlg::kCurrency);
  EXPECT_FALSE(currency->isEnabled());
  EXPECT_FALSE(Control(*dialog, FinAccountDlg::kNote)->isVisible());
  running->click();  // preselects the default currency
  EXPECT_EQ(currency->currentText(), QStringLiteral("USD"));
  EXPECT_TRUE(Control(*dialog, FinAccountDlg::kNote)->isVisible());
  SaveScreenshot(*dialog, "account-balance");
  ExpectDialogWindowButtons(*dialog);
  // The currency is already preselected, so the amount is the only thing missing here, and the box
  // title confirms it.
  EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("Error: Missing information"));
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Starting Balance"));
  Control<QLineEdit>(*dialog, FinAccountDlg::kBalanceWhole)->setText(QStringLiteral("12"));
  // The second box holds hundredths, not decimal digits: 12 and 5 give 12 * 100 + 5 = 1205, which
  // is 12.05 and not 12.50.
  Control<QLineEdit>(*dialog, FinAccountDlg::kBalanceHundredths)->setText(QStringLiteral("5"));
  // Index 0 is the empty choice and index 1 is USD, the one currency added.
  currency->setCurrentIndex(0);
  EXPECT_EQ(OkWithBox(*dialog), QStringLiteral("Error: Missing information"));
  EXPECT_EQ(ui.boxes().back().title, QStringLiteral("Currency"));
  currency->setCurrentIndex(1);
  Press(*dialog, FinAccountDlg::kOk);
  EXPECT_EQ(dialog->result(), 1);
  EXPECT_EQ(One("SELECT OPTIONS, BALANCE, AFID_CUR > 0 FROM dbFinAcct"), QStringLiteral("1|1205|1"));

  // A typed 0 is a balance; clearing the box empties the balance and its currency.
  auto zero = std::make_unique<FinAccountRecord>();
  auto second = AccountDialog(*zero, QStringLiteral("Cash box"));
  Control<QCheckBox>(*second, FinAccountDlg::kRunningBalance)->click();
  // The hundredths box is left empty; a whole part of 0 is enough to count as an amount.
  Control<QLineEdit>(*second, FinAccountDlg::kBalanceWhole)->setText(QStringLiteral("0"));
  Press(*second, FinAccountDlg::kOk);
  EXPECT_EQ(second->result(), 1);
  EXPECT_EQ(zero->BALANCE, 0);
  EXPECT_NE(zero->AFID_CUR, 0);
  auto reopened = AccountDialog(*zero, QStringLiteral("Cash box"));
  // The record was saved with the box ticked, so this click clears it, and the amount and currency
  // are emptied with it.
  Control<QCheckBox>(*reopened, FinAccountDlg::kRunningBalance)->click();
  EXPECT_EQ(Control<QLineEdit>(*reopened, FinAccountDlg::kBalanceWhole)->text(), QString());
  EXPECT_EQ(Control<QComboBox>(*reopened, FinAccountDlg::kCurrency)->currentIndex(), 0);
  Press(*reopened, FinAccountDlg::kOk);
  // The reopened record updates its own row: still two accounts, with OPTIONS, BALANCE and
  // currency of "Cash box" back at 0.
  EXPECT_EQ(Stored("SELECT NAME, OPTIONS, BALANCE, AFID_CUR > 0 FROM dbFinAcct ORDER BY NAME"),
            (QStringList{"Cash box|0|0|0", "Savings|1|1205|1"}));

  FillAccounts();
  // Rows come in name order, so "Cash box" without a balance shows n/a first, and the 1205 of
  // "Savings" is shown as 12.05 in the region's format with its currency code.
  EXPECT_EQ(host_.column(4), (QStringList{"n/a", AmountFieldText(u"12.05") + QStringLiteral(" USD")}));
  EXPECT_EQ(host_.column(2), (QStringList{"Cash", "Cash"}));
}

TEST_F(AccountsTest, CategoriesShowTheirTypeAndTaxes) {
  AddFinCategory(u"Sales", kFinancialIncome);
  AddFinCategory(u"Property tax", kFinancialExpense, kCategoryTaxes);
  FillCategories();
  // "Property tax" sorts before "Sales", so the expense comes first and row 1, edited below, is
  // the income category.
  EXPECT_EQ(host_.column(2), (QStringList{"Expense", "Income"}));
  EXPECT_EQ(host_.column(3), (QStringList{"Taxes", ""}));

  SelectListRow(host_.list(), 1);
  ui.planDialog([](QDialog& dialog) {
    EXPECT_TRUE(Control<QRadioButton>(dialog, FinCategoryDlg::kIncome)->isChecked());
    Control<QLineEdit>(dialog, FinCategoryDlg::kDescription)->setText(QStringLiteral("Lambs sold"));
    Press(dialog, FinCategoryDlg::kOk);
  });
  EXPECT_EQ(FinCategoryListEdit(&host_, db_, host_.list()), 1);
  // The flags are compared as decimal text: 0x20000000 | 0x10000000 | 0x2 is 805306370.
  EXPECT_EQ(One("SELECT DESCRIPTION, MODIFIED FROM dbFinCat WHERE NAME = 'Sales'"),
            QStringLiteral("Lambs sold|%1").arg(0x20000000 | 0x10000000 | 0x2));

  // A zeroed record stands for a new category, and the dialog then starts on Expense; the last
  // check finds that choice stored as TYPE 1.
  FinCategoryRecord record{};
  FinCategoryDlg dialog(db_, record);
  dialog.show();
  EXPECT_TRUE(Control<QRadioButton>(dialog, FinCategoryDlg::kExpense)->isChecked());
  Control<QLineEdit>(dialog, FinCategoryDlg::kName)->setText(QStringLiteral("sales"));
  EXPECT_EQ(OkWithBox(dialog), QStringLiteral("This value already exists in the database"));
  Control<QLineEdit>(dialog, FinCategoryDlg::kName)->setText(QStringLiteral("Vet"));
  Control<QCheckBox>(dialog, FinCategoryDlg::kTaxes)->setChecked(true);
  SaveScreenshot(dialog, "category-new");
  Press(dialog, FinCategoryDlg::kOk);
  EXPECT_EQ(One("SELECT TYPE, OPTIONS FROM dbFinCat WHERE NAME = 'Vet'"), QStringLiteral("1|1"));
}

TEST_F(AccountsTest, ItemsAFinancialRecordUsesAreNotDeleted) {
  const RecordId usedAccount = AddAccount(u"Bank");
  AddAccount(u"Spare");
  const RecordId usedCategory = AddFinCategory(u"Feed");
  AddFinCategory(u"Unused");
  // This one record refers to both "Bank" and "Feed", while "Spare" and "Unused" stay free to
  // delete.
  AddFinancial(0, kFinancialTargetFarm, usedAccount, usedCategory, 0, 0);
  // Pairs each list's fill with its delete, so both lists go through the same steps in one loop.
  const struct {
    std::function<int()> fill;
    std::function<int()> remove;
  } lists[] = {{[this] { return FillAccounts(); }, [this] { return FinAccountListDelete(&host_, db_, host_.list()); }},
               {[this] { return FillCategories(); },
                [this] { return FinCategoryListDelete(&host_, db_, host_.list()); }}};
  for (const auto& list : lists) {
    list.fill();
    SelectListRow(host_.list(), 0);  // Bank, Feed
    PlanOk();
    EXPECT_EQ(list.remove(), 0);
    EXPECT_EQ(ui.boxes().back().text, QStringLiteral("Cannot delete this item as it is referenced by this Acrefield."));
    SelectListRow(host_.list(), 1);
    // Answering No returns 0 and keeps the row selected, so the next delete can ask about the same
    // item without selecting it again.
    ui.planAnswer(IDNO);
    EXPECT_EQ(list.remove(), 0);
    ui.planAnswer(IDYES);
    EXPECT_EQ(list.remove(), 1);
    // The list drops the deleted row by itself; it is not filled again before this count.
    EXPECT_EQ(host_.list()->records()->count(), 1);
  }
  EXPECT_EQ(Stored("SELECT NAME FROM dbFinAcct"), QStringList{"Bank"});
  EXPECT_EQ(Stored("SELECT NAME FROM dbFinCat"), QStringList{"Feed"});
}

// The list keeps what it shows: an edit opens the account as stored now (changed behind
// the list since its fill) and its row then shows it as saved; Find reads the row.
TEST_F(AccountsTest, AnEditOpensTheAccountAsStoredNow) {
  AddAccount(u"Bank");
  FillAccounts();
  // Changes the row after the fill, so the list still holds the old comment and only a fresh read
  // can bring the new one into the dialog.
  Exec("UPDATE dbFinAcct SET COMMENTS = 'overdraft agreed'");
  SelectListRow(host_.list(), 0);
  QString shown;
  // The dialog runs inside FinAccountListEdit, so shown is set by the time that call returns.
  ui.planDialog([&shown](QDialog& account) {
    shown = Control<QPlainTextEdit>(account, FinAccountDlg::kComments)->toPlainText();
    Control<QLineEdit>(account, FinAccountDlg::kName)->setText(QStringLiteral("Farm Bank"));
    Press(account, FinAccountDlg::kOk);
  });
  EXPECT_EQ(FinAccountListEdit(&host_, db_, host_.list()), 1);
  EXPECT_EQ(shown, QStringLiteral("overdraft agreed"));
  EXPECT_EQ(host_.column(0), QStringList{"Farm Bank"});
  EXPECT_EQ(host_.column(3), QStringList{"overdraft agreed"});
  // The match ignores case and works on the record held by the list, so it also proves that this
  // record, not just the visible text, was refreshed by the edit.
  EXPECT_EQ(FinAccountListMatch(u"OVERDRAFT", host_.list()->records()->rawRecordAt(0)), 1);
  EXPECT_EQ(Stored("SELECT NAME, COMMENTS FROM dbFinAcct"), QStringList{"Farm Bank|overdraft agreed"});
}

// So does the category list.
TEST_F(AccountsTest, AnEditOpensTheCategoryAsStoredNow) {
  AddFinCategory(u"Feed");
  FillCategories();
  // TYPE 2 is what the dialog shows as Income, so the radio button and the type column can both be
  // checked against the changed row.
  Exec("UPDATE dbFinCat SET DESCRIPTION = 'hay and grain', TYPE = 2");
  SelectListRow(host_.list(), 0);
  QString shown;
  bool income = false;
  ui.planDialog([&](QDialog& category) {
    shown = Control<QLineEdit>(category, FinCategoryDlg::kDescription)->text();
    income = Control<QRadioButton>(category, FinCategoryDlg::kIncome)->isChecked();
    Control<QLineEdit>(category, FinCategoryDlg::kName)->setText(QStringLiteral("Fodder"));
    Press(category, FinCategoryDlg::kOk);
  });
  EXPECT_EQ(FinCategoryListEdit(&host_, db_, host_.list()), 1);
  EXPECT_EQ(shown, QStringLiteral("hay and grain"));
  EXPECT_TRUE(income);
  EXPECT_EQ(host_.column(0), QStringList{"Fodder"});
  EXPECT_EQ(host_.column(2), QStringList{"Income"});
  EXPECT_EQ(FinCategoryListMatch(u"GRAIN", host_.list()->records()->rawRecordAt(0)), 1);
  // The edited row is still selected after the save, and selecting returns the category's id.
  EXPECT_EQ(FinCategoryListSelect(&host_, host_.list()), int(One("SELECT AFID_FNC FROM dbFinCat").toInt()));
}

TEST_F(AccountsTest, CancelAfterANewCurrencyAddsNoRow) {
  FillAccounts();
  ui.planDialog([this](QDialog& account) {
    Control<QCheckBox>(account, FinAccountDlg::kRunningBalance)->click();
    // The currency dialog opens from within the account dialog, so its plan is made here, before
    // the button that opens it is pressed.
    ui.planDialog([](QDialog& currency) {
      Control<QLineEdit>(currency, 1937)->setText(QStringLiteral("CHF"));
      Control<QLineEdit>(currency, 1941)->setText(QStringLiteral("Fr"));
      Press(currency, 1);
    });
    Press(account, FinAccountDlg::kNewCurrency);
    EXPECT_EQ(Control<QComboBox>(account, FinAccountDlg::kCurrency)->currentText(), QStringLiteral("CHF"));
    Press(account, FinAccountDlg::kCancel);
    // Although cancelled, the dialog ends with 1 because a currency was added meanwhile. The list
    // code therefore cannot take a result of 1 to mean that an account was saved.
    EXPECT_EQ(account.result(), 1);
  });
  // No account is added, so the call returns 0 and the list stays empty, but the layout is marked
  // as changed and the new currency remains stored.
  EXPECT_EQ(FinAccountListAdd(&host_, db_, host_.list(), 1), 0);
  EXPECT_EQ(host_.list()->records()->count(), 0);
  EXPECT_TRUE(host_.layout()->changed);
  EXPECT_EQ(Stored("SELECT CODE FROM dbCurrency"), QStringList{"CHF"});
}

}  // namespace
