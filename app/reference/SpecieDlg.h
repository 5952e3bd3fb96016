// The species editor: a species' name and description, the words and
// species of its animals' dams and sires, whether it is milked or lays eggs, its
// gestation (incubation) and heat ranges and its five breeding reminders. Apply saves
// and stays; OK saves and ends. Also the operations that open it.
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
class QPushButton;
class QRadioButton;
class RecordListView;

class SpecieDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1364;
  enum ControlId : int {
    kNameLabel = 1265,
    kName = 1266,
    kDescription = 1267,
    kDescriptionLabel = 1268,
    kDamSireGroup = 1362,
    kDamLabelLabel = 1269,
    kDamLabel = 1270,
    kSireLabelLabel = 1271,
    kSireLabel = 1272,
    kDamSpecieLabel = 1273,
    kDamSpecie = 1274,
    kSireSpecieLabel = 1275,
    kSireSpecie = 1276,
    kOptionsGroup = 1364,
    kDefault = 1935,
    kMilking = 1936,
    kEggs = 1937,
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
    kHelp = 6,
    kBreeds = 3,
    kOk = 1,
    kApply = 4,
    kCancel = 2,
  };
  // The days and label edits of reminders 1 to 5.
  static constexpr int kReminderDays[kBreedingReminders] = {1295, 1297, 1298, 1299, 1300};
  static constexpr int kReminderLabels[kBreedingReminders] = {1290, 1291, 1292, 1293, 1296};

  // Edits `record` (key 0: a new species) on `database`; after each successful save the
  // record holds the saved row.
  SpecieDlg(SpecieRecord& record, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }

  // Saves; 1 when nothing stands in the way of ending (saved, or nothing to save), 0
  // when a check or the write failed and the dialog stays as the user left it.
  int save();
  void accept() override;  // OK
  void reject() override;  // Cancel: 1 when an earlier Apply saved, else 2

 private:
  void build();
  void bindControls();
  void showRecord();
  void onOptionClicked(int option);
  void onGestationEdited();
  void setHeatAndRemindersEnabled(bool enabled);
  void hideHeatAndReminders(bool hidden);
  bool gestationGiven() const;
  void updateHelpTopic();

  SpecieRecord& record_;
  DbHandle database_;
  DialogLayout* layout_;
  DayRangeFields gestation_ = {};
  DayRangeFields heat_ = {};
  QGroupBox* remindersGroup_ = nullptr;
  // The controls read and changed after build(), fetched once from the layout.
  QLineEdit* name_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLineEdit* damLabel_ = nullptr;
  QLineEdit* sireLabel_ = nullptr;
  QComboBox* damSpecie_ = nullptr;
  QComboBox* sireSpecie_ = nullptr;
  QRadioButton* default_ = nullptr;
  QRadioButton* milking_ = nullptr;
  QRadioButton* eggs_ = nullptr;
  QLineEdit* reminderDays_[kBreedingReminders] = {};
  QLineEdit* reminderLabels_[kBreedingReminders] = {};
  QPushButton* breeds_ = nullptr;
};

// Opens the editor on a new species. When it ends with OK: the window's changed flag is
// set and, given a list, the species goes in as a row (selected with `select`). The new
// species' key, 0 when cancelled or not written.
RecordId SpeciesListAdd(QWidget* window, DbHandle database, RecordListView* list, int select);
// Opens the editor on the selected row's species; 0 when no row is selected, else 1.
int SpeciesListEdit(QWidget* window, DbHandle database, RecordListView* list);
