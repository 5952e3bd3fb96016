// "Options (Prompts)": every prompt setting in a list, set to Yes, No or Prompt.
#pragma once

#include <QDialog>

class DialogLayout;
class QPushButton;
class RecordListView;

class PromptOptionsDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1407;
  enum ControlId : int { kList = 1147, kYes = 1263, kNo = 1264, kPrompt = 1265, kOk = 1, kCancel = 2, kHelp = 6 };

  explicit PromptOptionsDlg(QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

 private:
  void fillList();
  void onSelectionChanged();
  void setSelectedValue(int value);
  void accept() override;
  void reject() override;

  DialogLayout* layout_;
  RecordListView* list_;
  QPushButton* yes_;
  QPushButton* no_;
  QPushButton* prompt_;
};
