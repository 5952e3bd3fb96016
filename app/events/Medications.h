// The farm's catalogue of medications: the medication editor (dialog 1362), the
// callbacks of the generic list dialog over the medications in its managing and its
// picking form, and the medication combo of the medical inventory editor.
#pragma once

#include "db/records/EventRecords.h"
#include "ui/lists/ListDialogParams.h"

#include "TWACODBC.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class EditMedicationDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1362;
  enum ControlId : int {
    kBrandName = 1266,
    kGenericName = 1288,
    kDescription = 1267,
    kManufacturer = 1272,
    kWarnings = 1274,
    kDosages = 1276,
    kComment = 1292,
    kOk = 1,
    kCancel = 2,
  };

  // `record`: all zeros for a new medication; after OK (result 1) the written row with
  // its key. Cancel ends with 2 and leaves it as it was.
  EditMedicationDlg(DbHandle database, MedicationRecord& record, QWidget* parent = nullptr);

  void accept() override;

 private:
  DbHandle database_;
  MedicationRecord& record_;
  QLineEdit* brand_;
  QLineEdit* generic_;
  QPlainTextEdit* texts_[5];
};

// The change bits of the columns that differ, texts compared exactly.
int32_t MedicationChangeMask(const MedicationRecord& stored, const MedicationRecord& edited);

int MedicationsListFill(QWidget* dialog, DbHandle database, RecordListView* list, const ListCompare& compare,
                        int sortSlot, RecordId preselected);
int MedicationsListGetText(QDialog* dialog, const void* row, int column, char16_t* buffer, int capacity);
int MedicationsListCompare(const void* first, const void* second, QDialog* dialog);
// Brand and generic name, description, manufacturer, warnings and comment; not dosages.
int MedicationsListMatch(const char16_t* text, const void* row);
RecordId MedicationsListSelect(QWidget* dialog, RecordListView* list);
// The editor on a new medication; its row goes into `list` when given. The new key or 0.
RecordId MedicationsListAdd(QWidget* dialog, DbHandle database, RecordListView* list, int selectNew);
int MedicationsListEdit(QWidget* dialog, DbHandle database, RecordListView* list);
// Refused while an event or an inventory item names the medication; 1 when deleted.
int MedicationsListDelete(QWidget* dialog, DbHandle database, RecordListView* list);
int MedicationsListUsage(QWidget* dialog, DbHandle database, RecordListView* list);

// The Medication Name list; with `picker` it has Select and answers the chosen key
// (else 0).
RecordId ShowMedicationsList(QWidget* window, DbHandle database, RecordId preselected, int picker);

// Every medication's name in name order (no item data), the one of `selected` chosen.
// 1, or 0 after a database failure (reported only when `dialog` is given).
int FillMedicationCombo(QWidget* dialog, QComboBox* combo, DbHandle database, RecordId selected);
