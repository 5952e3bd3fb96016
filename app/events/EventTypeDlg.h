// The event type editor (dialog 1355): name, classification, the fields events of the
// type have, the second-party label, Today's Date, Shared Event and the default location;
// and the classification selector (dialog 1425) with which the events query ticks or
// clears event types by classification. Both share the classification group: one radio
// per classification of Life Cycle and Animal Care, with Born under Acquisition and Died
// under Termination.
#pragma once

#include "db/records/EventRecords.h"
#include "TWACODBC.h"

#include <QDialog>

#include <memory>

class DialogLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

// Control ids of the classification group.
enum EventClassificationControl : int {
  kClassGroupId = 1299,
  kLifeCycleGroupId = 1306,
  kAnimalCareGroupId = 1307,
  kLifeGeneralRadio = 1291,
  kAcquisitionRadio = 1292,
  kBornBox = 1302,
  kTerminationRadio = 1293,
  kDiedBox = 1319,
  kCareGeneralRadio = 1309,
  kRoutineRadio = 1303,
  kInjuryRadio = 1304,
  kIllnessRadio = 1308,
  kSpecialRadio = 1310,
};

// The classification group of both dialogs, its controls registered in `layout`.
class EventClassificationGroup {
 public:
  EventClassificationGroup(QWidget* dialog, DialogLayout* layout, bool bornDiedOnly);

  QGroupBox* box() const { return box_; }
  QButtonGroup* radios() const { return radios_; }
  QCheckBox* born() const { return born_; }
  QCheckBox* died() const { return died_; }

  // Selects the radio (and box) of a classification; 0 and unknown codes: General (Life Cycle).
  void select(int classification);
  // The classification the radios and boxes give.
  int16_t classification() const;
  int selectedRadio() const;
  // Born only under Acquisition, Died only under Termination.
  void enableBornDied();

 private:
  QGroupBox* box_;
  QButtonGroup* radios_;
  QCheckBox* born_;
  QCheckBox* died_;
};

class EditEventTypeDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1355;
  enum ControlId : int {
    kNameLabel = 1265,
    kName = 1266,
    kFieldsGroup = 1300,
    kGeneralGroup = 1305,
    kEndDate = 1295,
    kReason = 1297,
    kSecondParty = 1330,
    kSecondPartyLabel = 1371,
    kMedicationGroup = 1316,
    kMedication = 1311,
    kDeliveryLocation = 1317,
    kDosage = 1318,
    kCostPerTreatment = 1321,
    kAdministeredBy = 1322,
    kNextPlanned = 1323,
    kCharacteristicsGroup = 1328,
    kWeight = 1331,
    kTreatmentGroup = 1327,
    kSymptoms = 1324,
    kDiagnosis = 1325,
    kTreatment = 1326,
    kDefaultsGroup = 1312,
    kTodaysDate = 1313,
    kAndLabel = 1270,
    kTime = 1320,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1057,
    kShared = 1301,
    kOk = 1,
    kCancel = 2,
  };

  // Edits `record` (all zero: a new type). Ends with 1 when the type was written (the
  // record then holds what was written, a new type its key), with 2 on Cancel and on OK
  // with nothing changed.
  EditEventTypeDlg(EventTypeRecord& record, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;
  void reject() override;

 private:
  void build();
  // Fills the members below from the controls build() registered.
  void bindControls();
  void showRecord();
  QCheckBox* box(int id) const;
  void enableFields();
  void onClassificationClicked(int radio);
  void onBornClicked();
  void onDiedClicked();
  void onFieldBoxClicked(int id, int32_t bit);
  void onNewLocation();
  bool confirmBornDiedChange();
  bool confirmFieldRemoval(int id, int32_t bit);
  bool typeInUse();
  void setSharedAndWeightFree(bool free);
  int32_t enteredFlags() const;

  EventTypeRecord& record_;
  DbHandle database_;
  DialogLayout* layout_;
  std::unique_ptr<EventClassificationGroup> classes_;
  QLineEdit* name_ = nullptr;
  QLineEdit* secondPartyLabel_ = nullptr;
  QComboBox* location_ = nullptr;
  QCheckBox* time_ = nullptr;
  QLabel* andLabel_ = nullptr;
  int previousRadio_ = 0;
};

class SelectEventClassificationDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1425;
  enum ControlId : int { kSelect = 3, kDeselect = 4, kCancel = 2 };
  enum Result : int { kSelected = 3, kDeselected = 4 };

  // Select and Deselect write the chosen classification into `record`'s TYPE.
  explicit SelectEventClassificationDlg(EventTypeRecord& record, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }

  void reject() override;  // 2

 private:
  void finish(int result);

  EventTypeRecord& record_;
  DialogLayout* layout_;
  std::unique_ptr<EventClassificationGroup> classes_;
};
