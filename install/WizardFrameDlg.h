// The wizard's frame: one page at a time in its middle, Back, Next, Cancel (Finish on
// the last page) and Help below. It moves only by Next and Back, to the next page the
// control file switches on, and only when the page agrees.
#pragma once

#include "install/WizardContext.h"

#include <QDialog>

class DialogLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class WizardPage;

class WizardFrameDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 103;
  static constexpr int kBackId = 1005;
  static constexpr int kNextId = 2;
  static constexpr int kCancelId = 3;
  static constexpr int kPlaceholderId = 1006;
  static constexpr int kHelpId = 6;
  // The result the wizard ends with.
  static constexpr int kResultClosed = 3;

  explicit WizardFrameDlg(WizardContext& context, QWidget* parent = nullptr);
  ~WizardFrameDlg() override;

  WizardPage* currentPage() const { return page_; }

  void updateButtons();
  void enableButtons(bool back, bool next, bool cancel);
  void setNextText(const QString& text);
  void focusNext();
  void setBackNextVisible(bool visible);

  void goBack();
  void goNext();
  void closeWizard();
  void showHelp();

 protected:
  void reject() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showCurrentPage();

  WizardContext& context_;
  DialogLayout* layout_;
  QVBoxLayout* pageArea_;
  QPushButton* back_;
  QPushButton* next_;
  QPushButton* cancel_;
  QToolButton* help_;
  WizardPage* page_ = nullptr;
};

// Runs the wizard modally on a prepared context; answers the frame's result.
int RunWizardFrame(WizardContext& context);
