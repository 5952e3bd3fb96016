// The start-up set-up of the application folder with its questions.
#pragma once

#include <QDialog>

class DialogLayout;
class QRadioButton;

// "Share your Acrefields with all users?": ends with 1 "Current user only",
// 2 "All Users", 0 Cancel.
class ShareDataDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 140;
  enum ControlId : int { kQuestion = 1187, kAllUsers = 1217, kCurrentUser = 1218, kOk = 1, kCancel = 2, kHelp = 6 };

  explicit ShareDataDlg(QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

 private:
  void accept() override;
  void reject() override;

  DialogLayout* layout_;
  QRadioButton* currentUser_;
};

// Asks, naming the folder that cannot be written, whether to choose another; answers
// the chosen folder, or empty when the user does not.
QString ChooseAnotherApplicationFolder(const QString& unwritable);

// Makes sure the application folder and its sub-folders exist, asking where to keep the
// data when that must be chosen or when the folder cannot be written. Answers 1, or 0 when the program must end (the
// settings cannot be opened, or the user cancelled). A folder of farms this user may
// only read is kept (logged): the start goes on, its farms open for viewing.
int SetupApplicationFolder();
