// The per-farm options: "Options (Eggs)" (dialog 1406) and "Options (Milking)" (dialog
// 1414). Both edit the caller's settings record and keep it up to date with what they
// write, so the caller goes on with the new settings.
#pragma once

#include "core/quantities/EggSizes.h"
#include "core/texts/TextTable.h"
#include "db/options/FarmOptions.h"

#include "ui/editors/MilkingHowGroup.h"

#include <QDialog>

#include <optional>
#include <vector>

class DialogLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QToolButton;
class RecordListView;

// The "Defaults" group both dialogs share: Today's Date, Time, Location.
class FarmOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  enum ControlId : int {
    kDefaultsGroup = 1858,
    kToday = 1313,
    kAnd = 1270,
    kNow = 1320,
    kLocationLabel = 1268,
    kLocation = 1280,
    kNewLocation = 1057,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };
  DialogLayout* dialogLayout() const { return layout_; }

 protected:
  FarmOptionsDlg(DbHandle database, TextId subject, QWidget* parent);
  QWidget* defaultsGroup(int32_t today, int32_t now, int32_t location);
  QWidget* buttonRow(const QString& helpTopic);
  // Shown when the caller opened the dialog because the farm's settings are not set.
  void warnNotSet();

  DbHandle database_;
  DialogLayout* layout_;
  // The Defaults group's controls, fetched once defaultsGroup() built them.
  QCheckBox* today_ = nullptr;
  QCheckBox* now_ = nullptr;
  QComboBox* location_ = nullptr;
};

class EggOptionsDlg : public FarmOptionsDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1406;
  enum EggControlId : int {
    kSizeGroup = 1850,
    kRegionLabel = 1276,
    kRegion = 1277,
    kIncludeWeight = 1859,
    kWeightGroup = 1811,
    kOunces = 1812,
    kGrams = 1813,
  };
  // Class c (1 to 8): the generic text 1765 - c and the scheme's name 1805 - c.
  static constexpr int GenericField(int sizeClass) { return 1765 - sizeClass; }
  static constexpr int NameField(int sizeClass) { return 1805 - sizeClass; }

  EggOptionsDlg(DbHandle database, EggSettings& settings, QWidget* parent = nullptr);

  // The size columns for the chosen scheme; answers the scheme.
  int refreshSizeColumns();
  void accept() override;
  void reject() override;

 private:
  int chosenRegion() const;

  EggSettings& settings_;
  // The controls read and changed after they are built, fetched once from the layout.
  QComboBox* region_ = nullptr;
  QCheckBox* includeWeight_ = nullptr;
  QRadioButton* grams_ = nullptr;
  QLineEdit* genericFields_[kEggSizeClasses] = {};  // size class c at c - 1
  QLineEdit* nameFields_[kEggSizeClasses] = {};
};

// The contact dialogs that the milkers list opens. The contacts are another subsystem's:
// the caller hands its functions in; a button whose function is null stays hidden.
struct MilkerContactActions {
  // The contact editor on a new contact of a type; its key, 0 when cancelled.
  int32_t (*add)(QWidget* parent, DbHandle database, int contactType) = nullptr;
  // The contact editor on a contact; nonzero when it was saved.
  int (*edit)(QWidget* parent, DbHandle database, int32_t contact) = nullptr;
  // The contacts of a role to tick, `current` ticked; the keys ticked, or no value when
  // the user cancelled.
  std::optional<std::vector<int32_t>> (*pick)(QWidget* parent, DbHandle database, const std::vector<int32_t>& current,
                                              int role, TextId title) = nullptr;
};

class MilkingOptionsDlg : public FarmOptionsDlg {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1414;
  enum MilkingControlId : int {
    kHowGroup = kHowGroupBox,
    kByHand = kHowHandButton,
    kByMachine = kHowMachineButton,
    kHowUnspecified = kHowUnspecifiedButton,
    kQuantityGroup = 1515,
    kMilkers = 1364,
    kAddMilker = 1365,
    kEditMilker = 1366,
    kRemoveMilker = 1367,
    kPickMilkers = 1368,
  };

  // The Quantity button of a MilkUnit: 1532 Pounds and Ounces to 1536 Liters.
  static constexpr int UnitButton(int unit) { return 1532 + unit; }

  MilkingOptionsDlg(DbHandle database, MilkingSettings& settings, const MilkerContactActions& contacts = {},
                    QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  void fillMilkers(const std::vector<int32_t>& keys, int32_t selectKey = 0);
  std::vector<int32_t> milkerKeys() const;
  void onMilkerSelection();

  MilkingSettings& settings_;
  MilkerContactActions contacts_;
  RecordListView* milkers_;
  // The controls read and changed after they are built, fetched once from the layout.
  MilkingHowGroup how_ = {};
  QRadioButton* unitButtons_[kMilkLiters + 1] = {};  // by MilkUnit
  QToolButton* addMilker_ = nullptr;
  QToolButton* editMilker_ = nullptr;
  QToolButton* removeMilker_ = nullptr;
  QToolButton* pickMilkers_ = nullptr;
};

// Run the dialogs modally; 1 when OK wrote the settings, 2 for Cancel.
int RunEggOptions(QWidget* parent, DbHandle database, EggSettings& settings);
int RunMilkingOptions(QWidget* parent, DbHandle database, MilkingSettings& settings,
                      const MilkerContactActions& contacts = {});
