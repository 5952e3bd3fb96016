// The breed editor (dialog 1365): a breed of a species with the gestation (incubation)
// and heat ranges and reminder lead times it has of its own. What equals the species'
// value is stored as 0 and shown as the species' value "(Values from Specie)", so a later
// change of the species reaches the breed. Also the operations that open it.
#pragma once

#include "db/records/SpeciesRecords.h"
#include "db/reference/SpeciesRules.h"

#include "ui/editors/EditorFields.h"

#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class RecordListView;

class BreedDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1365;
  enum ControlId : int {
    kSpecieLabel = 1272,
    kSpecie = 1271,
    kNewSpecie = 1333,
    kSpeciesList = 1368,
    kNameLabel = 1265,
    kName = 1266,
    kDescription = 1267,
    kDescriptionLabel = 1268,
    kGestationGroup = 1680,
    kGestationMin = 1682,
    kGestationAvg = 1684,
    kGestationMax = 1686,
    kHeatGroup = 1687,
    kHeatMin = 1689,
    kHeatAvg = 1691,
    kHeatMax = 1693,
    kRemindersGroup = 1663,
    kDaysLabel = 1294,
    kDaysNote = 1664,
    kOk = 1,
    kCancel = 2,
  };
  // Reminders 1 to 5: the breed's days, the species' days, the species' label.
  static constexpr int kBreedDays[kBreedingReminders] = {1301, 1302, 1303, 1304, 1305};
  static constexpr int kSpecieDays[kBreedingReminders] = {1295, 1297, 1298, 1299, 1300};
  static constexpr int kSpecieLabels[kBreedingReminders] = {1290, 1291, 1292, 1293, 1296};

  // Edits `record` (key 0: a new breed of its AFID_SPE, which may be 0) on `database`;
  // after a successful write the record holds the saved row.
  BreedDlg(BreedRecord& record, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }

  // OK: checks and writes; ends with 1 unless a check or the write failed.
  void accept() override;
  void reject() override;  // 2

 private:
  void build();
  void bindControls();
  // Shows what the breed has of its own and what it takes from `specie` (enabled and
  // shown as the species allows).
  void showSpecieValues(const SpecieRecord& specie);
  void onSpecieChosen();
  void onNewSpecie();
  void onSpeciesList();
  void refillSpecies(RecordId select);
  void showValuesOf(RecordId species);
  int save();

  BreedRecord& record_;
  DbHandle database_;
  DialogLayout* layout_;
  // The controls read and changed after build(), fetched once from the layout.
  QComboBox* specie_ = nullptr;
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  DayRangeFields gestation_ = {};
  DayRangeFields heat_ = {};
  QGroupBox* remindersGroup_ = nullptr;
  QLineEdit* breedDays_[kBreedingReminders] = {};
  QLineEdit* specieDays_[kBreedingReminders] = {};
  QLineEdit* specieLabels_[kBreedingReminders] = {};
};

// Opens the editor on a new breed of `species`. When it ends with OK: the window's
// changed flag is set and, given a list, the breed goes in as a row (selected with
// `select`). The new breed's key, 0 when cancelled or not written.
RecordId BreedListAdd(QWidget* window, DbHandle database, RecordListView* list, int select, RecordId species);
// Opens the editor on the selected row's breed; 0 when no row is selected, else 1.
int BreedListEdit(QWidget* window, DbHandle database, RecordListView* list);
