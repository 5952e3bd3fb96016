// Financial categories: the category dialog (its type, Expense or Income, proposes the
// type of the financial records filed under it; Taxes only marks it), the callbacks of
// the generic list dialog and the category combo box of the financial dialog.
#pragma once

#include "finance/FinanceLists.h"

#include "db/records/FinanceRecords.h"
#include "TWACODBC.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

class FinCategoryDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1422;
  enum ControlId : int {
    kNameLabel = 1265,
    kName = 1266,
    kDescriptionLabel = 1268,
    kDescription = 1267,
    kTypeGroup = 1284,
    kExpense = 1979,
    kIncome = 1978,
    kTaxes = 1977,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  // `record`: all zeros for a new category, else the row to edit; after OK (result 1)
  // it holds the written row. Cancel ends with 2.
  FinCategoryDlg(DbHandle database, FinCategoryRecord& record, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  DbHandle database_;
  FinCategoryRecord& record_;
  DialogLayout* layout_;
  QLineEdit* name_;
  QLineEdit* description_;
  QRadioButton* expense_;
  QRadioButton* income_;
  QCheckBox* taxes_;
};

// ---- Callbacks of the generic list dialog ----
int FinCategoryListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                        int sortSlot, RecordId preselected, int checkState);
int FinCategoryListText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int FinCategoryListCompare(const void* first, const void* second, QDialog* dialog);
// A new category; with a list its row goes in. The new key, 0 when nothing was stored.
RecordId FinCategoryListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select);
int FinCategoryListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// Refuses a category that a financial record uses; 1 when deleted.
int FinCategoryListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
int FinCategoryListUsage(QWidget* dialog, DbHandle database, RecordListView* list);
int FinCategoryListMatch(const char16_t* text, const void* row);
int FinCategoryListSelect(QWidget* dialog, RecordListView* list);

// The category list; in select mode the picked key, else 0.
RecordId ShowFinCategoryList(QWidget* window, DbHandle database, RecordId preselected, int select);

// Fills the combo with the category names in name
// order, after an empty entry with `withEmpty`; selects the category of `key`, else the
// empty entry. 1, or 0 after a database failure (reported only when a dialog is given).
int FillFinCategoryCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId key,
                         int withEmpty);
// The key of the category whose name the combo shows; 0 for none.
RecordId SelectedFinCategoryKey(DbHandle database, const QComboBox* combo);
