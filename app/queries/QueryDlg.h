// The query dialog: the records of one kind (events, milkings, egg records by bird or
// by flock, financial records) that pass every criterion at once. Each criterion is a
// panel on a tab; Get Results has every panel write its part of the criteria, then the
// type's filler lists the records that pass. The found records can be opened, deleted,
// exported and e-mailed.
#pragma once

#include "queries/QueryParams.h"

#include "ui/editors/TabPages.h"

#include <QDialog>

#include <array>

class DialogLayout;
class QCheckBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class RecordListView;

class QueryDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1388;
  enum ControlId : int {
    kTabs = 1307,
    kDoNotFilter = 1642,
    kGetResults = 3,
    kResults = 1147,
    kHelp = 6,
    kEdit = 1265,
    kDelete = 1054,
    kExport = 1058,
    kEmail = 1351,
    kCancel = 2,
  };
  static constexpr int kMaxPages = 6;

  // `params` stays the caller's; the dialog loads its species list when it opens.
  explicit QueryDlg(QueryParams& params, QWidget* parent = nullptr);
  ~QueryDlg() override;

  QueryParams& params() const { return params_; }
  DialogLayout* dialogLayout() const { return layout_; }
  QTabWidget* tabs() const { return tabs_; }
  RecordListView* results() const { return results_; }
  // The panel of page n (1, 2, ...), or null.
  QWidget* page(int n) const;
  QWidget* currentPage() const { return current_; }
  // True when the dialog has asked to close itself right after opening (no species
  // with the option the query needs).
  bool closingAtOnce() const { return closingAtOnce_; }

  // Gathers the criteria from every panel and lists the records that pass. Answers 1
  // when the query ran.
  int getResults();
  void editSelected(bool fromButton);
  void deleteSelected();
  void exportResults(bool email);
  // The help topic of the page in front; empty while a page without one is shown.
  QString helpTopic() const;

  void reject() override;

 protected:
  bool event(QEvent* event) override;

 private:
  bool loadSpecies();
  void createPages();
  void onTabChanged(int index);
  // Puts page `index` (a tab index) in front, as a failing or refusing page is brought forward.
  void bringForward(int index);
  void updateRowButtons();
  void closePages(int result);

  QueryParams& params_;
  DialogLayout* layout_;
  QTabWidget* tabs_;
  QCheckBox* doNotFilter_;
  RecordListView* results_;
  QToolButton* edit_;
  QToolButton* delete_;
  QToolButton* export_;
  QToolButton* email_;
  std::array<TabPageEntry, kMaxPages + 1> table_{};
  QWidget* current_ = nullptr;
  int currentIndex_ = 0;
  bool closingAtOnce_ = false;
  bool closed_ = false;
};

// Opens the dialog modally over the caller's block; answers the dialog's result.
int RunQueryDialog(QWidget* owner, QueryParams& params);
