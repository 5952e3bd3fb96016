/*
 * Builds the entry form for one financial record, fills it from record_ and writes it to the
 * database on OK. A record whose AFID_FIN is 0 is treated as new, which sets the title, help
 * topic, date and currency defaults and lets a chosen category set the type. The buttons beside
 * the account, category and currency combos open an add or list dialog and refill the combo with
 * the resulting key. accept() collects the controls into a separate entry for the save; a refused
 * or failed save leaves the form open.
 */
#include "finance/FinancialDlg.h"

#include "finance/CurrencyDlg.h"
#include "finance/FinAccountDlg.h"
#include "finance/FinCategoryDlg.h"
#include "db/finance/FinanceRows.h"
#include "db/finance/FinanceSave.h"
#include "reference/ContactPersonPickers.h"

#include "core/dates/StoredDate.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/dates/CalendarDlg.h"
#include "ui/dates/DateCalculatorDlg.h"
#include "ui/dates/DatePickers.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/icons/Icons.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kMemoLimit = 65536;
// Amounts are integers in hundredths: 12 and 50 in the two parts stand for 1250. Showing and
// reading must use the same scale, or reopening and saving a record would change its amount.
constexpr int kAmountScale = 100;
constexpr int kBitmapList = 332;
constexpr int kBitmapListPressed = 333;

// The save names the fields it refuses by these controls.
constexpr bool SameField(int32_t field, int control) { return field == control; }
// accept() uses the field number of a refusal directly as a control id, so a renumbered control
// has to fail here at compile time rather than put the error on another field.
static_assert(SameField(kFinFieldAccount, FinancialDlg::kAccount) && SameField(kFinFieldCategory, FinancialDlg::kCategory) &&
              SameField(kFinFieldDate, FinancialDlg::kDate) && SameField(kFinFieldAmount, FinancialDlg::kAmountWhole) &&
              SameField(kFinFieldCurrency, FinancialDlg::kCurrency) && SameField(kFinFieldPayee, FinancialDlg::kPayee));

}  // namespace

// `record` is held by reference and has to outlive the dialog. isNew_ is fixed here from the key,
// so giving the record a key later does not change how this form behaves.
FinancialDlg::FinancialDlg(DbHandle database, FinTransactionRecord& record, QWidget* parent)
    : QDialog(parent), database_(database), record_(record), isNew_(record.AFID_FIN == 0),
      layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("FinancialDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextFinancial) + QStringLiteral(" (") +
                 (isNew_ ? Text(kTextNew) : Text(kTextEdit)) + QStringLiteral(")"));
  const auto label = [this](int id, TextId text) {
    auto* widget = new QLabel(Text(text), this);
    layout_->registerControl(id, widget, kAnchorNone);
    return widget;
  };
  const auto newButton = [this](int id) {
    QToolButton* button = layout_->addBitmapButton(id, kBitmapNew, kBitmapNewPressed, kAnchorFixed);
    layout_->setTip(id, kTextCreateNewItemInList, kTextNew);
    return button;
  };
  const auto listButton = [this](int id) {
    QToolButton* button = layout_->addBitmapButton(id, kBitmapList, kBitmapListPressed, kAnchorFixed);
    layout_->setTip(id, kTextListOfItems, kTextList);
    return button;
  };
  QLabel* accountLabel = label(kAccountLabel, kTextAccount);
  account_ = new QComboBox(this);
  account_->setMinimumWidth(220);
  QToolButton* newAccountButton = newButton(kNewAccount);
  QToolButton* accountListButton = listButton(kAccountList);
  QLabel* categoryLabel = label(kCategoryLabel, kTextCategory);
  category_ = new QComboBox(this);
  QToolButton* newCategoryButton = newButton(kNewCategory);
  QToolButton* categoryListButton = listButton(kCategoryList);
  auto* type = new QGroupBox(Text(kTextType), this);
  expense_ = new QRadioButton(Text(kTextExpense), type);
  income_ = new QRadioButton(Text(kTextIncome), type);
  auto* typeRow = new QHBoxLayout(type);
  typeRow->addWidget(expense_);
  typeRow->addWidget(income_);
  typeRow->addStretch(1);
  QLabel* numberLabel = label(kNumberLabel, kTextNumber);
  number_ = new QLineEdit(this);
  number_->setMaxLength(10);
  QLabel* dateLabel = label(kDateLabel, kTextDate);
  const DateField dateField = MakeDateField(layout_, kDate, kCalendar, kCalculator);
  date_ = dateField.edit;
  QLabel* amountLabel = label(kAmountLabel, kTextAmount);
  amount_ = MakeTwoPartEdits(layout_, kAmountWhole, kAmountPoint, kAmountHundredths, 6, 2);
  currency_ = new QComboBox(this);
  currency_->setMinimumContentsLength(5);
  QToolButton* newCurrencyButton = newButton(kNewCurrency);
  QToolButton* currencyListButton = listButton(kCurrencyList);
  payeeLabel_ = label(kPayeeLabel, kTextPayee);
  payee_ = new QLineEdit(this);
  payee_->setMaxLength(255);
  QToolButton* contact = listButton(kContact);
  QLabel* memoLabel = label(kMemoLabel, kTextMemo);
  memo_ = new QPlainTextEdit(this);
  memo_->setTabChangesFocus(true);
  memo_->setFixedHeight(memo_->fontMetrics().lineSpacing() * 4 + 12);
  // QPlainTextEdit has no length limit of its own, so an overlong text is cut back after the
  // change. setPlainText() emits textChanged again; that nested call finds the size within
  // kMemoLimit and ends the recursion.
  connect(memo_, &QPlainTextEdit::textChanged, memo_, [this] {
    if (memo_->toPlainText().size() > kMemoLimit) memo_->setPlainText(LeftWhole(memo_->toPlainText(), kMemoLimit));
  });
  const QString helpTopic = isNew_ ? QStringLiteral("::/html/AFFinancial.htm#Add")
                               : QStringLiteral("::/html/AFFinancial.htm#Edit");
  // The buttons, date and amount fields got their ids when they were made through layout_. These
  // widgets were created directly and need registering, so that accept() can find a refused one by
  // id.
  for (auto [id, widget] : std::initializer_list<std::pair<int, QWidget*>>{
           {kAccount, account_}, {kCategory, category_}, {kTypeGroup, type}, {kExpense, expense_},
           {kIncome, income_}, {kNumber, number_}, {kCurrency, currency_}, {kPayee, payee_},
           {kMemo, memo_}})
    layout_->registerControl(id, widget, kAnchorNone);

  auto* grid = new QGridLayout;
  const auto comboRow = [grid](int line, QLabel* caption, QWidget* field, QWidget* first, QWidget* second) {
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(first);
    if (second) row->addWidget(second);
    grid->addWidget(caption, line, 0);
    grid->addLayout(row, line, 1);
  };
  comboRow(0, accountLabel, account_, newAccountButton, accountListButton);
  comboRow(1, categoryLabel, category_, newCategoryButton, categoryListButton);
  grid->addWidget(type, 2, 1);
  grid->addWidget(numberLabel, 3, 0);
  grid->addWidget(number_, 3, 1);
  comboRow(4, dateLabel, date_, dateField.calendar, dateField.calculator);
  auto* amountRow = new QHBoxLayout;
  amountRow->addWidget(amount_.row);
  amountRow->addSpacing(8);
  amountRow->addWidget(currency_);
  amountRow->addWidget(newCurrencyButton);
  amountRow->addWidget(currencyListButton);
  amountRow->addStretch(1);
  grid->addWidget(amountLabel, 5, 0);
  grid->addLayout(amountRow, 5, 1);
  comboRow(6, payeeLabel_, payee_, contact, nullptr);
  grid->addWidget(memoLabel, 7, 0, Qt::AlignTop);
  grid->addWidget(memo_, 7, 1);
  FinishFinanceDialog(this, layout_, grid, helpTopic);

  // clicked comes from the user's clicks and not from setChecked(), so code that sets the type
  // itself has to call showPayeeLabel() afterwards.
  connect(income_, &QRadioButton::clicked, this, &FinancialDlg::showPayeeLabel);
  connect(expense_, &QRadioButton::clicked, this, &FinancialDlg::showPayeeLabel);
  // activated is emitted when the user chooses an item, even the same one again, and not when code
  // refills the combo. takeCategoryType() therefore compares names, and newCategory() and
  // pickCategory() call it themselves.
  connect(category_, &QComboBox::activated, this, &FinancialDlg::takeCategoryType);
  connect(newAccountButton, &QToolButton::clicked, this, &FinancialDlg::newAccount);
  connect(accountListButton, &QToolButton::clicked, this, &FinancialDlg::pickAccount);
  connect(newCategoryButton, &QToolButton::clicked, this, &FinancialDlg::newCategory);
  connect(categoryListButton, &QToolButton::clicked, this, &FinancialDlg::pickCategory);
  connect(newCurrencyButton, &QToolButton::clicked, this, &FinancialDlg::newCurrency);
  connect(currencyListButton, &QToolButton::clicked, this, &FinancialDlg::pickCurrency);
  connect(contact, &QToolButton::clicked, this, &FinancialDlg::pickContact);

  FillFinAccountCombo(this, account_, database_, record_.AFID_FNA, 0);
  FillFinCategoryCombo(this, category_, database_, record_.AFID_FNC, 0);
  // Read after the combo is filled: the category shown at opening counts as already used, so
  // choosing it again leaves the type alone.
  typeTakenFrom_ = category_->currentText();
  (record_.TYPE == kFinancialIncome ? income_ : expense_)->setChecked(true);
  showPayeeLabel();
  number_->setText(Str(record_.NUMBER));
  // A stored record opens with its own date and currency, also when it was saved
  // without an amount (and so without a currency).
  if (!isNew_) {
    date_->setText(FormatStoredDate(Str(record_.DATE), FieldDateDisplayFlags()));
    FillCurrencyCombo(this, currency_, database_, record_.AFID_CUR, {}, 1);
    // An amount of 0 with a currency was entered as zero and is shown; 0 without a currency means
    // no amount, and the fields stay empty. An AMOUNT of 1250 is split into 12 and 50.
    if (record_.AFID_CUR != 0 || record_.AMOUNT != 0) amount_.show(record_.AMOUNT, kAmountScale, 2);
  } else {
    date_->setText(TodayFieldText());
    FillCurrencyCombo(this, currency_, database_, 0, ReadDefaultCurrencyCode(database_), 1);
  }
  payee_->setText(Str(record_.PAYEE));
  memo_->setPlainText(Str(record_.MEMO));
  layout_->ready = true;
}

void FinancialDlg::showPayeeLabel() {
  payeeLabel_->setText(income_->isChecked() ? Text(kTextPayer) : Text(kTextPayee));
}

// Keeps a type set by hand while the category stays the same. If an expense category is shown and
// the user clicks income, choosing that category again stops at the name check; choosing another
// and coming back takes the expense type again.
void FinancialDlg::takeCategoryType() {
  if (!isNew_ || category_->currentIndex() < 0) return;
  const QString name = category_->currentText();
  if (name == typeTakenFrom_) return;
  // Stored before the lookup, so a name that is not found is not looked up again until another
  // category has been chosen.
  typeTakenFrom_ = name;
  auto category = std::make_unique<FinCategoryRecord>();
  const std::u16string wanted = name.toStdU16String();
  // Without a matching row the type stays as it is. The category's TYPE is tested for the income
  // bit, so a category that lacks it proposes an expense.
  if (!FindFinCategoryByName(database_, wanted.c_str(), category.get()) || category->AFID_FNC == 0) return;
  ((category->TYPE & kFinancialIncome) ? income_ : expense_)->setChecked(true);
  showPayeeLabel();
}

// A New or list button changes only its combo; a category chosen through them counts
// as chosen anew.
void FinancialDlg::newAccount() {
  if (const RecordId added = FinAccountListAdd(this, database_, nullptr, 0))
    FillFinAccountCombo(this, account_, database_, added, 0);
}

void FinancialDlg::pickAccount() {
  const RecordId current = SelectedFinAccountKey(database_, account_);
  const RecordId picked = ShowFinAccountList(this, database_, current, 1);
  // Refilled even without a pick, so the combo shows the accounts as they stand after the list was
  // open, with the earlier one selected again.
  FillFinAccountCombo(this, account_, database_, picked ? picked : current, 0);
}

void FinancialDlg::newCategory() {
  if (const RecordId added = FinCategoryListAdd(this, database_, nullptr, 0)) {
    FillFinCategoryCombo(this, category_, database_, added, 0);
    takeCategoryType();
  }
}

void FinancialDlg::pickCategory() {
  const RecordId current = SelectedFinCategoryKey(database_, category_);
  const RecordId picked = ShowFinCategoryList(this, database_, current, 1);
  FillFinCategoryCombo(this, category_, database_, picked ? picked : current, 0);
  takeCategoryType();
}

void FinancialDlg::newCurrency() {
  if (const RecordId added = CurrencyListAdd(this, database_, nullptr, 0))
    FillCurrencyCombo(this, currency_, database_, added, {}, 1);
}

void FinancialDlg::pickCurrency() {
  const RecordId current = SelectedCurrencyKey(database_, currency_);
  const RecordId picked = ShowCurrencyList(this, database_, current, 1);
  FillCurrencyCombo(this, currency_, database_, picked ? picked : current, {}, 1);
}

void FinancialDlg::pickContact() {
  if (const std::optional<QString> name = PickContact(this, database_)) payee_->setText(*name);
}

void FinancialDlg::accept() {
  auto entry = std::make_unique<FinTransactionEntry>();
  FinTransactionRecord& entered = entry->record;
  // Starting from record_ keeps what the form has no control for, such as AFID_FIN and the owner
  // in AFID_XXX and TARGET.
  entered = record_;
  entered.AFID_FNA = SelectedFinAccountKey(database_, account_);
  entered.AFID_FNC = SelectedFinCategoryKey(database_, category_);
  entered.TYPE = income_->isChecked() ? kFinancialIncome : kFinancialExpense;
  CopyToField(entered.NUMBER, LeftWhole(number_->text().trimmed(), 10));
  const QString dateText = date_->text().trimmed();
  CopyToField(entered.DATE, dateText.isEmpty() ? QString() : ParseDateText(dateText));
  const std::optional<int32_t> amount = amount_.value(kAmountScale);
  // 0 here may be a typed zero or the fallback for fields that give no amount. The two flags set
  // below carry the difference to the save, which could not tell it from AMOUNT.
  entered.AMOUNT = amount.value_or(0);
  entered.AFID_CUR = SelectedCurrencyKey(database_, currency_);
  CopyToField(entered.PAYEE, LeftWhole(payee_->text().trimmed(), 255));
  CopyToField(entered.MEMO, LeftWhole(memo_->toPlainText().trimmed(), kMemoLimit));
  entry->amountValid = amount.has_value();
  entry->amountEmpty = amount_.empty();

  const FinanceSave save = SaveFinTransaction(database_, isNew_, record_, *entry);
  // A refusal is handled before save.result is looked at. It concerns one field, and the user
  // returns to the form with the input kept.
  if (save.refused) {
    QWidget* field = layout_->requireControl<QWidget>(save.refused->field);
    const int kind = qobject_cast<QComboBox*>(field) ? kFieldDropDownList : kFieldPlain;
    ShowFieldError(this, field, kind, save.refused->title, save.refused->message);
    return;
  }
  if (!CheckDbResult(this, save.result)) return;
  // Set only for a real write; OK without one still ends with result 1 but does not mark a change.
  if (save.written) layout_->changed = true;
  done(1);
}

// QDialog sends Esc and the window's close button here as well, so they report a change in the
// same way as Cancel.
void FinancialDlg::reject() { done(layout_->changed ? 1 : 2); }
