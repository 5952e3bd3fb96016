// Where to install: a new installation chooses its folder and desktop entries; an
// installation already there (its install manifest says where) is updated in place,
// with a warning when its database format differs. Next checks the folder first.
#pragma once

#include "install/WizardPage.h"

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class LocationPage : public WizardPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageLocation;
  static constexpr int kTitleId = 1010;
  static constexpr int kStateId = 1011;
  static constexpr int kDbNoticeId = 1012;
  static constexpr int kFolderId = 1014;
  static constexpr int kBrowseId = 1015;
  static constexpr int kDesktopId = 1018;
  static constexpr int kMenuId = 1019;

  LocationPage(WizardContext& context, QWidget* parent);

  void initPage() override;
  bool mayGoBack() override;
  bool mayGoOn() override;
  bool mayClose() override { return true; }

 protected:
  void wizardMessage(int number, intptr_t wParam, intptr_t lParam) override;

 private:
  void decide();
  void showState(const QString& text);
  void refuseInstall(const QString& text);
  void chooseShortcuts(bool existing);
  void browse();

  QLineEdit* folder_;
  QPushButton* browse_;
  QCheckBox* desktop_;
  QCheckBox* menu_;
  QPlainTextEdit* state_;
  QPlainTextEdit* dbNotice_;
};
