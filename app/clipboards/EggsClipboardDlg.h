// The Eggs Clipboard: a day's eggs of many birds (by Bird: the females of egg-laying
// species in a category) or of several flocks (by Flock: a species each) at once. One
// date and time for all, up to 54 entries on 9 pages of 6 rows, each with its quantity,
// size, weight, colour, location and comment; OK writes every used entry as an egg
// record. A small prompt chooses by Bird or by Flock and the category first.
#pragma once

#include "animals/ClipboardAnimals.h"
#include "clipboards/ClipboardPagedUi.h"
#include "clipboards/ClipboardSpecies.h"

#include "db/production/EggSizeNames.h"
#include "db/options/FarmOptions.h"
#include "db/records/MilkingAndEggRecords.h"
#include "ui/dates/EntryDateTime.h"
#include "TWACODBC.h"

#include <QDialog>

#include <vector>

class DialogLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

struct EggPromptParams {
  int32_t byBird = 0;    // 1 by Bird, 0 by Flock
  int32_t category = 0;  // AFID_CAT; 0 all categories
};

// The by-Flock / by-Bird prompt (also the egg query's, with other texts).
class EggsClipboardPromptDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1408;
  enum ControlId : int {
    kByBird = 1860,
    kByFlock = 1861,
    kByBirdText = 1862,
    kByFlockText = 1863,
    kCategoryLabel = 1864,
    kCategory = 1865,
    kOptions = 3,
    kGrip = 1260,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };
  EggsClipboardPromptDlg(DbHandle database, EggPromptParams& params, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }
  void accept() override;

 private:
  DbHandle database_;
  EggPromptParams& params_;
  DialogLayout* layout_;
  QRadioButton* byBird_ = nullptr;
  QRadioButton* byFlock_ = nullptr;
  QComboBox* category_ = nullptr;
};

class EggsClipboardDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1405;
  static constexpr int kRowsPerPage = 6;
  static constexpr int kPages = 9;
  enum ControlId : int {
    kWeightGroup = 1811,
    kOunces = 1812,
    kGrams = 1813,
    kRowsFrame = 1526,
    kSubjectHeading = 1814,
    kQuantityHeading = 1747,
    kSizeHeading = 1529,
    kWeightHeading = 1458,
    kFirstPage = 1628,  // page 1's radio
    kOk = 1,
    kCancel = 2,
  };
  struct RowControls {
    int quantity, subject, size, weightWhole, weightPoint, weightHundredths, color, location, newLocation, comment;
  };
  static const RowControls kRowControls[kRowsPerPage];
  // The widgets of one visible row, under the ids of its RowControls.
  struct RowWidgets {
    QLineEdit* quantity = nullptr;
    QComboBox* subject = nullptr;
    QComboBox* size = nullptr;
    QLineEdit* weightWhole = nullptr;
    QLabel* weightPoint = nullptr;
    QLineEdit* weightHundredths = nullptr;
    QLineEdit* color = nullptr;
    QComboBox* location = nullptr;
    QToolButton* newLocation = nullptr;
    QLineEdit* comment = nullptr;
  };

  EggsClipboardDlg(DbHandle database, bool byBird, RecordId category, QWidget* parent = nullptr);

  // Loads the settings, species and birds; false (after saying why) when the clipboard
  // cannot open.
  bool start();

  DialogLayout* dialogLayout() const { return layout_; }
  const std::vector<EggRecord>& entries() const { return entries_; }
  const std::vector<ClipboardAnimal>& eligible() const { return birds_; }
  int currentPage() const { return page_; }

  void accept() override;  // OK: check, write every used entry, end with 1 when all went

 private:
  void build();
  void buildRow(class QGridLayout* grid, int visibleRow);
  EggRecord& entryAt(int visibleRow) { return entries_[size_t(page_ * kRowsPerPage + visibleRow)]; }
  bool isUsed(const EggRecord& entry) const { return byBird_ ? entry.AFID_ANI != 0 : entry.AFID_SPE != 0; }
  std::vector<RecordId> takenBirds() const;
  void fillBirdCombo(int visibleRow);
  void onSubjectChosen(int visibleRow);
  void enableHeader(bool disable);
  void enableRows(int visibleRow, bool disable);
  void enablePages(bool disable);
  bool readPage();
  void showPage();
  void onPage(int page);
  void onUnit(int unit);
  void onNewLocation(int visibleRow);
  void fillSizeCombo(int visibleRow, int16_t code);
  void enableAll(bool enable);
  bool writeEntry(EggRecord& entry, const char16_t* date, int32_t time);

  DbHandle database_;
  bool byBird_;
  RecordId category_;
  DialogLayout* layout_;
  EntryDateFields dateTime_ = {};
  ClipboardPageBar pageBar_;
  EggSettings settings_;
  EggSizeNameTable sizeNames_;
  SpeciesArray species_;
  std::vector<ClipboardAnimal> birds_;
  std::vector<EggRecord> entries_;
  int page_ = 0;
  int unit_ = 0;  // 0 ounces, 1 grams
  QRadioButton* ounces_ = nullptr;
  QRadioButton* grams_ = nullptr;
  RowWidgets rows_[kRowsPerPage];
};

// The menu commands: with `skipPrompt` (the category list's "Eggs Clipboard") by Bird
// for `category` without asking; else the prompt asks and is remembered in
// LastEggClipboard. 1 when entries were written (the caller refills its lists), else 2.
int ShowEggsClipboard(QWidget* owner, DbHandle database, bool skipPrompt, RecordId category);
