// The Edit Animal dialog (1351): one animal's name, species, breed, Active flag, gender,
// user reference, notes, owners and breeders, categories, parents, gestation and heat
// cycle, with the lists and dialogs of what belongs to it (born and died events,
// alternate names, identifiers, financial records, offspring, reminders, pictures).
//
// It edits the caller's AnimalRecord in place (callers pass a copy and take it over only
// on result 1). The animal's row exists before the dialog opens (a new animal is a
// placeholder row), so a save always updates: the animal, its category links and its
// owner and breeder links are written together or not at all.
#pragma once

#include "db/animals/AnimalBreedingValues.h"
#include "db/records/AnimalRecords.h"
#include "ui/editors/EditorFields.h"

#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class PictureBox;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RecordListView;

class EditAnimalDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1351;
  enum ControlId : int {
    kNameLabel = 1265,
    kName = 1266,
    kAltNames = 1374,
    kSpecieLabel = 1272,
    kSpecie = 1271,
    kNewSpecie = 1333,
    kSpeciesList = 1368,
    kBreedLabel = 1269,
    kBreed = 1273,
    kNewBreed = 1334,
    kActive = 1367,
    kBornButton = 1662,
    kBorn = 1268,
    kDiedButton = 1663,
    kDied = 1280,
    kNotes = 1417,
    kOwners = 1418,
    kBreeders = 1419,
    kGenderGroup = 1270,
    kUnknown = 1274,
    kMale = 1275,
    kFemale = 1276,
    kFixed = 1363,
    kPicture = 1259,
    kUserRefLabel = 1277,
    kUserRef = 1278,
    kIdentifiers = 1379,
    kGestationGroup = 1680,
    kGestationMin = 1682,
    kGestationAvg = 1684,
    kGestationMax = 1686,
    kHeatGroup = 1687,
    kHeatMin = 1689,
    kHeatAvg = 1691,
    kHeatMax = 1693,
    kFinancialList = 1982,
    kNewFinancial = 1983,
    kEditFinancial = 1267,
    kDeleteFinancial = 1984,
    kFinancialDialog = 1985,
    kCategories = 1981,
    kNewCategory = 1370,
    kSeparator = 1260,
    kHelp = 6,
    kOffspring = 3,
    kReminders = 5,
    kMultimedia = 7,
    kOk = 1,
    kApply = 4,
    kCancel = 2,
  };
  // The result of an Apply whose write failed, in the classic numbering; this dialog
  // stays open instead (the user's input is kept), so it never ends with it.
  static constexpr int kApplyFailed = 4;

  EditAnimalDlg(AnimalRecord& animal, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  const AnimalRecord& animal() const { return animal_; }

  // Checks the fields and writes the animal with its links. 1 when written; 0 when a
  // check refused (the focus on the field at fault) or the write failed (reported, the
  // farm as it was). Apply (`apply`) keeps the dialog open.
  int save(bool apply);
  void accept() override;  // OK
  void reject() override;  // Cancel: 1 when something was written meanwhile, else 2
  void done(int result) override;

  // Shows the gestation and heat groups for the animal; with `refill` the values too.
  void showGestationAndHeat(bool refill);
  // Creates the dam (`sire` false) or sire through a nested Edit Animal and links it.
  void quickCreateParent(bool sire);
  // The parent picker over the animals of the parent's species.
  void pickParent(bool sire);
  // Shows why the pedigree rules refuse `chosen` as the dam (or sire), then true.
  bool refusedAsParent(bool sire, RecordId chosen);

 private:
  void build();
  void bindControls();
  void buildLeftFields(class QGridLayout* grid);
  void open();
  void showPicture();
  void showLifeDates();
  void updateNotesButton();
  void updateContactTip(int controlId);
  void applySpecieRule();
  void setGenderRadiosLocked();
  void updateOffspringButton();
  void showFixedWord();
  QString fixedWord() const;
  int32_t flagsFromChecks() const;
  QComboBox* parentCombo(bool sire) const { return sire ? sire_ : dam_; }

  void onSpecieChosen();
  void onBreedChosen();
  void onGenderClicked(int gender);
  void onFixedClicked();
  void onParentChosen(bool sire);
  void onRangeEdited(bool heat);
  void onNewSpecie(bool fromList);
  void onNewBreed();
  void onLifeEvent(int classification);
  void onNotes();
  void onContacts(int type);
  void onFinance(int command);
  void onFinancialSelection();
  void onOffspring();
  void onReminders();
  void onMultimedia();
  void afterSpecieChange();

  AnimalRecord& animal_;
  DbHandle database_;
  DialogLayout* layout_;
  DayRangeFields gestation_ = {};
  DayRangeFields heat_ = {};
  RecordListView* categories_ = nullptr;
  RecordListView* financial_ = nullptr;
  PictureBox* picture_ = nullptr;
  QLineEdit* name_ = nullptr;
  QLineEdit* userRef_ = nullptr;
  QLineEdit* born_ = nullptr;
  QLineEdit* died_ = nullptr;
  QComboBox* specie_ = nullptr;
  QComboBox* breed_ = nullptr;
  QComboBox* dam_ = nullptr;
  QComboBox* sire_ = nullptr;
  QCheckBox* active_ = nullptr;
  QCheckBox* fixed_ = nullptr;
  QRadioButton* unknown_ = nullptr;
  QRadioButton* male_ = nullptr;
  QRadioButton* female_ = nullptr;
  QAbstractButton* newSpecie_ = nullptr;
  QAbstractButton* speciesList_ = nullptr;
  QAbstractButton* bornButton_ = nullptr;
  QAbstractButton* diedButton_ = nullptr;
  QAbstractButton* altNames_ = nullptr;
  QAbstractButton* identifiers_ = nullptr;
  QAbstractButton* newFinancial_ = nullptr;
  QAbstractButton* editFinancial_ = nullptr;
  QAbstractButton* deleteFinancial_ = nullptr;
  QAbstractButton* financialDialog_ = nullptr;
  QPushButton* offspring_ = nullptr;
  QPushButton* reminders_ = nullptr;
  QPushButton* multimedia_ = nullptr;
  int specieIndex_ = -1;
  int breedIndex_ = -1;
};

// Runs the dialog modally on `animal`; 1, 2 or the result the dialog ended with.
int RunEditAnimal(QWidget* parent, DbHandle database, AnimalRecord& animal);
