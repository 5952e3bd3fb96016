// Characteristics: dated observations of one animal (a comment, a weight or body score,
// up to four measured dimensions, colour, eye colour, coat and fibre). The tabbed editor
// (dialog 1354 with its one page), adding one to the selected animal, and editing,
// deleting and writing the in-place edits of a characteristic row of the details pane.
#pragma once

#include "core/quantities/KeptValue.h"
#include "db/records/AnimalRecords.h"
#include "ui/editors/EditorPage.h"

#include "TWACODBC.h"

#include <QDialog>

#include <array>
#include <cstdint>

class DialogLayout;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class RecordListView;
class WeightEntry;
struct ListNode;

// What a caller hands the editor: the animal and the characteristic (key 0 for a new
// one). After OK the block holds the record as saved.
struct CharacteristicEditBlock {
  RecordId animal = 0;
  CharacteristicRecord record{};
};

struct CharacteristicPageBlock : PageBlock {
  CharacteristicRecord record{};
};

// The change bits of the characteristic's columns that differ between `a` and `b`.
int32_t CharacteristicChanges(const CharacteristicRecord& a, const CharacteristicRecord& b);

class CharacteristicPage : public EditorPage {
  Q_OBJECT

 public:
  enum ControlId : int {
    kDateLabel = 1286,
    kDate = 1288,
    kCalendar = 1055,
    kCalculator = 1060,
    kCommentLabel = 1291,
    kComment = 1292,
    kInches = 1464,
    kDimensionsGroup = 1465,
    kCentimeters = 1466,
    kColorLabel = 1471,
    kColor = 1484,
    kEyeLabel = 1478,
    kEye = 1485,
    kCoatLabel = 1480,
    kCoat = 1486,
    kFiberLabel = 1477,
    kFiber = 1487,
  };
  // Dimension row n (0 to 3): its type combo, whole-number edit, fraction combo and "+".
  static constexpr std::array<int, 4> kDimensionType = {1320, 1322, 1324, 1326};
  static constexpr std::array<int, 4> kDimensionWhole = {1467, 1468, 1469, 1470};
  static constexpr std::array<int, 4> kDimensionFraction = {1321, 1323, 1325, 1327};
  static constexpr std::array<int, 4> kDimensionNew = {1474, 1475, 1476, 1479};

  CharacteristicPage(const CharacteristicEditBlock& block, DbHandle database, QWidget* parent);

  DialogLayout* dialogLayout() const { return layout_; }
  WeightEntry* weightEntry() const { return weight_; }
  // 1 while the dimensions are shown in centimetres.
  int centimetres() const;

 protected:
  void focusFirstField() override;
  void checkAndCopy(PageBlock& block) override;

 private:
  void fillDimensionRows(const CharacteristicRecord& record, bool isNew);
  // What a dimension row shows in unit `cm`, by which an untouched row is known.
  QStringList dimensionState(int row, int cm) const;
  void onTypeChosen(int row);
  void onNewType(int row);
  void onUnitClicked(int centimetres);
  void pickDate(bool calculator);
  QComboBox* typeCombo(int row) const { return dimensionTypes_[row]; }
  QLineEdit* wholeEdit(int row) const { return dimensionWholes_[row]; }
  QComboBox* fractionCombo(int row) const { return dimensionFractions_[row]; }

  DbHandle database_;
  DialogLayout* layout_;
  WeightEntry* weight_ = nullptr;
  QLineEdit* date_ = nullptr;
  QLineEdit* comment_ = nullptr;
  QRadioButton* inches_ = nullptr;
  QRadioButton* centimetres_ = nullptr;
  QComboBox* dimensionTypes_[4] = {};
  QLineEdit* dimensionWholes_[4] = {};
  QComboBox* dimensionFractions_[4] = {};
  KeptValue<uint32_t> keptDimensions_[4];  // the stored lengths, while untouched
  QLineEdit* color_ = nullptr;
  QLineEdit* eye_ = nullptr;
  QLineEdit* coat_ = nullptr;
  QLineEdit* fiber_ = nullptr;
};

class EditCharacteristicDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1354;
  enum ControlId : int { kTabs = 1307, kAnimals = 1147, kHelp = 6, kAdd = 1264, kDelete = 1054, kOk = 1, kCancel = 2 };

  EditCharacteristicDlg(CharacteristicEditBlock& block, DbHandle database, QWidget* parent = nullptr);

  DialogLayout* dialogLayout() const { return layout_; }
  CharacteristicPage* page() const { return page_; }

  void accept() override;  // writes in one step; stays open after a failure
  void reject() override;  // 2

 private:
  CharacteristicEditBlock& block_;
  DbHandle database_;
  DialogLayout* layout_;
  QTabWidget* tabs_;
  CharacteristicPage* page_;
};

int RunEditCharacteristicDialog(QWidget* parent, DbHandle database, CharacteristicEditBlock& block);

// Add Characteristics for `animal`: after OK the new row goes into `details1` (kind 23),
// selected. 1 when the editor saved, else 0.
int AddCharacteristicForAnimal(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal);
// The editor on the characteristic of Details-1 row `row`; after OK the row shows the
// saved record. 1.
int DetailsCharacteristicEdit(QWidget* window, DbHandle database, RecordListView* details1, int row, RecordId animal);
// Asks, then deletes the selected row's characteristic; the row goes once it is gone.
// 1 when deleted, else 0.
int DetailsCharacteristicDelete(QWidget* window, DbHandle database, RecordListView* details1);
// Writes the in-place edits of `details2` to the characteristic of `node`: 1 when
// written or nothing changed, 0 after a failed write (shown).
int SaveCharacteristicCellEdits(QWidget* window, DbHandle database, RecordListView* details2, const ListNode& node);
