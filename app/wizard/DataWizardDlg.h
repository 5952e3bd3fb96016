// The ready-made data wizard (dialog 1369): four tab pages, Categories, Locations,
// Lists and Species. OK applies every page in turn on a worker behind progress dialog
// 1329, on a database handle of the worker's own; the wizard then closes, whatever the
// outcome. Cancel closes it without writing anything.
#pragma once

#include "wizard/DataWizardRows.h"

#include "ui/editors/TabPages.h"

#include "TWACODBC.h"

#include <QDialog>

#include <array>

class DialogLayout;
class QTabWidget;
class WizardPage;

class PredefinedDataWizardDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1369;
  enum ControlId : int { kTabs = 1307, kHelp = 6, kSelectAll = 3, kOk = 1, kCancel = 2 };

  // Works on the open farm: `database` is its handle (the pages read their rows through
  // it), `databasePath` its file, which the worker opens for itself, only as the file
  // `database` has open.
  PredefinedDataWizardDlg(DbHandle database, const QString& databasePath, QWidget* parent = nullptr);

  // The page of a page number (1 Categories ... 4 Species), or null.
  WizardPage* page(int pageNumber) const;
  WizardPage* currentPage() const;
  DialogLayout* dialogLayout() const { return layout_; }

  void accept() override;  // OK: apply the pages, then close with 1
  void reject() override;  // Cancel and Escape: close with 2

  // The pages in apply order with the worker's view of them; used by OK.
  std::vector<WizardApplyPage> collectApplyPages();

 private:
  void onTabChanged(int index);
  void showApplyError(int pageNumber);
  void closePages();

  DialogLayout* layout_;
  QTabWidget* tabs_;
  DbHandle database_;
  QString databasePath_;
  TabPageEntry table_[5];
  int currentIndex_ = 0;
  WizardApplyParams* running_ = nullptr;  // the run in progress, while OK applies
  bool closing_ = false;
  std::array<QWidget*, 4> endingButtons_ = {};  // Help, Select All, OK, Cancel
};

// Runs the wizard modally on the open farm; answers its result (1 after OK, 2 after Cancel).
int RunPredefinedDataWizard(QWidget* window, DbHandle database, const QString& databasePath);
