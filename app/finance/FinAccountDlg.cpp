/*
 * Edits one financial account in a dialog and serves the account list and combo box. The dialog
 * loads the caller's record into its controls; accept() gathers them into a copy, checks it and
 * hands both to the save step. A starting balance and its currency count only while the running
 * balance box is ticked. The list holds ListedRow objects, made of a key and display texts, so
 * editing reads the full record again by key. Finding, usage, deleting and picking work from the
 * selected row alone.
 */
#include "finance/FinAccountDlg.h"

#include "finance/CurrencyDlg.h"
#include "db/finance/FinanceSave.h"
#include "db/finance/FinanceRows.h"
#include "details/ReferenceRows.h"

#include "core/finance/MoneyText.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "ui/prompts/DbErrorBox.h"
#include "ui/icons/Icons.h"
#include "ui/lists/ListCellTexts.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/lists/ListedRowFill.h"
#include "ui/prompts/MessageBox.h"
#include "ui/prompts/Prompt.h"
#include "ui/reference/ReferenceEditing.h"
#include "ui/RunModal.h"

#include <QCheckBox>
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

#include <limits>

namespace {

// Counted in UTF-16 units, as QString::size() does. The limit holds both while typing and again in
// accept().
constexpr int kCommentsLimit = 65536;
// BALANCE is a whole number of hundredths: 12345 stands for 123.45.
constexpr int kBalanceScale = 100;


// The TYPE of each radio, in the order of FinAccountDlg::types_.
constexpr int16_t kTypeOfRadio[4] = {kAccountCash, kAccountChecking, kAccountSavings, kAccountCreditDebit};

}  // namespace

// Fills the controls from the record, wires the signals and last sets the state that depends on
// the running balance. The record is kept by reference, so the caller's object must outlive the
// dialog.
FinAccountDlg::FinAccountDlg(DbHandle database, FinAccountRecord& record, QWidget* parent)
    : QDialog(parent), database_(database), record_(record), layout_(CreateDialogLayout(this)) {
  setObjectName(QStringLiteral("FinAccountDlg"));
  setWindowTitle(ProductTitle() + QStringLiteral(" - ") + Text(kTextFinancialAccount) + QStringLiteral(" (") +
                 (record.AFID_FNA != 0 ? Text(kTextEdit) : Text(kTextNew)) + QStringLiteral(")"));
  auto* nameLabel = new QLabel(Text(kTextName), this);
  name_ = new QLineEdit(Str(record_.NAME), this);
  name_->setMaxLength(255);
  name_->setMinimumWidth(300);
  auto* numberLabel = new QLabel(Text(kTextNumber), this);
  number_ = new QLineEdit(Str(record_.NUMBER), this);
  number_->setMaxLength(50);
  auto* type = new QGroupBox(Text(kTextType), this);
  auto* typeRow = new QHBoxLayout(type);
  // Both arrays follow the order of kTypeOfRadio: index 1 is the checking account in all three.
  // Reordering just one of them would store a type other than the one the user sees.
  const int radioIds[4] = {kCash, kChecking, kSavings, kCreditDebit};
  const TextId radioTexts[4] = {kTextCash, kTextChecking, kTextSavings, kTextCreditDebit};
  for (int i = 0; i < 4; ++i) {
    types_[i] = new QRadioButton(Text(radioTexts[i]), type);
    typeRow->addWidget(types_[i]);
    layout_->registerControl(radioIds[i], types_[i], kAnchorFixed);
  }
  typeRow->addStretch(1);
  auto* commentsLabel = new QLabel(Text(kTextComments), this);
  comments_ = new QPlainTextEdit(Str(record_.COMMENTS), this);
  comments_->setTabChangesFocus(true);
  comments_->setFixedHeight(comments_->fontMetrics().lineSpacing() * 4 + 12);
  // QPlainTextEdit has no maximum length of its own, so longer text is cut here. setPlainText()
  // emits textChanged again; that nested call finds the text within the limit and ends the
  // recursion.
  connect(comments_, &QPlainTextEdit::textChanged, comments_, [this] {
    if (comments_->toPlainText().size() > kCommentsLimit)
      comments_->setPlainText(LeftWhole(comments_->toPlainText(), kCommentsLimit));
  });
  runningBalance_ = new QCheckBox(Text(kTextDisplayRunningBalance), this);
  auto* balanceLabel = new QLabel(Text(kTextStartingBalance), this);
  balance_ = MakeTwoPartEdits(layout_, kBalanceWhole, kBalancePoint, kBalanceHundredths, 6, 2);
  currency_ = new QComboBox(this);
  currency_->setMinimumContentsLength(5);
  newCurrency_ = layout_->addBitmapButton(kNewCurrency, kBitmapNew, kBitmapNewPressed, kAnchorFixed);
  currencyList_ = layout_->addBitmapButton(kCurrencyList, 332, 333, kAnchorFixed);
  layout_->setTip(kNewCurrency, kTextCreateNewItemInList, kTextNew);
  layout_->setTip(kCurrencyList, kTextListOfItems, kTextList);
  note_ = new QLabel(QStringLiteral("Note: This feature is not yet fully implemented"), this);
  const QString helpTopic = QStringLiteral("::/html/AFFinancial.htm#Account");
  for (auto [id, widget] : std::initializer_list<std::pair<int, QWidget*>>{
           {kNameLabel, nameLabel}, {kName, name_}, {kNumberLabel, numberLabel}, {kNumber, number_},
           {kTypeGroup, type}, {kCommentsLabel, commentsLabel}, {kComments, comments_},
           {kRunningBalance, runningBalance_}, {kBalanceLabel, balanceLabel}, {kCurrency, currency_},
           {kNote, note_}})
    layout_->registerControl(id, widget, kAnchorNone);

  auto* grid = new QGridLayout;
  grid->addWidget(nameLabel, 0, 0);
  grid->addWidget(name_, 0, 1);
  grid->addWidget(numberLabel, 1, 0);
  grid->addWidget(number_, 1, 1);
  grid->addWidget(type, 2, 1);
  grid->addWidget(commentsLabel, 3, 0, Qt::AlignTop);
  grid->addWidget(comments_, 3, 1);
  grid->addWidget(runningBalance_, 4, 1);
  auto* balanceRow = new QHBoxLayout;
  balanceRow->addWidget(balance_.row);
  balanceRow->addSpacing(8);
  balanceRow->addWidget(currency_);
  balanceRow->addWidget(newCurrency_);
  balanceRow->addWidget(currencyList_);
  balanceRow->addStretch(1);
  grid->addWidget(balanceLabel, 5, 0);
  grid->addLayout(balanceRow, 5, 1);
  grid->addWidget(note_, 6, 1);
  FinishFinanceDialog(this, layout_, grid, helpTopic);

  // Qt emits clicked for the user's action but not for setChecked(). So ticking the box from the
  // record below does not run the handler, which would choose the default currency.
  connect(runningBalance_, &QCheckBox::clicked, this, &FinAccountDlg::runningBalanceToggled);
  connect(newCurrency_, &QToolButton::clicked, this, &FinAccountDlg::newCurrency);
  connect(currencyList_, &QToolButton::clicked, this, &FinAccountDlg::pickCurrency);

  // A TYPE that matches no radio leaves index 0, so the dialog opens with cash and one radio is
  // always checked.
  int radio = 0;
  for (int i = 0; i < 4; ++i)
    if (record_.TYPE == kTypeOfRadio[i]) radio = i;
  types_[radio]->setChecked(true);
  const bool running = (record_.OPTIONS & kAccountRunningBalance) != 0;
  runningBalance_->setChecked(running);
  if (record_.BALANCE != 0) balance_.show(record_.BALANCE, kBalanceScale, 2);
  // The account's own currency is selected by key. An account without a running balance is stored
  // with key 0 and gets the empty entry.
  FillCurrencyCombo(this, currency_, database_, record_.AFID_CUR, {}, 1);
  enableBalance(running);
  // The dialog keeps its size when the running balance's controls come and go.
  layout_->ready = true;
}

// The balance edits and the currency combo stay visible and are only disabled, while the note and
// the two currency buttons disappear altogether. newCurrency() and pickCurrency() can therefore be
// reached by button only while the running balance is on.
void FinAccountDlg::enableBalance(bool on) {
  note_->setVisible(on);
  balance_.setEnabled(on);
  currency_->setEnabled(on);
  for (QToolButton* button : {newCurrency_, currencyList_}) {
    button->setEnabled(on);
    button->setVisible(on);
  }
}

// Ticking the box proposes the farm's default currency, found by its code as the key passed is 0.
// Unticking clears the amount and the currency, so an account in another currency that is unticked
// and ticked again shows the default currency and a blank amount.
void FinAccountDlg::runningBalanceToggled(bool on) {
  enableBalance(on);
  if (on) {
    FillCurrencyCombo(this, currency_, database_, 0, ReadDefaultCurrencyCode(database_), 1);
  } else {
    balance_.clear();
    FillCurrencyCombo(this, currency_, database_, 0, {}, 1);
  }
}

// Passes no list, so CurrencyListAdd itself blanks the stored rates if the new currency becomes
// the default. The combo is refilled because it does not hold the new code yet; with 0, nothing
// was stored and the selection stays.
void FinAccountDlg::newCurrency() {
  const RecordId added = CurrencyListAdd(this, database_, nullptr, 0);
  if (added) FillCurrencyCombo(this, currency_, database_, added, {}, 1);
}

// The current key is taken before the list opens, because currencies can be edited or deleted
// there. The combo is refilled even when nothing was picked: the key still finds a currency whose
// code has changed, and one that was deleted gives way to the empty entry.
void FinAccountDlg::pickCurrency() {
  const RecordId current = SelectedCurrencyKey(database_, currency_);
  const RecordId picked = ShowCurrencyList(this, database_, current, 1);
  FillCurrencyCombo(this, currency_, database_, picked ? picked : current, {}, 1);
}

// Collects everything first, then checks the name, the amount and the currency in that order. The
// first failure returns with the dialog open and record_ as it was.
void FinAccountDlg::accept() {
  // Starting from a copy of record_ keeps the key and any field this dialog does not show.
  auto entered = std::make_unique<FinAccountRecord>(record_);
  const QString name = LeftWhole(name_->text().trimmed(), 255);
  CopyToField(entered->NAME, name);
  CopyToField(entered->NUMBER, LeftWhole(number_->text().trimmed(), 50));
  CopyToField(entered->COMMENTS, LeftWhole(comments_->toPlainText().trimmed(), kCommentsLimit));
  entered->TYPE = kAccountCash;
  for (int i = 0; i < 4; ++i)
    if (types_[i]->isChecked()) entered->TYPE = kTypeOfRadio[i];
  const bool running = runningBalance_->isChecked();
  // OPTIONS is built anew instead of being merged with the old value, so the running balance flag
  // is the only bit that can be set.
  entered->OPTIONS = running ? kAccountRunningBalance : 0;
  // Without a running balance this is a present 0, not an empty optional, so the check for an
  // invalid amount below passes. An empty optional means that the edits hold no valid amount; the
  // 0 then put into the record is never saved.
  const std::optional<int32_t> balance = running ? balance_.value(kBalanceScale) : 0;
  entered->BALANCE = balance.value_or(0);
  entered->AFID_CUR = running ? SelectedCurrencyKey(database_, currency_) : 0;

  // The row's own key goes along so that an edited account can be told from another one with the
  // same name.
  if (!AcceptUniqueName<FinAccountRecord>(this, name_, database_, name, record_.AFID_FNA, FindFinAccountByName)) return;
  if (!balance) {
    ShowFieldError(this, balance_.whole, kFieldPlain, kTextStartingBalance, kTextErrorInvalidValue);
    return;
  }
  // Tells a typed zero from blank edits: both give BALANCE 0, but only the blank ones are refused.
  if (running && entered->BALANCE == 0 && balance_.empty()) {
    ShowFieldError(this, balance_.whole, kFieldPlain, kTextStartingBalance, kTextErrorMissingInformation);
    return;
  }
  if (running && entered->AFID_CUR == 0) {
    ShowFieldError(this, currency_, kFieldDropDownList, kTextCurrency, kTextErrorMissingInformation);
    return;
  }
  bool written = false;
  // A key of 0 marks a new account; any other key means the existing row is changed. After a
  // database error the dialog stays open with the user's entries.
  if (!CheckDbResult(this, SaveEnteredRow(database_, kTableFinAccounts, record_.AFID_FNA == 0, record_, *entered,
                                            FinAccountChanges, WriteFinAccount, &written)))
    return;
  if (written) layout_->changed = true;
  done(1);
}

void FinAccountDlg::reject() { done(layout_->changed ? 1 : 2); }

// ---- The list ----

namespace {

enum AccountColumn : int {
  kAccountNameColumn = 0,
  kAccountNumberColumn = 1,
  kAccountTypeColumn = 2,
  kAccountCommentsColumn = 3,
  kAccountBalanceColumn = 4,
};

// An unknown type reads as cash, which matches the radio the dialog checks for it.
QString AccountTypeText(int16_t type) {
  switch (type) {
    case kAccountChecking: return Text(kTextChecking);
    case kAccountSavings: return Text(kTextSavings);
    case kAccountCreditDebit: return Text(kTextCreditDebit);
    default: return Text(kTextCash);
  }
}

// The currency code of an account's balance; empty when the currency is gone.
QString CurrencyCode(DbHandle database, RecordId key) {
  // A failed read also gives an empty code, without a message, so one currency that cannot be read
  // does not stop the list from filling.
  CurrencyRecord currency{};
  CurrencyRecord* slot = &currency;
  if (!database || !ReadCurrency(database, key, &slot)) return {};
  return Str(currency.CODE);
}

// The rows of one fill: each currency's code read once.
class AccountRows {
 public:
  explicit AccountRows(DbHandle database)
      : codes_([database](RecordId key) { return CurrencyCode(database, key); }) {}

  // The currency is looked up only for an account with a running balance; the others show "N/A".
  // Their order value, the smallest int64_t, lies below any 32-bit amount, even a negative one
  // such as -500.
  ListedRow operator()(const FinAccountRecord& account) {
    ListedRow row;
    row.key = account.AFID_FNA;
    row.setText(kAccountNameColumn, TrimmedText(u'B', Str(account.NAME)));
    row.setText(kAccountNumberColumn, TrimmedText(u'B', Str(account.NUMBER)));
    row.setText(kAccountTypeColumn, AccountTypeText(account.TYPE));
    row.setText(kAccountCommentsColumn, TrimmedText(u'B', Str(account.COMMENTS)));
    const bool balance = (account.OPTIONS & kAccountRunningBalance) != 0;
    row.setText(kAccountBalanceColumn,
                balance ? FormatAccountBalance(account.BALANCE, codes_(account.AFID_CUR)) : Text(kTextNA));
    // Balances sort by amount, as their texts in the region's digits do not; "N/A" first.
    row.setOrderValue(kAccountBalanceColumn, balance ? int64_t{account.BALANCE} : std::numeric_limits<int64_t>::min());
    return row;
  }

 private:
  NamesByKey codes_;
};

}  // namespace

int FinAccountListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                       int sortSlot, RecordId preselected, int checkState) {
  // Lives for this one fill, so the codes it remembers cannot outlast it and the next fill picks
  // up a changed currency code.
  AccountRows rows(database);
  return FillFinanceListedRows<FinAccountRecord>(dialog, database, list, kTableFinAccounts, rows, compare, sortSlot,
                                                 preselected, checkState);
}

int FinAccountListText(QDialog*, const void* row, int column, char16_t* buffer, int capacity) {
  PutCellText(ListedRowText(row, column), buffer, capacity);
  return 1;
}

int FinAccountListCompare(const void* first, const void* second, QDialog* dialog) {
  return CompareListedRows(first, second, dialog);
}

// The new row gets an AccountRows of its own, which reads the currency code from the database at
// that moment. This matters because the currency may have been created from within the account
// dialog.
RecordId FinAccountListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select) {
  return AddListedRow<FinAccountDlg>(dialog, database, list, select, std::make_unique<FinAccountRecord>(),
                                     [database](const FinAccountRecord& added) { return AccountRows(database)(added); });
}

int FinAccountListEdit(QWidget* dialog, DbHandle database, RecordListView* list) {
  // The list row lacks most of the record, such as OPTIONS and the currency key, so the dialog
  // needs the stored row. A failed read is reported here, and false tells EditListedRow that there
  // is nothing to edit.
  const auto read = [dialog, database](RecordId key, FinAccountRecord& account) {
    FinAccountRecord* slot = &account;
    if (ReadFinAccount(database, key, &slot)) return true;
    ReportFinanceDbError(dialog, database, u"ACFMFinancial", __LINE__);
    return false;
  };
  return EditListedRow<FinAccountDlg, FinAccountRecord>(
             dialog, database, list, read,
             [database](const FinAccountRecord& edited) { return AccountRows(database)(edited); }) != 0
             ? 1
             : 0;
}

// Without a list or a selection the key passed is 0. The count of financial records that use the
// account decides whether DeleteFinAccountRow may run.
int FinAccountListDelete(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* account = list ? SelectedRecord<ListedRow>(list) : nullptr;
  return DeleteUnreferencedRow(dialog, database, list, account ? account->key : 0, CountFinTransactionsByAccount,
                               DeleteFinAccountRow, u"ACFMFinancial");
}

int FinAccountListUsage(QWidget* dialog, DbHandle database, RecordListView* list) {
  const ListedRow* account = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!account || account->key == 0) {
    ShowSelectItem(dialog);
    return 0;
  }
  RunReferenceUsage(dialog, database, account->text(kAccountNameColumn), kTableFinAccounts, account->key, 0);
  return 1;
}

// Searches the name, number and comments; the type and the balance are left out.
int FinAccountListMatch(const char16_t* text, const void* row) {
  return ListedRowContains(text, row, {kAccountNameColumn, kAccountNumberColumn, kAccountCommentsColumn});
}

// A missing selection and a row with key 0 are treated alike: the user is asked to select an item,
// and 0 means nothing was picked.
int FinAccountListSelect(QWidget* dialog, RecordListView* list) {
  const ListedRow* account = list ? SelectedRecord<ListedRow>(list) : nullptr;
  if (!account || account->key == 0) {
    ShowSelectItemBox(dialog);
    return 0;
  }
  return account->key;
}

RecordId ShowFinAccountList(QWidget* window, DbHandle database, RecordId preselected, int select) {
  // The callbacks are matched by position. Edit, delete and usage have the same signature, so
  // swapping them would still compile. The fill callback is wrapped in a lambda because it
  // receives a QDialog pointer while FinAccountListFill takes a QWidget pointer, and function
  // pointers do not convert between the two.
  return RunFinanceList(window, database, kTextFinancialAccount, 1400, preselected, select,
                        {[](QDialog* dialog, DbHandle db, RecordListView* list, const ListCompare& compare, int slot,
                            RecordId preset, int checkState) {
                           return FinAccountListFill(dialog, db, list, compare, slot, preset, checkState);
                         },
                         FinAccountListText, FinAccountListCompare, FinAccountListAdd,
                         FinAccountListEdit, FinAccountListDelete, FinAccountListUsage, FinAccountListMatch,
                         FinAccountListSelect});
}

int FillFinAccountCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId key,
                        int withEmpty) {
  return FillNameCombo<FinAccountRecord>(dialog, combo, database, kTableFinAccounts, key, withEmpty);
}

// The key is found through the name the combo shows, which relies on account names being unique;
// accept() checks that before saving.
RecordId SelectedFinAccountKey(DbHandle database, const QComboBox* combo) {
  return KeyOfComboText<FinAccountRecord>(database, combo, FindFinAccountByName);
}
