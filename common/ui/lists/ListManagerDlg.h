// The generic list dialog through which most record kinds are shown, searched, added,
// edited, copied, deleted, exported and picked. The caller's ListDialogParams block
// supplies the texts, the column set and the functions; the dialog ends with the
// layout's `changed` flag (1 when rows were changed), and the caller reads result1..3.
#pragma once

#include "ui/lists/ListDialogParams.h"

#include <QDialog>
#include <QString>

class DialogLayout;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

class ListManagerDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1349;
  enum ControlId : int {
    kList = 1147,
    kNewButton = 1264,
    kEditButton = 1265,
    kDeleteButton = 1054,
    kUsageButton = 1055,
    kCopyButton = 1059,
    kRefreshButton = 1056,
    kExportButton = 1058,
    kEmailButton = 1351,
    kFindPreviousButton = 1266,
    kFindNextButton = 1267,
    kHelpButton = 6,
    kCustomButton1 = 1742,
    kCustomButton2 = 1743,
    kOkButton = 1,
    kCancelButton = 2,
    kFindLabel = 1262,
    kFindEdit = 1263,
    kFilterCombo = 1368,
  };

  ListManagerDlg(ListDialogParams& params, QWidget* parent = nullptr);
  ~ListManagerDlg() override;

  DialogLayout* dialogLayout() const { return layout_; }
  RecordListView* list() const { return list_; }
  QComboBox* filter() const { return filter_; }
  ListDialogParams& params() const { return params_; }
  int foundRow() const { return foundRow_; }

  // Edit, Delete, Usage and Copy follow the selected row and allowedOps; then the
  // custom buttons. Answers 1.
  int updateListButtons();
  // Each custom button is shown and enabled when its functions exist and its enable
  // function answers non-zero. Answers 1.
  int updateCustomButtons();

  void accept() override;  // OK
  void reject() override;  // Cancel, Close, the close box, Escape

 protected:
  bool event(QEvent* event) override;

 private:
  void refill();
  void endWith(int result);
  void setButtonShown(QWidget* button, bool shown);
  void reselectAfterRemoval(int rememberedRow);

  void onNew();
  void onEdit();
  void onDelete();
  void onUsage();
  void onCopy();
  void onRefresh();
  void onExport(bool email);
  void onCustom(int buttonId);
  void onFilterChosen();
  void onDoubleClicked();
  void onItemChanged();
  void onFindTextChanged(const QString& text);
  void findStep(int mode);
  void showFindHit(int row);

  ListDialogParams& params_;
  DialogLayout* layout_;
  RecordListView* list_;
  QLabel* findLabel_;
  QLineEdit* findEdit_;
  QComboBox* filter_;
  QPushButton* ok_;
  QPushButton* cancel_;
  QPushButton* custom1_;
  QPushButton* custom2_;
  QToolButton* findPrevious_;
  QToolButton* findNext_;
  QToolButton* newButton_;
  QToolButton* editButton_;
  QToolButton* deleteButton_;
  QToolButton* usageButton_;
  QToolButton* copyButton_;
  QToolButton* refreshButton_;
  QToolButton* exportButton_;
  QToolButton* emailButton_;
  QString findText_;   // the last find text, trimmed
  int foundRow_ = -1;  // row of the last find hit
  bool ending_ = false;
};

// Runs dialog 1349 modally on `params`; answers the `changed` flag (0 or 1).
int RunListDialog(QWidget* parent, ListDialogParams& params);

// Find modes of FindListItem.
enum ListFindMode : int {
  kFindFromSelected = 0,  // the selected row onward, then from the top
  kFindSelectedOnly = 1,
  kFindPrevious = 2,  // backwards from the row before the selected one, wrapping
  kFindNext = 3,      // forwards from the row after the selected one, wrapping
};

// The first row from the selected one (row 0 when none) that `match` accepts, in the
// order of `mode`; -1 when none matches or the list is empty.
int FindListItem(const RecordListView* list, const QString& text, int mode,
                 const std::function<int(const char16_t* text, const void* record)>& match);
