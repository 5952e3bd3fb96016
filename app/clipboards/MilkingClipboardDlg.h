// The Milking Clipboard: the milking of many animals at one time. The date, time,
// location, how and unit are set once; each of up to 99 rows (11 a page, 9 pages) names
// a female of a milked species in the main window's category with her quantity,
// comment, cream, how and milkers. OK writes every filled row as a milking with its
// milker links.
#pragma once

#include "animals/ClipboardAnimals.h"
#include "clipboards/ClipboardPagedUi.h"
#include "clipboards/ClipboardSpecies.h"

#include "db/options/FarmOptions.h"
#include "db/records/MilkingAndEggRecords.h"
#include "ui/dates/EntryDateTime.h"
#include "ui/editors/MilkingHowGroup.h"
#include "ui/quantities/QuantityEdit.h"

#include "TWACODBC.h"

#include <QDialog>

#include <optional>
#include <vector>

class DialogLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// One row of the clipboard; empty while its animal is 0. HOW -1 takes the common How;
// no milkers of its own: the default milkers.
struct MilkingClipboardRow {
  MilkingClipboardRow() { record.HOW = -1; }
  MilkingRecord record{};
  std::optional<std::vector<RecordId>> milkers;
};

class MilkingClipboardDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1387;
  static constexpr int kRowsPerPage = 11;
  static constexpr int kPages = 9;
  enum ControlId : int {
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1057,
    kHowGroup = kHowGroupBox,
    kByHand = kHowHandButton,
    kByMachine = kHowMachineButton,
    kHowUnspecified = kHowUnspecifiedButton,
    kDefaultMilkers = 1527,
    kQuantityGroup = 1515,
    kAnimalHeading = 1472,
    kQuantityHeading = 1528,
    kCommentHeading = 1291,
    kCreamHeading = 1468,
    kHowHeading = 1473,
    kRowsFrame = 1526,
    kFirstPage = 1628,  // page 1's radio
    kOk = 1,
    kCancel = 2,
  };
  // The controls of one visible row, left to right.
  struct RowControls {
    int animal, quantityWhole, separator, quantityFraction, comment, creamWhole, creamPoint, creamFraction, how,
        milkers;
  };
  static const RowControls kRowControls[kRowsPerPage];
  // The widgets of one visible row, under the ids of its RowControls.
  struct RowWidgets {
    QComboBox* animal = nullptr;
    QLineEdit* quantityWhole = nullptr;
    QLabel* separator = nullptr;
    QLineEdit* quantityFraction = nullptr;
    QLineEdit* comment = nullptr;
    QLineEdit* creamWhole = nullptr;
    QLineEdit* creamFraction = nullptr;
    QComboBox* how = nullptr;
    QToolButton* milkers = nullptr;
  };
  static constexpr int UnitButton(int unit) { return 1532 + unit; }

  // `category` is the main window's selected category (0 for a row without one);
  // `categorySelected` false when no category row is selected.
  MilkingClipboardDlg(DbHandle database, bool categorySelected, RecordId category, QWidget* parent = nullptr);

  // Loads the settings, species and animals; false (after saying why) when the
  // clipboard cannot open.
  bool start();

  DialogLayout* dialogLayout() const { return layout_; }
  const std::vector<MilkingClipboardRow>& rows() const { return rows_; }
  const std::vector<ClipboardAnimal>& eligible() const { return eligible_; }
  int currentPage() const { return page_; }
  int displayUnit() const { return unit_; }

  void accept() override;  // OK: check, write every filled row, end with 1 when all went

 private:
  void build();
  void buildRow(class QGridLayout* grid, int visibleRow);
  MilkingClipboardRow& rowAt(int visibleRow) { return rows_[size_t(page_ * kRowsPerPage + visibleRow)]; }
  std::vector<RecordId> takenAnimals() const;
  void fillAnimalCombo(int visibleRow);
  void onAnimalChosen(int visibleRow);
  void enableRows(int visibleRow, bool disable);
  void enablePages(bool disable);
  void enableDefaults(bool disable);
  void readPage();
  void showPage();
  void onPage(int page);
  void onUnit(int unit);
  void onRowMilkers(int visibleRow);
  void onDefaultMilkers();
  void showRowMilkersTip(int visibleRow);
  void showDefaultMilkersTip();
  bool writeRow(MilkingClipboardRow& row, const char16_t* date, int32_t time, int32_t location, int16_t how);
  void enableAll(bool enable);

  DbHandle database_;
  bool categorySelected_;
  RecordId category_;
  DialogLayout* layout_;
  EntryDateFields dateTime_ = {};
  ClipboardPageBar pageBar_;
  MilkingHowGroup how_ = {};
  MilkingSettings settings_;
  std::vector<RecordId> defaultMilkers_;
  SpeciesArray species_;
  std::vector<ClipboardAnimal> eligible_;
  std::vector<MilkingClipboardRow> rows_;
  int page_ = 0;
  int unit_ = 0;
  QComboBox* location_ = nullptr;
  QRadioButton* unitButtons_[5] = {};
  QLabel* quantityHeading_ = nullptr;
  QToolButton* newLocation_ = nullptr;
  QToolButton* defaultMilkersButton_ = nullptr;
  RowWidgets rowWidgets_[kRowsPerPage];
  // What each visible row was shown of its record, kept while its edits are untouched,
  // so that turning the pages back and forth changes no amount.
  KeptQuantity keptQuantities_[kRowsPerPage];
  KeptValue<int16_t> keptCreams_[kRowsPerPage];
};

// The menu command: runs the clipboard for the main window's category. 1 when every
// filled row was written (the caller refills its lists), else 2.
int ShowMilkingClipboard(QWidget* owner, DbHandle database, bool categorySelected, RecordId category);
