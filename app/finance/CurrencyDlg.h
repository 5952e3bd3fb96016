// Currencies: the currency dialog, the callbacks through which the generic list dialog
// shows, adds, edits, deletes, finds and picks them, and the currency combo box of the
// account and financial dialogs. One currency is the farm's default (option 2030); when
// the default moves, every other currency's exchange rate is blanked.
#pragma once

#include "finance/FinanceLists.h"

#include "db/records/FinanceRecords.h"
#include "TWACODBC.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CurrencyDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1419;
  enum ControlId : int {
    kCodeLabel = 1936,
    kCode = 1937,
    kDescriptionLabel = 1268,
    kDescription = 1267,
    kSymbolLabel = 1940,
    kSymbol = 1941,
    kTrails = 1938,
    kRateLabel = 1942,
    kRateWhole = 1943,
    kRatePoint = 1939,
    kRateDecimals = 1944,
    kRateAgainst = 1947,
    kDateLabel = 1945,
    kDate = 1946,
    kCalendar = 1055,
    kCalculator = 1060,
    kDefault = 1948,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  // `record`: all zeros for a new currency, else the row to edit. After OK (result 1)
  // it holds the written row; Cancel ends with 2.
  CurrencyDlg(DbHandle database, CurrencyRecord& record, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  void defaultToggled(bool on);
  void rateEdited(const QString& text);
  void showRateFields(bool shown);
  // The dialog's fields into `entered`; false after a field error (shown).
  bool readFields(CurrencyRecord& entered, bool& makeDefault);

  DbHandle database_;
  CurrencyRecord& record_;
  bool isNew_;
  QString defaultCode_;
  DialogLayout* layout_;
  QLineEdit* code_;
  QLineEdit* description_;
  QLineEdit* symbol_;
  QCheckBox* trails_;
  QLabel* rateLabel_;
  TwoPartEdits rate_;
  QLabel* against_;
  QLabel* dateLabel_;
  QLineEdit* date_;
  QToolButton* calendar_;
  QToolButton* calculator_;
  QCheckBox* default_;
};

// ---- Callbacks of the generic list dialog ----
int CurrencyListFill(QDialog* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                     int sortSlot, int checkState);
int CurrencyListText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int CurrencyListCompare(const void* first, const void* second, QDialog* dialog);
// A new currency; with a list its row goes in (selected with `select`). Without a list
// (the New buttons beside the currency combos) a change of the default blanks the
// stored rates. The new key, 0 when nothing was stored.
RecordId CurrencyListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int select);
int CurrencyListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// Refuses the default currency and one that a financial record or an account uses.
int CurrencyListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
int CurrencyListUsage(QWidget* dialog, DbHandle database, RecordListView* list);
int CurrencyListMatch(const char16_t* text, const void* row);
int CurrencyListSelect(QWidget* dialog, RecordListView* list);

// The currency list; in select mode the picked key, else 0.
RecordId ShowCurrencyList(QWidget* window, DbHandle database, RecordId preselected, int select);

// Fills the combo with every currency code in code
// order, after an empty entry with `withEmpty`; selects the currency of `key` or of
// `code`, else the empty entry. 1, or 0 after a database failure (reported only when a
// dialog is given).
int FillCurrencyCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId key,
                      const QString& code, int withEmpty);
// The key of the currency whose code the combo shows; 0 for none.
RecordId SelectedCurrencyKey(DbHandle database, const QComboBox* combo);
