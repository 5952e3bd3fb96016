// The database driver page: a worker lists the ODBC drivers the driver manager knows
// and the page tells whether the two the farm databases can use are there. The wizard
// goes on either way; on a failure a Web button opens the address the translation
// file gives.
#pragma once

#include "install/DriverCheck.h"
#include "install/WizardPage.h"

#include <thread>

class QPlainTextEdit;
class QPushButton;

class DriverPage : public WizardPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageDriver;
  static constexpr int kTitleId = 1010;
  static constexpr int kOutcomeId = 1011;
  static constexpr int kWebId = 1022;

  DriverPage(WizardContext& context, QWidget* parent);
  ~DriverPage() override;

  void initPage() override;
  bool mayGoBack() override { return true; }
  bool mayGoOn() override { return true; }
  bool mayClose() override { return true; }

 protected:
  void wizardMessage(int number, intptr_t wParam, intptr_t lParam) override;

 private:
  void openWeb();

  QPlainTextEdit* outcome_;
  QPushButton* web_;
  std::thread worker_;
  OdbcDriverReport report_;  // written by the worker before it posts its end
};

// The page's outcome text for a report.
QString DriverOutcomeText(const WizardContext& context, const OdbcDriverReport& report);
