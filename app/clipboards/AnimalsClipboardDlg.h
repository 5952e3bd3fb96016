// The Animals Clipboard (dialog 1423): up to 63 new animals entered at once, nine pages
// of seven rows (name, and optionally species, breed and gender) under one set of
// defaults: species, breed, gender, dam, sire, owners, breeders, a born event, a note
// and the categories. OK writes every named row as an animal with its links and its own
// born event, each row on its own, so a failure keeps the rows not yet written.
#pragma once

#include "clipboards/AnimalsClipboardRows.h"

#include "TWACODBC.h"

#include <QDialog>

class DialogLayout;
class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class RecordListView;

class AnimalsClipboardDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1423;
  enum ControlId : int {
    kDefaults = 1527,
    kSpecieLabel = 1272,
    kSpecie = 1271,
    kNewSpecie = 1333,
    kSpeciesList = 1368,
    kBreedLabel = 1269,
    kBreed = 1273,
    kNewBreed = 1334,
    kGenderGroup = 1270,
    kUnknown = 1274,
    kMale = 1275,
    kFemale = 1276,
    kOwners = 1418,
    kBreeders = 1419,
    kEventType = 1277,
    kDate = 1288,
    kCalendar = 1055,
    kCalculator = 1060,
    kLocation = 1280,
    kNewLocation = 1057,
    kNoteLabel = 1957,
    kNote = 1355,
    kCategories = 1981,
    kNewCategory = 1370,
    kRowsFrame = 1526,
    kNameHeading = 1991,
    kSpecieHeading = 1989,
    kBreedHeading = 1985,
    kGenderHeading = 1986,
    kSeparator = 1260,
    kPageLabel = 1621,
    kFirstPage = 1628,  // to 1636
    kHelp = 6,
    kAllowDuplicates = 2010,
    kOk = 1,
    kCancel = 2,
  };
  // The controls of one row line: name edit, species, breed and gender combos.
  struct LineIds {
    int name, specie, breed, gender;
  };
  static LineIds Line(int line);

  AnimalsClipboardDlg(AnimalsClipboardBlock& block, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  const AnimalsClipboardBlock& block() const { return block_; }

  // Shows the page (0 to 8) as its button does.
  void choosePage(int page);
  void accept() override;  // OK: check, then write every named row
  void reject() override;  // Cancel: 2, nothing written

 private:
  void build();
  void buildDefaults(class QGridLayout* grid);
  void buildRows(class QGridLayout* grid);
  void open();
  void askDuplicateSetting();

  bool locked() const;
  void applyRowsRule(int line, bool saving);  // line -1: all seven
  void applyPageRule(bool saving);
  void applyDefaultsRule(bool saving);
  void enableAll();
  // The categories, New Category, OK and Cancel, which no rule of the fields governs.
  void enableListAndButtons(bool enabled);
  void showPage();
  void showRowPage(int row);
  void fillRowSpecie(int line, const AnimalsClipboardRow& row);
  void fillRowBreed(int line, const AnimalsClipboardRow& row);
  void fillRowGender(int line, const AnimalsClipboardRow& row);
  void clearLineCombos(int line, bool specie, bool breed, bool gender);

  void onSpecieChosen();
  void onSpeciesList();
  void onNewSpecie();
  void onBreedChosen();
  void onNewBreed();
  void changeSpecie(RecordId species, bool differs);
  void onLockChoice(QComboBox* combo);
  void takeEventTypeLocation();
  void clearBornDateAndLocation();
  void onContacts(bool owners);
  void updateContactTip(bool owners);
  void onDateButton(bool calendar);
  void onNewLocation();

  void onNameChanged(int line);
  void onRowSpecie(int line);
  void onRowBreed(int line);
  void onRowGender(int line);

  // The checks before a save; false when one refused (its error shown).
  bool checkBeforeSave(AnimalsClipboardTemplate& shared);

  AnimalsClipboardBlock& block_;
  DbHandle database_;
  DialogLayout* layout_;
  RecordListView* categories_ = nullptr;
  QComboBox* specie_ = nullptr;
  QComboBox* breed_ = nullptr;
  QComboBox* dam_ = nullptr;
  QComboBox* sire_ = nullptr;
  QComboBox* eventType_ = nullptr;
  QLineEdit* date_ = nullptr;
  QComboBox* location_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QRadioButton* genderRadios_[3] = {};  // by gender value: unknown, male, female
  QCheckBox* allowDuplicates_ = nullptr;
  QToolButton* owners_ = nullptr;
  QToolButton* breeders_ = nullptr;
  QToolButton* newCategory_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QAbstractButton* pageButtons_[kClipboardPages] = {};
  // The controls of one row line, shown for the row of the current page.
  struct RowLine {
    QLineEdit* name = nullptr;
    QComboBox* specie = nullptr;
    QComboBox* breed = nullptr;
    QComboBox* gender = nullptr;
  };
  RowLine rowLines_[kClipboardLines];
  int specieIndex_ = -1;
  int breedIndex_ = -1;
  bool saving_ = false;
};

// Fills a row's (with `withEmpty`) or any gender combo: the empty entry, then Unknown,
// Male and Female; selects the entry of `gender` (the empty one for kGenderNotChosen).
void FillClipboardGenderCombo(QComboBox* combo, int gender, bool withEmpty);

// Runs the clipboard over the window (`categoryKey`: the category to tick first, 0
// none); 1 when the animals were written, 2 when the user cancelled.
int ShowAnimalsClipboard(QWidget* window, DbHandle database, RecordId categoryKey);
