// The four pages of the Breeding dialog: Heat Cycle, Results, Reminders and Gestation.
// Each shows and edits the result of the dam selected in the dialog (the current row),
// straight in that row; the dialog writes the rows on OK.
#pragma once

#include "core/dates/DateArithmetic.h"
#include "db/animals/AnimalLists.h"
#include "db/breeding/BreedingHistory.h"
#include "db/breeding/BreedingResults.h"
#include "ui/editors/EditorPage.h"
#include "db/records/AnimalRecords.h"
#include "db/records/BreedingRecords.h"

#include "TWACODBC.h"

#include <vector>

class DialogLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class RecordListView;

// The cells of the dams and offspring lists: those of every animal list (the dams list
// shows the dam's plain name), born and died sorted by their date keys, the others by
// their texts; `direction` -1 turns the order round.
QString BreedingAnimalText(const ListedAnimal& animal, int column, bool plainName);
int CompareBreedingAnimals(const ListedAnimal& a, const ListedAnimal& b, int column, int direction, bool plainName);
// The animal as the lists show it, with its species and breed names and dates filled.
ListedAnimal CompletedListing(DbHandle database, ListedAnimal animal);

// A row of the offspring list: the entry with the animal as the list shows it.
struct OffspringListRow {
  BreedingOffspring entry;
  ListedAnimal listed;
};

// What the pages share with the dialog: the breeding being edited and the current row.
struct BreedingEditParams {
  BreedingRecord* breeding = nullptr;
  BreedingResultEntry* currentResult = nullptr;
  // Every dam row of the dialog: an animal may be offspring of one of them only.
  const std::vector<BreedingDamRow>* dams = nullptr;
};

// The pages' side of the dialog: a new current row (or none), or the breeding's dates
// or type changed.
class BreedingPage : public EditorPage {
  Q_OBJECT

 public:
  BreedingPage(BreedingEditParams& params, DbHandle database, QWidget* parent);
  DialogLayout* dialogLayout() const { return layout_; }
  // Stores the row as the current one and shows it (nothing for null).
  void showResult(BreedingResultEntry* row);

 protected:
  virtual void fill() = 0;
  void pageShown() override;
  void checkAndCopy(PageBlock&) override {}
  // A read-only edit and a calendar button in one line.
  QLineEdit* readOnlyEdit(int id);

  BreedingEditParams& params_;
  DbHandle database_;
  DialogLayout* layout_;
};

class BreedingHeatPage : public BreedingPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1396;
  enum ControlId : int { kNextHeat = 1670, kFullRange = 1672, kNotice = 1246 };
  static constexpr int kHeatEdits[5] = {1650, 1653, 1657, 1662, 1666};
  static constexpr int kHeatCalendars[5] = {1651, 1654, 1658, 1663, 1667};
  static constexpr int kHeatLabels[5] = {1656, 1302, 1660, 1661, 1665};

  BreedingHeatPage(BreedingEditParams& params, DbHandle database, QWidget* parent);

 protected:
  void fill() override;
  void focusFirstField() override;

 private:
  void pickHeat(int n);
  void showNextHeat();
  QLabel* notice_ = nullptr;
  QWidget* rows_ = nullptr;
  QLineEdit* heatEdits_[5] = {};
  QWidget* firstCalendar_ = nullptr;
  QLineEdit* nextHeat_ = nullptr;
  QLineEdit* fullRange_ = nullptr;
};

class BreedingResultsPage : public BreedingPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1373;
  enum ControlId : int {
    kType = 1390,
    kConceptionLabel = 1301,
    kConception = 1305,
    kConceptionTime = 1422,
    kConceptionCalendar = 1402,
    kConceptionCalculator = 1403,
    kDeliveryLabel = 1299,
    kDelivery = 1300,
    kDeliveryTime = 1302,
    kDeliveryCalendar = 1398,
    kDeliveryCalculator = 1399,
    kLocationLabel = 1269,
    kLocation = 1281,
    kNewLocation = 1415,
    kOffspring = 1148,
    kNewOffspring = 1401,
    kEditOffspring = 1405,
    kRemoveOffspring = 1409,
    kLinkOffspring = 1410,
    kStillbornLabel = 1413,
    kStillborn = 1414,
  };

  BreedingResultsPage(BreedingEditParams& params, DbHandle database, QWidget* parent);

 protected:
  void fill() override;
  void focusFirstField() override;

 private:
  void bindControls();
  void showFields();
  void onTypeChosen();
  void pickDate(bool delivery, bool calculator);
  void onLocationChosen();
  void onNewLocation();
  // The result's location, also given to the born event of every listed offspring.
  void setLocation(RecordId location);
  void onRemoveOffspring();
  void fillOffspring();
  // Offspring: a new animal, a linked one, an edit of the selected one; the row's
  // offspring are rebuilt from the list after each change.
  void onNewOffspring();
  void onLinkOffspring();
  void onEditOffspring();
  // The species of an offspring of the breeding's sire and the current dam; 0 (after a
  // message when the sire is missing) when there is none.
  RecordId offspringSpecies();
  // Runs the Offspring Information dialog on `entry`; true after OK.
  bool runOffspringDialog(BreedingOffspring& entry);
  void addOffspringRow(const BreedingOffspring& entry);
  void rebuildOffspring();
  QComboBox* type_ = nullptr;
  QComboBox* location_ = nullptr;
  RecordListView* offspring_ = nullptr;
  QLineEdit* stillborn_ = nullptr;
  QLineEdit* conception_ = nullptr;
  QLineEdit* conceptionTime_ = nullptr;
  QLabel* deliveryLabel_ = nullptr;
  QLineEdit* delivery_ = nullptr;
  QLineEdit* deliveryTime_ = nullptr;
  // The controls shown only where the result's type keeps them.
  QWidget* conceptionFields_[5] = {};
  QWidget* deliveryFields_[8] = {};
  QWidget* offspringFields_[5] = {};
  // Edit and Remove, which also need a selected offspring.
  QWidget* offspringRowButtons_[2] = {};
};

class BreedingRemindersPage : public BreedingPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1397;
  enum ControlId : int { kDueDateLabel = 1677, kDueDate = 1678, kFullRange = 1679 };
  static constexpr int kLabels[5] = {1667, 1669, 1671, 1674, 1675};
  static constexpr int kEdits[5] = {1668, 1670, 1672, 1673, 1676};

  BreedingRemindersPage(BreedingEditParams& params, DbHandle database, QWidget* parent);

 protected:
  void fill() override;
  void focusFirstField() override;

 private:
  QLineEdit* dueDate_ = nullptr;
  QLabel* reminderLabels_[5] = {};
  QLineEdit* reminderEdits_[5] = {};
  QCheckBox* fullRange_ = nullptr;
};

class BreedingGestationPage : public BreedingPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1374;
  enum ControlId : int {
    kConception = 1305,
    kDeliveryLabel = 1299,
    kDelivery = 1300,
    kSpecie = 1432,
    kBreed = 1455,
    kAnimal = 1449,
    kDamHistory = 1436,
    kDamSireHistory = 1440,
    kProgress = 1448,
    kRecalculate = 1447,
    kEstimate = 1246,
  };
  static constexpr int kBands[5] = {1441, 1442, 1443, 1444, 1445};
  // The minimum, average and maximum edits of each source's row.
  static constexpr int kSpecieDays[3] = {1427, 1429, 1431};
  static constexpr int kBreedDays[3] = {1456, 1457, 1458};
  static constexpr int kAnimalDays[3] = {1452, 1453, 1454};
  static constexpr int kDamHistoryDays[3] = {1433, 1434, 1435};
  static constexpr int kDamSireHistoryDays[3] = {1437, 1438, 1439};

  BreedingGestationPage(BreedingEditParams& params, DbHandle database, QWidget* parent);

 protected:
  void fill() override;
  void focusFirstField() override;

 private:
  void onSourceChosen(int source);
  // The estimate of the chosen source's minimum, average and maximum days.
  void showEstimate(const GestationTriple& days);
  // The days a source's row shows.
  GestationTriple shownDays(int source) const;
  QButtonGroup* sources_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QWidget* table_ = nullptr;
  QLabel* conceptionLabel_ = nullptr;
  QLineEdit* conception_ = nullptr;
  QLabel* deliveryLabel_ = nullptr;
  QLineEdit* delivery_ = nullptr;
  // The minimum, average and maximum of each source's row, in the rows' order: species,
  // breed, animal, dam history, dam with this sire.
  QLineEdit* sourceDays_[5][3] = {};
  // The counts of the two history rows.
  QLineEdit* historyCounts_[2] = {};
  QLabel* bands_[5] = {};
  QLabel* estimate_ = nullptr;
  QPushButton* recalculate_ = nullptr;
};
