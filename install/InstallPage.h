// The install page: Install starts the worker, whose lines fill the log box and whose
// progress moves the bar; when it has ended the user can only go on. The uninstall
// page is the same page with Remove and the uninstall worker.
#pragma once

#include "install/WizardPage.h"

#include <thread>

class QLineEdit;
class QPlainTextEdit;
class QProgressBar;

class InstallPage : public WizardPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageInstall;
  static constexpr int kTitleId = 1010;
  static constexpr int kLogId = 1024;
  static constexpr int kProgressId = 1025;
  static constexpr int kPercentId = 1026;

  InstallPage(WizardContext& context, QWidget* parent, bool uninstall = false);
  ~InstallPage() override;

  void initPage() override;
  bool mayGoBack() override { return true; }
  bool mayGoOn() override;
  bool mayClose() override { return true; }

 protected:
  void wizardMessage(int number, intptr_t wParam, intptr_t lParam) override;

 private:
  void appendLog(const QString& line);
  void showProgress(int percent);
  void initUninstall();

  bool uninstall_;
  QPlainTextEdit* log_;
  QProgressBar* progress_;
  QLineEdit* percent_;
  std::thread worker_;
};

class UninstallPage : public InstallPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageUninstall;

  UninstallPage(WizardContext& context, QWidget* parent) : InstallPage(context, parent, true) {}
};

// A file of the install (or uninstall) is busy: asks Retry or Cancel, from any thread
// (the box is shown on the user-interface thread). True for Retry.
bool AskRetryBusyFile(const WizardContext& context, bool uninstall);
