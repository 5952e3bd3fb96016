// The Breeding dialog (1370): a sire, the breeding's type, location, dates, fee and
// behaviour, and one result per dam, the selected dam's result shown on the Heat Cycle,
// Results, Reminders and Gestation pages. Each dam is kept as her list row shows her; her
// result is read for her pages and kept in memory only once the user changed it. OK
// checks the fields and writes the breeding with its results in one transaction.
#pragma once

#include "breeding/BreedingPages.h"
#include "core/texts/TextTable.h"
#include "db/records/BreedingRecords.h"

#include "TWACODBC.h"

#include <QDialog>

#include <array>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class RecordListView;

class BreedingDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1370;
  enum ControlId : int {
    kHelp = 6,
    kSireGroup = 1377,
    kSireLabel = 1272,
    kSire = 1294,
    kNewSire = 1380,
    kPickSire = 1381,
    kSireNotes = 1389,
    kSireOwners = 1417,
    kFeeType = 1388,
    kFee = 1296,
    kTypeLabel = 1284,
    kType = 1385,
    kBehaviorLabel = 1297,
    kBehavior = 1298,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1408,
    kDateLabel = 1286,
    kDate = 1288,
    kTime = 1289,
    kDateCalendar = 1055,
    kDateCalculator = 1060,
    kRemovedLabel = 1292,
    kRemoved = 1293,
    kRemovedTime = 1295,
    kRemovedCalendar = 1386,
    kRemovedCalculator = 1387,
    kDams = 1404,
    kAddDam = 1406,
    kRemoveDam = 1407,
    kDamNotes = 1400,
    kDamOwners = 1416,
    kTabs = 1307,
    kOk = 1,
    kCancel = 2,
  };

  // `breeding` with key 0 is a new one; `animal` is the animal the dialog is opened for
  // (a male becomes the sire, a female the first dam), 0 for none.
  BreedingDlg(DbHandle database, const BreedingRecord& breeding, RecordId animal, QWidget* parent = nullptr);
  ~BreedingDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  QTabWidget* tabs() const { return tabs_; }
  const BreedingRecord& breeding() const { return *breeding_; }
  BreedingDams& dams() { return dams_; }
  // The entry of the dam whose pages are shown; null for none.
  BreedingResultEntry* shownDam() const { return params_.currentResult; }
  // Selects a dam row (-1 none) and shows it on the pages.
  void selectDam(int row);

  void accept() override;  // OK: check, write, end with 1
  void reject() override;  // Cancel: end with 2, nothing written

 private:
  void build();
  void bindControls();
  void load(RecordId animal);
  void fillDams(RecordId selectedDam);
  // The dam row a list row (a record of the list) shows; null for none.
  BreedingDamRow* damOfListRow(int row);
  BreedingDamRow* damOfRecord(const void* record);
  int damListCompare(const void* first, const void* second, int column, int direction);
  // Shows the dam row's pages (none for null): her entry is read for them, and the dam
  // shown before keeps hers only where the user changed it.
  void showDam(BreedingDamRow* row);
  // The species the sire or a dam is picked from (0: none, or the user cancelled).
  RecordId sireSpecies();
  RecordId damSpecies();
  void setSire(RecordId sire);
  void onPickSire();
  void onNewSire();
  void onSireNotes();
  void onSireOwners();
  void onDamNotes();
  void onDamOwners();
  void onNewLocation();
  void fillLocations(RecordId selected);
  void showOwnersTip(int buttonId, const std::vector<RecordId>& owners, TextId title);
  void showNotesButton(int buttonId, const char16_t* notes);
  // Shows the buttons of the selected dam row (hidden without one).
  void showDamButtons(const BreedingResultEntry* row);
  void showDates();
  void showDateLabels();
  void pickDate(bool removal, bool calculator);
  void onAddDam();
  void onRemoveDam();
  void onDamSelected();
  void showCurrentDam();
  // The fields into the breeding; false after showing the first refused one.
  bool checkFields();

  DbHandle database_;
  DialogLayout* layout_;
  std::unique_ptr<BreedingRecord> breeding_;
  BreedingDams dams_;
  RecordId shownDam_ = 0;  // the dam whose entry the pages show
  std::vector<RecordId> sireOwners_;
  RecordId animal_ = 0;
  int16_t animalGender_ = 0;
  RecordId sireSpecies_ = 0;
  BreedingEditParams params_;
  QTabWidget* tabs_ = nullptr;
  RecordListView* damList_ = nullptr;
  QLineEdit* sire_ = nullptr;
  QWidget* newSire_ = nullptr;
  QWidget* pickSire_ = nullptr;
  QComboBox* type_ = nullptr;
  QComboBox* feeType_ = nullptr;
  QLineEdit* fee_ = nullptr;
  QComboBox* location_ = nullptr;
  QPlainTextEdit* behavior_ = nullptr;
  QLabel* dateLabel_ = nullptr;
  QLineEdit* date_ = nullptr;
  QLineEdit* time_ = nullptr;
  QLabel* removedLabel_ = nullptr;
  QLineEdit* removed_ = nullptr;
  QLineEdit* removedTime_ = nullptr;
  QWidget* removeDam_ = nullptr;
  QWidget* damNotes_ = nullptr;
  QWidget* damOwners_ = nullptr;
  std::array<BreedingPage*, 4> pages_{};
};

// Opens the dialog for a new breeding of `animal` (a male is the sire, a female the first
// dam; any other gender is refused, a neutered or spayed animal asked about). 1 when a
// breeding was saved, else 0.
int ShowAddBreedingDialog(QWidget* owner, DbHandle database, RecordId animal);
// Opens the dialog on a stored breeding; 1 when it was saved, else 0.
int ShowEditBreedingDialog(QWidget* owner, DbHandle database, RecordId breeding, RecordId animal);
