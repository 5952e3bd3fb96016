// The Financial dialog: one income or expense of the farm in general or of one animal,
// with its account, category, number, date, amount in one of the farm's currencies,
// payee or payer and memo. While a new record is entered its category proposes the type.
#pragma once

#include "finance/FinanceLists.h"

#include "db/records/FinanceRecords.h"
#include "TWACODBC.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QToolButton;

class FinancialDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1420;
  enum ControlId : int {
    kAccountLabel = 1949,
    kAccount = 1950,
    kNewAccount = 1951,
    kAccountList = 1952,
    kCategoryLabel = 1864,
    kCategory = 1865,
    kNewCategory = 1370,
    kCategoryList = 1956,
    kTypeGroup = 1284,
    kExpense = 1979,
    kIncome = 1978,
    kNumberLabel = 1955,
    kNumber = 1957,
    kDateLabel = 1286,
    kDate = 1288,
    kCalendar = 1055,
    kCalculator = 1060,
    kAmountLabel = 1960,
    kAmountWhole = 1961,
    kAmountPoint = 1962,
    kAmountHundredths = 1963,
    kCurrency = 1964,
    kNewCurrency = 1965,
    kCurrencyList = 1966,
    kPayeeLabel = 1958,
    kPayee = 1959,
    kContact = 1969,
    kMemoLabel = 1967,
    kMemo = 1968,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  // `record`: a stored record, or for a new one an all-zero record that carries only its
  // owner (AFID_XXX, TARGET). After OK (result 1) it holds the written row. Cancel ends
  // with 2, or with 1 when an account, category or currency was created meanwhile.
  FinancialDlg(DbHandle database, FinTransactionRecord& record, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  void showPayeeLabel();
  // On a new record, a category chosen anew proposes its type.
  void takeCategoryType();
  void newAccount();
  void pickAccount();
  void newCategory();
  void pickCategory();
  void newCurrency();
  void pickCurrency();
  void pickContact();

  DbHandle database_;
  FinTransactionRecord& record_;
  const bool isNew_;
  DialogLayout* layout_;
  QComboBox* account_;
  QComboBox* category_;
  QString typeTakenFrom_;  // the category name the type was last taken from
  QRadioButton* expense_;
  QRadioButton* income_;
  QLineEdit* number_;
  QLineEdit* date_;
  TwoPartEdits amount_;
  QComboBox* currency_;
  QLabel* payeeLabel_;
  QLineEdit* payee_;
  QPlainTextEdit* memo_;
};
