// Egg records: the egg editor (the shared frame with the Eggs page), the ways into it
// (Add Eggs for the selected bird, Edit of a listed record) and the delete of a listed
// record. The farm's egg settings, which must be set before first use, give a new
// record its defaults and the size names its Size list offers.
#pragma once

#include "production/ProductionEditDlg.h"
#include "production/ProductionPage.h"

#include "db/production/EggSizeNames.h"
#include "db/options/FarmOptions.h"
#include "core/quantities/KeptValue.h"
#include "db/records/MilkingAndEggRecords.h"
#include "TWACODBC.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class RecordListView;

struct EggEditParams {
  RecordId bird = 0;        // the bird a new record belongs to, and the one listed (0: none)
  int32_t currentUnit = 0;  // the weight unit the page shows (0 ounces, 1 grams)
  EggRecord record{};       // key 0: a new record; after OK the record as written
  EggSettings settings;
  EggSizeNameTable sizeNames;  // this editor's size names
};

struct EggPageBlock : PageBlock {
  EggRecord record{};
};

class EggGeneralPage : public ProductionPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1410;
  enum ControlId : int {
    kWeightGroup = 1811,
    kOunces = 1812,
    kGrams = 1813,
    kQuantityLabel = 1747,
    kQuantity = 1332,
    kSizeLabel = 1529,
    kSize = 1281,
    kWeightLabel = 1458,
    kWeightWhole = 1867,
    kWeightPoint = 1869,
    kWeightHundredths = 1868,
    kColorLabel = 1471,
    kColor = 1484,
  };

  EggGeneralPage(EggEditParams& params, DbHandle database, QWidget* parent = nullptr);

 protected:
  void checkAndCopy(PageBlock& block) override;
  void closePage() override;

 private:
  void build();
  void showRecord();
  void switchUnit(int unit);

  EggEditParams& params_;
  // The controls read and changed after build(), kept as it builds them.
  QLineEdit* quantity_ = nullptr;
  KeptValue<int16_t> keptQuantity_;  // a stored count, written back while untouched
  QComboBox* size_ = nullptr;
  QRadioButton* ounces_ = nullptr;
  QRadioButton* grams_ = nullptr;
  QLineEdit* weightWhole_ = nullptr;
  QLabel* weightPoint_ = nullptr;
  QLineEdit* weightHundredths_ = nullptr;
  QLineEdit* color_ = nullptr;
};

class EditEggDlg : public ProductionEditDlg {
  Q_OBJECT

 public:
  EditEggDlg(EggEditParams& params, DbHandle database, QWidget* parent = nullptr);

 protected:
  std::shared_ptr<PageBlock> newBlock() const override { return std::make_shared<EggPageBlock>(); }
  int save(PageBlock& block) override;

 private:
  EggEditParams& params_;
};

// Fills a Size list from `table`: an empty row first (no size), then every named entry;
// an entry without a name is listed only when it is `selectCode`, under its class name
// in any case, so a stored size the region lacks still shows. Selects `selectCode`'s
// row, else row 0.
void FillEggSizeCombo(QComboBox* combo, EggSizeNameTable& table, int16_t selectCode, const EggSettings& settings,
                      int metric);

// Loads the farm's egg settings and the size names of `table` for the farm's weight
// unit; while the region was never chosen the egg options dialog asks for it first.
// False when the user cancelled that.
bool LoadEggSettingsForUse(QWidget* window, DbHandle database, EggSettings& settings, EggSizeNameTable& table);

// Add Eggs for `bird` (0: nothing happens). A saved record joins the first egg row of
// the first details list whose period (the egg grouping) holds its date, or starts a
// new row there, selected. 1 when a record was added.
int ShowAddEggDialog(QWidget* window, DbHandle database, RecordListView* details1, RecordId bird);
// The editor on a listed egg record (`record` is the row's copy; it receives the record
// as written); `bird` is 0 for flock eggs. With a list, row `item` is redrawn. 1 after OK.
int ShowEditEggDialog(QWidget* window, DbHandle database, RecordListView* list, int item, RecordId bird,
                      EggRecord* record);
// Deletes the egg record of the list's selected row after the user's confirmation; the
// row goes only once the delete succeeded. 1 when deleted.
int EggListDelete(QWidget* window, DbHandle database, RecordListView* list);

// Adds a written egg record to the egg group rows of `details1` (see Add above).
void AddEggToGroups(RecordListView* details1, int grouping, RecordId bird, const EggRecord& record);
