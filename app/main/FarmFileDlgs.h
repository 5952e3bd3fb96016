// The small dialogs of the farm files: the name of a new farm (dialog 1348), the new
// name of a farm (dialog 1394), and the progress dialogs of renaming backups and of
// moving the export or backup folder.
#pragma once

#include "db/farm/FarmFiles.h"

#include <QDialog>

class DialogLayout;
class QCheckBox;
class QLineEdit;

// Checks a typed farm name (already trimmed) as the New and Rename dialogs do and shows
// what is wrong in an error box owned by `dialog`: 10594 empty, 10597 a character that
// a name cannot hold, 10511 a farm of that name exists (only with `checkExisting`).
// Answers true when the name may be used.
bool AcceptFarmName(QWidget* dialog, const QString& name, bool checkExisting);

class NewAcrefieldDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1348;
  enum ControlId : int { kNameEdit = 1374, kExplanation = 1246, kHelpButton = 6, kOkButton = 1, kCancelButton = 2 };

  explicit NewAcrefieldDlg(QWidget* parent = nullptr);

  DialogLayout* layout() const { return layout_; }
  // The accepted name (trimmed).
  QString name() const { return name_; }

  void accept() override;
  void reject() override;

 private:
  DialogLayout* layout_;
  QLineEdit* nameEdit_;
  QString name_;
};

// Runs dialog 1348; the accepted name, or empty when the user cancelled.
QString RunNewAcrefieldDialog(QWidget* parent);

class RenameAcrefieldDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1394;
  enum ControlId : int {
    kCurrentName = 1644,
    kNewName = 1645,
    kRenameBackups = 1646,
    kHelpButton = 6,
    kOkButton = 1,
    kCancelButton = 2,
  };

  // `params` holds the current name; OK writes the new name and the backups flag.
  explicit RenameAcrefieldDlg(RenameAcrefieldParams& params, QWidget* parent = nullptr);

  DialogLayout* layout() const { return layout_; }

  void accept() override;
  void reject() override;

 private:
  RenameAcrefieldParams& params_;
  DialogLayout* layout_;
  QLineEdit* newName_;
  QCheckBox* renameBackups_;
};

// Runs dialog 1394 on `params`; IDOK or IDCANCEL.
int RunRenameAcrefieldDialog(QWidget* parent, RenameAcrefieldParams& params);

// Renames the backups of the record's farm in progress dialog 1329 ("Rename Backup
// Files"); 1 when all went well, else 2 with the record's error text set.
int RunRenameBackups(QWidget* window, RenameAcrefieldParams& params);
