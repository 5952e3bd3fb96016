// Financial accounts: the account dialog with its optional starting balance in one of
// the farm's currencies, the callbacks of the generic list dialog and the account combo
// box of the financial dialog.
#pragma once

#include "finance/FinanceLists.h"

#include "db/records/FinanceRecords.h"
#include "TWACODBC.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

class FinAccountDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1421;
  enum ControlId : int {
    kNameLabel = 1265,
    kName = 1266,
    kNumberLabel = 1955,
    kNumber = 1957,
    kTypeGroup = 1284,
    kCash = 1971,
    kChecking = 1969,
    kSavings = 1970,
    kCreditDebit = 1954,
    kCommentsLabel = 1973,
    kComments = 1974,
    kRunningBalance = 1972,
    kBalanceLabel = 1960,
    kBalanceWhole = 1961,
    kBalancePoint = 1962,
    kBalanceHundredths = 1963,
    kCurrency = 1964,
    kNewCurrency = 1965,
    kCurrencyList = 1966,
    kNote = 1967,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  // `record`: all zeros for a new account, else the row to edit; after OK (result 1)
  // it holds the written row. Cancel ends with 2, or 1 when a currency was created
  // meanwhile.
  FinAccountDlg(DbHandle database, FinAccountRecord& record, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  void runningBalanceToggled(bool on);
  void enableBalance(bool on);
  void newCurrency();
  void pickCurrency();

  DbHandle database_;
  FinAccountRecord& record_;
  DialogLayout* layout_;
  QLineEdit* name_;
  QLineEdit* number_;
  QRadioButton* types_[4];
  QPlainTextEdit* comments_;
  QCheckBox* runningBalance_;
  TwoPartEdits balance_;
  QComboBox* currency_;
  QToolButton* newCurrency_;
  QToolButton* currencyList_;
  QLabel* note_;
};

// ---- Callbacks of the generic list dialog ----
int FinAccountListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                       int sortSlot, RecordId preselected, int checkState);
int FinAccountListText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int FinAccountListCompare(const void* first, const void* second, QDialog* dialog);
// A new account; with a list its row goes in. The new key, 0 when nothing was stored.
RecordId FinAccountListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select);
int FinAccountListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// Refuses an account that a financial record uses; 1 when deleted.
int FinAccountListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
int FinAccountListUsage(QWidget* dialog, DbHandle database, RecordListView* list);
int FinAccountListMatch(const char16_t* text, const void* row);
int FinAccountListSelect(QWidget* dialog, RecordListView* list);

// The account list; in select mode the picked key, else 0.
RecordId ShowFinAccountList(QWidget* window, DbHandle database, RecordId preselected, int select);

// As FillFinCategoryCombo, over the accounts.
int FillFinAccountCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId key,
                        int withEmpty);
RecordId SelectedFinAccountKey(DbHandle database, const QComboBox* combo);
