// Milking records: the milking editor (the shared frame with the Milking page), the
// ways into it (Add Milking for the selected animal, Edit of a listed record) and the
// delete of a listed record. A new record takes its defaults from the farm's milking
// settings, which must be set before first use.
#pragma once

#include "production/ProductionEditDlg.h"
#include "production/ProductionPage.h"

#include "db/options/FarmOptions.h"
#include "db/records/MilkingAndEggRecords.h"
#include "core/quantities/KeptValue.h"
#include "ui/editors/MilkingHowGroup.h"
#include "ui/quantities/QuantityEdit.h"

#include "TWACODBC.h"

struct MilkerContactActions;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class RecordListView;

struct MilkingEditParams {
  RecordId animal = 0;  // the animal a new milking belongs to, and the one listed
  int32_t currentUnit = 0;  // the quantity unit the page shows
  MilkingRecord record{};   // key 0: a new milking; after OK the record as written
  MilkingSettings settings;
};

struct MilkingPageBlock : PageBlock {
  MilkingRecord record{};
};

class MilkingGeneralPage : public ProductionPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1386;
  enum ControlId : int {
    kHowGroup = kHowGroupBox,
    kByHand = kHowHandButton,
    kByMachine = kHowMachineButton,
    kHowUnspecified = kHowUnspecifiedButton,
    kCreamLabel = 1468,
    kCreamWhole = 1469,
    kCreamPoint = 1470,
    kCreamHundredths = 1471,
    kCreamPercent = 1472,
    kQuantityGroup = 1515,
    kQuantityLabel = 1528,
    kQuantityWhole = 1529,
    kQuantitySeparator = 1530,
    kQuantityFraction = 1531,
    kMilkers = 1364,
    kNewMilker = 1365,
    kEditMilker = 1366,
    kRemoveMilker = 1367,
    kPickMilker = 1368,
  };
  // The Quantity radio of a unit code: 1532 Pounds and Ounces to 1536 Liters.
  static constexpr int UnitButton(int unit) { return 1532 + unit; }

  MilkingGeneralPage(MilkingEditParams& params, DbHandle database, QWidget* parent = nullptr);

  RecordListView* milkers() const { return milkers_; }

 protected:
  void checkAndCopy(PageBlock& block) override;
  void rowsWritten(PageBlock& block) override;
  void closePage() override;

 private:
  void build();
  void showRecord();
  void switchUnit(int unit);
  void updateMilkerButtons();
  void onNewMilker();
  void onEditMilker();
  void onRemoveMilker();
  void onPickMilker();

  MilkingEditParams& params_;
  RecordListView* milkers_ = nullptr;
  // The controls read and changed after build(), kept as it builds them.
  MilkingHowGroup how_ = {};
  QLineEdit* creamWhole_ = nullptr;
  QLineEdit* creamHundredths_ = nullptr;
  KeptValue<int16_t> keptCream_;
  QRadioButton* unitButtons_[5] = {};  // by milk unit
  KeptQuantity keptQuantity_;
  QLabel* quantityLabel_ = nullptr;
  QLineEdit* quantityWhole_ = nullptr;
  QLabel* quantitySeparator_ = nullptr;
  QLineEdit* quantityFraction_ = nullptr;
  QToolButton* editMilker_ = nullptr;
  QToolButton* removeMilker_ = nullptr;
};

class EditMilkingDlg : public ProductionEditDlg {
  Q_OBJECT

 public:
  EditMilkingDlg(MilkingEditParams& params, DbHandle database, QWidget* parent = nullptr);

 protected:
  std::shared_ptr<PageBlock> newBlock() const override { return std::make_shared<MilkingPageBlock>(); }
  int save(PageBlock& block) override;

 private:
  MilkingEditParams& params_;
};

// The contact dialogs that the milkers lists open (the milking options dialog's too).
MilkerContactActions MilkerContactDialogs();

// Loads the farm's milking settings; while the unit was never set the milking options
// dialog asks for it first. False when the user cancelled that.
// The two cream edits of a milking: ShowCream shows a stored percentage ("5" and "05",
// the whole edit widened for more digits than it takes) and keeps it; ReadCream gives
// it back exactly while both edits are untouched, else reads what they hold.
void ShowCream(KeptValue<int16_t>& kept, int16_t cream, QLineEdit* whole, QLineEdit* hundredths);
int16_t ReadCream(const KeptValue<int16_t>& kept, const QLineEdit* whole, const QLineEdit* hundredths);

bool LoadMilkingSettingsForUse(QWidget* window, DbHandle database, MilkingSettings& settings);

// Add Milking for `animal` (0: nothing happens). A saved milking joins the first
// milking row of the first details list whose period (the milking grouping) holds its
// date, or starts a new row there, selected. 1 when a milking was added.
int ShowAddMilkingDialog(QWidget* window, DbHandle database, RecordListView* details1, RecordId animal);
// The editor on a listed milking (`record` is the row's copy; it receives the record as
// written). With a list, row `item` is redrawn. 1 after OK.
int ShowEditMilkingDialog(QWidget* window, DbHandle database, RecordListView* list, int item, RecordId animal,
                          MilkingRecord* record);
// Deletes the milking of the list's selected row (a details node or a MilkingRecord row)
// and its milker links after the user's confirmation; the row goes only once the delete
// succeeded. 1 when deleted.
int MilkingListDelete(QWidget* window, DbHandle database, RecordListView* list);

// Adds a written milking to the milking group rows of `details1` (see Add above).
void AddMilkingToGroups(RecordListView* details1, int grouping, RecordId animal, const MilkingRecord& record);
