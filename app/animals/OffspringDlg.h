// The Offspring Information dialog (1372): one offspring of a breeding result, the
// animal shown read-only (E edits it in Edit Animal) and the type, comment and weight of
// its born event, whose date and location come from the result and are only shown.
#pragma once

#include "animals/AnimalListRows.h"
#include "db/records/AnimalRecords.h"
#include "db/records/EventRecords.h"

#include "TWACODBC.h"

#include <QDialog>

#include <functional>

class DialogLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class WeightEntry;

// The breeding results page's record of one offspring: the animal and its born event.
struct OffspringEntry {
  AnimalListRow row;  // row.animal is the offspring
  EventXrefRecord bornLink{};
  EventRecord bornEvent{};
};

// Runs Edit Animal on `animal` (its working fields set by the caller); its result.
using EditAnimalFunction = std::function<int(QWidget*, AnimalRecord& animal)>;

class OffspringDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1372;
  enum ControlId : int {
    kAnimalGroup = 1415,
    kBornGroup = 1417,
    kName = 1266,
    kSpecie = 1267,
    kBreed = 1268,
    kUserRef = 1278,
    kActive = 1367,
    kFixed = 1363,
    kGenderGroup = 1270,
    kUnknown = 1274,
    kMale = 1275,
    kFemale = 1276,
    kEditAnimal = 1416,
    kTypeLabel = 1284,
    kType = 1385,
    kDate = 1288,
    kLocation = 1280,
    kComment = 1292,
    kWeightGroup = 1450,
    kPoundsOunces = 1451,
    kKilograms = 1452,
    kBodyScoreFirst = 1453,  // 1453 to 1457: body scores 95 to 99
    kWeightLabel = 1458,
    kKilogramsEdit = 1459,
    kPounds = 1460,
    kOunces = 1461,
    kGrams = 1462,
    kDecimalPoint = 1463,
    kOk = 1,
    kCancel = 2,
  };

  // Works on `entry`: OK writes the type, comment and weight into its born event (the
  // caller stores the entry); E writes the animal back after Edit Animal stored it.
  // Without `editAnimal`, E is hidden.
  OffspringDlg(OffspringEntry& entry, DbHandle database, EditAnimalFunction editAnimal = {}, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }

  // Shows `amount` in `unit` (0, 1 or a body score) in the weight edits.
  void setWeight(int unit, uint32_t amount);
  // The weight the edits hold in the unit shown.
  uint32_t typedWeight() const;

  void accept() override;  // 1 after the event type checked out
  void reject() override;  // 2

 private:
  void build();
  // Fill the two halves of the dialog from the entry.
  void showAnimal();
  void showBornEvent();
  void onEditAnimal();

  OffspringEntry& entry_;
  DbHandle database_;
  EditAnimalFunction editAnimal_;
  DialogLayout* layout_;
  WeightEntry* weight_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* specie_ = nullptr;
  QLineEdit* breed_ = nullptr;
  QLineEdit* userRef_ = nullptr;
  QCheckBox* active_ = nullptr;
  // Unknown, male, female.
  QRadioButton* genders_[3] = {};
  QCheckBox* fixed_ = nullptr;
  QComboBox* type_ = nullptr;
  QLineEdit* date_ = nullptr;
  QComboBox* location_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QWidget* kilogramsEdit_ = nullptr;
};
