// The medical inventory item editor (dialog 1400) in its four modes: New, Edit, Copy and
// Update Remaining (which leaves only Depleted and Remaining open and shows the dose an
// event drew), and the launcher the event editor runs after an event's dose changed.
#pragma once

#include "core/texts/TextTable.h"
#include "db/records/EventRecords.h"
#include "TWACODBC.h"

#include <QDialog>
#include <QString>

#include <array>

class DialogLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// An item with the names its list shows.
struct MedInventoryRow {
  MedInventoryRecord item{};
  QString medicationName;
  QString formName;
  QString quantityUnits;
  QString remainingUnits;
  QString sourceName;
};

// How the editor opens besides new or existing (an item without a key is new).
struct MedInventoryEditMode {
  int updateRemaining = 0;
  int copy = 0;
  // The event's dose before and after the change (Update Remaining only).
  QString doseBefore;
  RecordId doseBeforeUnits = 0;
  QString doseAfter;
  RecordId doseAfterUnits = 0;
};

class EditMedInventoryDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1400;
  enum ControlId : int {
    kMedication = 1342,
    kNewMedication = 1341,
    kMedicationList = 1343,
    kDepleted = 1743,
    kPurchased = 1288,
    kPurchasedCalendar = 1055,
    kPurchasedCalculator = 1060,
    kExpiration = 1312,
    kExpirationCalendar = 1056,
    kExpirationCalculator = 1061,
    kCost = 1248,
    kForm = 1321,
    kNewForm = 1322,
    kLot = 1336,
    kTip = 1752,
    kQuantity = 1332,
    kQuantityUnits = 1745,
    kNewQuantityUnits = 1746,
    kDoseBefore = 1753,
    kRemaining = 1311,
    kRemainingUnits = 1749,
    kNewRemainingUnits = 1750,
    kDoseAfter = 1754,
    kRoute = 1318,
    kNewRoute = 1319,
    kDeliveryMethod = 1324,
    kNewDeliveryMethod = 1325,
    kSource = 1345,
    kNewSource = 1062,
    kSourceList = 1347,
    kComment = 1292,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };

  // `row.item`: all zeros for a new item, else the stored item; after OK (result 1) the
  // written item with its names. Cancel ends with 2 and leaves it as it was.
  EditMedInventoryDlg(DbHandle database, MedInventoryRow& row, const MedInventoryEditMode& mode,
                      QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  void accept() override;

 private:
  void build();
  // Fills the members below from the controls build() registered.
  void bindControls();
  void showItem();
  void enableFields(bool updateRemaining);
  void refillUnits(RecordId quantitySelect, RecordId remainingSelect);
  RecordId comboEntry(const QComboBox* combo, int16_t kind) const;
  RecordId chosenMedication() const;
  void showSourceSummary();
  void pickDate(QLineEdit* edit, bool calculator);
  bool readAmount(QLineEdit* edit, QComboBox* unitsCombo, TextId title, bool zeroAllowed,
                  decltype(MedInventoryRecord::QUANTITY)& amount, int32_t* units, int16_t unitsKind);

  DbHandle database_;
  MedInventoryRow& row_;
  MedInventoryEditMode mode_;
  DialogLayout* layout_;
  QComboBox* medication_ = nullptr;
  QCheckBox* depleted_ = nullptr;
  QLineEdit* purchased_ = nullptr;
  QLineEdit* expiration_ = nullptr;
  QLineEdit* cost_ = nullptr;
  QComboBox* form_ = nullptr;
  QLineEdit* lot_ = nullptr;
  QLineEdit* quantity_ = nullptr;
  QComboBox* quantityUnits_ = nullptr;
  QLineEdit* remaining_ = nullptr;
  QComboBox* remainingUnits_ = nullptr;
  QToolButton* newRemainingUnits_ = nullptr;
  QLabel* doseBefore_ = nullptr;
  QLabel* doseAfter_ = nullptr;
  QComboBox* route_ = nullptr;
  QComboBox* deliveryMethod_ = nullptr;
  QComboBox* source_ = nullptr;
  QLabel* sourcePhone_ = nullptr;
  QLabel* sourceEmail_ = nullptr;
  QLabel* sourceWeb_ = nullptr;
  QToolButton* sourceEmailButton_ = nullptr;
  QToolButton* sourceWebButton_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
  // The new / list / date buttons that Update Remaining hides.
  std::array<QToolButton*, 12> lockedButtons_{};
};

// The trimmed name of lookup entry, medication or contact `key`; empty for 0 or a failed
// read.
QString ListEntryName(DbHandle database, RecordId key);
QString MedicationName(DbHandle database, RecordId key);
QString ContactName(DbHandle database, RecordId key);

// Fills the names of `row` from its item's keys (medication, form, units, source).
void CompleteMedInventoryRow(DbHandle database, MedInventoryRow& row);

// The editor in its Update Remaining mode on a copy of `item`, showing the dose change;
// after OK the written item is copied back and `window`'s dialog layout is marked
// changed. Always 1.
int UpdateMedInventoryRemaining(QWidget* window, DbHandle database, MedInventoryRecord& item,
                                const QString& doseBefore, RecordId doseBeforeUnits, const QString& doseAfter,
                                RecordId doseAfterUnits);
