// The last page of every run: the wizard is done; the only way out is Finish. After an
// installation that went through it can start the installed program as it closes.
#pragma once

#include "install/WizardPage.h"

class FinishPage : public WizardPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageFinish;
  static constexpr int kTitleId = 1010;
  static constexpr int kStartupId = 1011;
  static constexpr int kLaunchId = 1027;
  static constexpr int kPictureId = 1020;

  FinishPage(WizardContext& context, QWidget* parent);

  void initPage() override;
  bool mayGoBack() override { return false; }
  bool mayGoOn() override { return false; }
  bool mayClose() override;
};
