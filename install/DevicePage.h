// The handheld device page. This system has no connection to handheld devices, so the
// page only says so and lets the user go on; no device files are handed over.
#pragma once

#include "install/WizardPage.h"

class DevicePage : public WizardPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageDevice;
  static constexpr int kTitleId = 1010;
  static constexpr int kOutcomeId = 1011;

  DevicePage(WizardContext& context, QWidget* parent);

  void initPage() override;
  bool mayGoBack() override;
  bool mayGoOn() override { return true; }
  bool mayClose() override { return true; }
};
