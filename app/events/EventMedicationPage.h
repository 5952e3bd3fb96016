// The Medication page of the event editor (template 1360): the medication given, named
// directly or drawn from an item of the medical inventory, its form, lot, source, route,
// delivery method and location, dose with units, frequency, cost per treatment, who gave
// it and the next planned procedure. Which fields are open follows the event type's
// medication bits; on OK the page copies them into the editor's block.
#pragma once

#include "events/EventEditBlock.h"

#include "TWACODBC.h"

class DialogLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

class EventMedicationPage : public EditorPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1360;
  enum ControlId : int {
    kUseInventory = 1744,
    kMedicationLabel = 1313,
    kMedication = 1341,
    kMedicationList = 1343,
    kFormLabel = 1320,
    kForm = 1342,
    kFormList = 1370,
    kLotLabel = 1335,
    kLot = 1336,
    kSourceLabel = 1330,
    kSource = 1345,
    kSourceList = 1347,
    kSourcePhone = 1339,
    kSourceEmail = 1340,
    kSourceWeb = 1348,
    kSourceEmailButton = 1349,
    kSourceWebButton = 1350,
    kRouteLabel = 1317,
    kRoute = 1318,
    kNewRoute = 1319,
    kRouteDefault = 1321,
    kMethodLabel = 1323,
    kMethod = 1324,
    kNewMethod = 1325,
    kMethodDefault = 1358,
    kDeliveryLocationLabel = 1326,
    kDeliveryLocation = 1327,
    kNewDeliveryLocation = 1328,
    kDoseLabel = 1315,
    kDose = 1331,
    kUnits = 1333,
    kNewUnits = 1334,
    kFrequencyLabel = 1356,
    kFrequency = 1357,
    kCostLabel = 1337,
    kCost = 1338,
    kPerAnimal = 1369,
    kNextPlannedLabel = 1329,
    kNextPlanned = 1332,
    kNextPlannedCalendar = 1055,
    kNextPlannedCalculator = 1060,
    kAdministeredByLabel = 1344,
    kAdministeredBy = 1346,
    kNewAdministeredBy = 1063,
    kAdministeredByList = 1064,
    kAdministeredPhone = 1351,
    kAdministeredEmail = 1352,
    kAdministeredWeb = 1353,
    kAdministeredEmailButton = 1354,
    kAdministeredWebButton = 1355,
  };

  EventMedicationPage(EventEditParams& params, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  // Opens the fields of the type's medication bits.
  void enableFields(int32_t flags);
  // Inventory mode on or off; switching it on with `clear` forgets the chosen item and
  // empties medication, form, lot and source.
  void setInventoryMode(bool on, bool clear);
  bool inventoryMode() const;

 protected:
  void focusFirstField() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  void build();
  void showStoredEvent();
  // The phone, e-mail and web lines shown under a contact, with their buttons.
  struct ContactSummaryControls {
    QLabel* phone = nullptr;
    QLabel* email = nullptr;
    QLabel* web = nullptr;
    QToolButton* emailButton = nullptr;
    QToolButton* webButton = nullptr;
  };

  void fillEntries(QComboBox* combo, int16_t kind, RecordId select);
  // The combo of one of the lookup-entry fields (route, method, location, units).
  QComboBox* entryCombo(int comboId) const;
  void showSource(RecordId contact);
  void showAdministeredBySummary();
  void onMedicationList();
  void onFormList();
  void onSourceList();
  RecordId entryKey(const QComboBox* combo, int16_t kind, bool* failed) const;

  EventEditParams& params_;
  DbHandle database_;
  DialogLayout* layout_;
  QCheckBox* useInventory_ = nullptr;
  QLabel* medicationLabel_ = nullptr;
  QLineEdit* medication_ = nullptr;
  QToolButton* medicationList_ = nullptr;
  QLabel* formLabel_ = nullptr;
  QLineEdit* form_ = nullptr;
  QToolButton* formList_ = nullptr;
  QLabel* lotLabel_ = nullptr;
  QLineEdit* lot_ = nullptr;
  QLabel* sourceLabel_ = nullptr;
  QLineEdit* source_ = nullptr;
  QToolButton* sourceList_ = nullptr;
  ContactSummaryControls sourceSummary_;
  QLabel* routeLabel_ = nullptr;
  QComboBox* route_ = nullptr;
  QToolButton* newRoute_ = nullptr;
  QToolButton* routeDefault_ = nullptr;
  QLabel* methodLabel_ = nullptr;
  QComboBox* method_ = nullptr;
  QToolButton* newMethod_ = nullptr;
  QToolButton* methodDefault_ = nullptr;
  QLabel* deliveryLocationLabel_ = nullptr;
  QComboBox* deliveryLocation_ = nullptr;
  QToolButton* newDeliveryLocation_ = nullptr;
  QLabel* doseLabel_ = nullptr;
  QLineEdit* dose_ = nullptr;
  QComboBox* units_ = nullptr;
  QToolButton* newUnits_ = nullptr;
  QLabel* frequencyLabel_ = nullptr;
  QLineEdit* frequency_ = nullptr;
  QLabel* costLabel_ = nullptr;
  QLineEdit* cost_ = nullptr;
  QCheckBox* perAnimal_ = nullptr;
  QLabel* nextPlannedLabel_ = nullptr;
  QLineEdit* nextPlanned_ = nullptr;
  QToolButton* nextPlannedCalendar_ = nullptr;
  QToolButton* nextPlannedCalculator_ = nullptr;
  QLabel* administeredByLabel_ = nullptr;
  QComboBox* administeredBy_ = nullptr;
  QToolButton* newAdministeredBy_ = nullptr;
  QToolButton* administeredByList_ = nullptr;
  ContactSummaryControls administeredSummary_;
};
