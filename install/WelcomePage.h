// The first page: the greeting, and the language of the wizard's texts, which changes
// every text of the page and the frame at once. Before the page can be left the
// control file's [Redist] programs get their turn once per run; they are never run
// (an installer of another system's programs has no place here), only noted as skipped.
#pragma once

#include "install/WizardPage.h"

class QComboBox;
class QLabel;

class WelcomePage : public WizardPage {
  Q_OBJECT

 public:
  static constexpr int kDialogId = kPageWelcome;

  WelcomePage(WizardContext& context, QWidget* parent);

  void initPage() override;
  bool mayGoBack() override { return false; }
  bool mayGoOn() override { return true; }
  bool mayClose() override { return true; }

 protected:
  void wizardMessage(int number, intptr_t wParam, intptr_t lParam) override;

 private:
  void setWelcomeTexts();
  void languageChosen(int index);

  QLabel* initializing_;
  QLabel* languageLabel_;
  QComboBox* languages_;
};

// Goes through [Redist] as the wizard's start does: each line's program is skipped and
// noted; answers the programs named.
QStringList SkipRedistPrograms(const WizardContext& context);
