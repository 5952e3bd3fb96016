// "Program Updates" (dialog 1347): downloads the update information, lists the lines
// of the versions after ours and opens the update's web page; "Update details" (dialog
// 1352) shows one line. No installer is downloaded or run: the page says how to update.
#pragma once

#include "internet/InternetJob.h"
#include "internet/UpdateInfo.h"

#include <QDialog>

class DialogLayout;
class QLabel;
class QPushButton;
class RecordListView;

// The job that fetches the update information into memory: the file of the texts'
// language first, the generic one when that one is missing or unusable, each refused
// above kUpdateFileLimit. A file the check refuses is reported in a box of its own. The
// file taken is read into `info` here, on the job's worker; nothing is written to disk.
NetResult DownloadUpdateInfoJob(InternetJobParams& params, int& status, const QString& server,
                                const QString& languageCode, UpdateInfo* info);

class ProgramUpdatesDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1347;
  enum ControlId : int {
    kList = 1147,
    kCurrentVersion = 1246,
    kDatabaseChangesLabel = 1244,
    kDatabaseChanges = 1245,
    kUpdateCostLabel = 1247,
    kUpdateCost = 1248,
    kClose = 2,
    kDownload = 3,
    kHelp = 6,
  };

  explicit ProgramUpdatesDlg(QWidget* parent = nullptr);

  // Downloads the update information and, when that succeeded, notes today as the last
  // check. True when it
  // lists newer versions; otherwise the user was told (an error, or "No new updates are
  // available") and the dialog is not to be shown.
  bool load();

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* list() const { return list_; }

 private:
  void fill();
  void download();
  void openDetails();

  DialogLayout* layout_;
  RecordListView* list_;
  QLabel* currentVersion_ = nullptr;
  QLabel* databaseChanges_ = nullptr;
  QLabel* updateCost_ = nullptr;
  QPushButton* download_ = nullptr;
  QPushButton* close_ = nullptr;
  UpdateInfo info_;
};

// The menu command and the check at start: answers 1 when the program is to end for an
// update (never here: nothing is installed from the program), else 0.
int RunProgramUpdatesDialog(QWidget* window);

class UpdateDetailsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1352;
  enum ControlId : int {
    kVersion = 1246,
    kBasic = 1249,
    kAdvanced = 1251,
    kDesktop = 1253,
    kDevice = 1255,
    kDescription = 1267,
    kClose = 2,
  };

  UpdateDetailsDlg(const UpdateRow& row, QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

 private:
  DialogLayout* layout_;
};
