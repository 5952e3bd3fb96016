// The Incubation dialog (1416): one egg's identification, hen, cock, lay date, location,
// status, end date and comment, the periods (methods) it was kept warm in, and the
// incubation periods of its species, breeds and hen with the estimated hatch date they
// give. Everything is edited in memory; OK writes the incubation, deletes the methods
// that were removed and writes the others.
#pragma once

#include "incubation/IncubationMethodDlg.h"

#include "db/records/IncubationRecords.h"
#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class RecordListView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QWidget;

class IncubationDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1416;
  enum ControlId : int {
    kEggGroup = 1905,
    kEggIdLabel = 1910,
    kEggId = 1911,
    kCommentLabel = 1291,
    kComment = 1292,
    kHenLabel = 1906,
    kHen = 1909,
    kNewHen = 1912,
    kPickHen = 1915,
    kCockLabel = 1907,
    kCock = 1913,
    kNewCock = 1914,
    kPickCock = 1273,
    kLayDateLabel = 1286,
    kLayDate = 1288,
    kLayCalendar = 1055,
    kLayCalculator = 1060,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1408,
    kStatusLabel = 1287,
    kStatus = 1921,
    kEndDateLabel = 1289,
    kEndDate = 1290,
    kEndCalendar = 1922,
    kEndCalculator = 1923,
    kMethods = 1147,
    kAddMethod = 1798,
    kEditMethod = 1648,
    kRemoveMethod = 1649,
    kHelp = 6,
    kPeriodGroup = 1934,
    kSpecieSource = 1432,
    kHenBreedSource = 1926,
    kCockBreedSource = 1930,
    kHenSource = 1449,
    kMinLabel = 1426,
    kAvgLabel = 1428,
    kMaxLabel = 1430,
    kEstimateLabel = 1293,
    kEstimate = 1294,
    kNoEstimateReason = 1246,
    kOk = 1,
    kCancel = 2,
  };
  // The Min, Avg and Max edits of each period row, in the order of the sources above.
  static constexpr int kPeriodEdits[4][3] = {
      {1427, 1429, 1431}, {1927, 1928, 1929}, {1931, 1932, 1933}, {1452, 1453, 1454}};

  // `params` holds the incubation (key 0: a new one) and the animal it is opened for.
  IncubationDlg(DbHandle database, IncubationEditParams& params, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* methodList() const { return methods_; }

  void accept() override;  // OK: checks, writes everything, ends with 1
  void reject() override;  // Cancel: ends with 2, nothing written

  // The method buttons' work, also reached by a double click on a row.
  void addMethod();
  void editMethod();
  void removeMethod();

 private:
  void build();
  void buildPeriods(QWidget* group);
  void bindControls();
  void load();
  void fillMethods(int selected);
  int selectedMethod() const;
  void showLabels();
  void showParents();
  void showPeriods();
  void showEstimate();
  void showStatusControls();
  void onStatusChosen();
  void pickParent(bool cock, int way);
  void pickDate(bool end, bool calculator);
  void showDates();

  DbHandle database_;
  IncubationEditParams& params_;
  const bool isNew_;
  DialogLayout* layout_;
  RecordListView* methods_ = nullptr;

  // The controls read and changed after build(), fetched once from the layout.
  QLineEdit* eggId_ = nullptr;
  QLabel* henLabel_ = nullptr;
  QLabel* cockLabel_ = nullptr;
  QLineEdit* hen_ = nullptr;
  QLineEdit* cock_ = nullptr;
  QWidget* newHen_ = nullptr;
  QWidget* pickHen_ = nullptr;
  QWidget* newCock_ = nullptr;
  QWidget* pickCock_ = nullptr;
  QLineEdit* layDate_ = nullptr;
  QLineEdit* endDate_ = nullptr;
  QWidget* endDateControls_[4] = {};  // label, edit, calendar and calculator of the end date
  QComboBox* location_ = nullptr;
  QComboBox* status_ = nullptr;
  QPlainTextEdit* comment_ = nullptr;
  QWidget* addMethod_ = nullptr;
  QWidget* editMethod_ = nullptr;
  QWidget* removeMethod_ = nullptr;
  QRadioButton* sources_[4] = {};  // species, hen's breed, cock's breed, hen
  QLineEdit* periodEdits_[4][3] = {};
  QLineEdit* estimate_ = nullptr;
  QPlainTextEdit* noEstimateReason_ = nullptr;
};

// Runs the Incubation dialog modally on `incubation` (AFID_INC 0 = a new one) for
// `animal` (0 = opened on a stored incubation without an animal; a female becomes the
// hen of a new egg, any other animal its cock). Returns 1 when the dialog saved; then
// `saved`, when given, holds the incubation row as written. Returns 0 after Cancel.
int ShowIncubationEditor(QWidget* parent, DbHandle database, const IncubationRecord& incubation, RecordId animal,
                         IncubationRecord* saved = nullptr);

// The main window's Add Incubation for `animal`: nothing without one. 1 when saved.
int ShowAddIncubationDialog(QWidget* parent, DbHandle database, RecordId animal);
