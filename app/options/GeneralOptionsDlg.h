// "Options (General)" (dialog 1353): reminder pre-notify periods, grouping of detail
// rows, the program-update check, location tracking and the backups and exports folders.
#pragma once

#include "core/settings/GeneralOptions.h"

#include <QDialog>

class DialogLayout;
class QCheckBox;
class QComboBox;
class QLineEdit;

class GeneralOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1353;
  enum ControlId : int {
    kCheckUpdates = 1486,
    kUpdateDaysLabel = 1487,
    kUpdateDays = 1488,
    kLocationTracking = 2011,
    kBackupsPath = 1509,
    kBackupsBrowse = 1510,
    kBackupsDefault = 1511,
    kExportsPath = 1512,
    kExportsBrowse = 1513,
    kExportsDefault = 1514,
    kGroupingMilk = 1705,
    kGroupingEggs = 1706,
    kHelp = 6,
    kOk = 1,
    kCancel = 2,
  };
  // Count edit and unit combo of each reminder kind, in ReminderKind order.
  static constexpr int kReminderCount[kReminderKinds] = {1699, 1695, 1701, 1703, 1694};
  static constexpr int kReminderUnit[kReminderKinds] = {1700, 1697, 1702, 1704, 1696};

  explicit GeneralOptionsDlg(QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // checks, moves the folders, writes; stays open on a field error
  void reject() override;

 // The backups or the exports folder: its controls, texts and file rules.
  struct FolderKind;

 private:
  void browse(const FolderKind& kind);
  bool checkFolder(const FolderKind& kind, const QString& stored);
  void moveFolder(const FolderKind& kind, QString& stored);
  void bindControls();
  QLineEdit* pathEdit(const FolderKind& kind) const;

  DialogLayout* layout_;
  GeneralOptions options_;
  // The controls read after they are built, fetched once from the layout.
  QLineEdit* reminderCounts_[kReminderKinds] = {};
  QComboBox* reminderUnits_[kReminderKinds] = {};
  QComboBox* groupingMilk_ = nullptr;
  QComboBox* groupingEggs_ = nullptr;
  QCheckBox* checkUpdates_ = nullptr;
  QLineEdit* updateDays_ = nullptr;
  QCheckBox* locationTracking_ = nullptr;
  QLineEdit* backupsPath_ = nullptr;
  QLineEdit* exportsPath_ = nullptr;
};

// Runs the dialog over the main window; 1 when the options were written.
int RunGeneralOptions(QWidget* parent);
