// "Ask a question or suggest a program enhancement" (dialog 1383): an address, a name
// and the question, sent to the maker's question script.
#pragma once

#include <QDialog>

class DialogLayout;
class QLineEdit;
class QPlainTextEdit;

class AskQuestionDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1383;
  enum ControlId : int {
    kContactGroup = 1482,
    kEmailLabel = 1350,
    kEmail = 1351,
    kNameLabel = 1265,
    kName = 1266,
    kQuestionLabel = 1371,
    kQuestion = 1267,
    kSubmit = 1,
    kCancel = 2,
  };
  static constexpr int kEmailLimit = 50;
  static constexpr int kNameLimit = 50;
  static constexpr int kQuestionLimit = 3500;

  explicit AskQuestionDlg(QWidget* parent = nullptr);
  DialogLayout* dialogLayout() const { return layout_; }

 private:
  void submit();

  DialogLayout* layout_;
  QLineEdit* email_;
  QLineEdit* name_;
  QPlainTextEdit* question_;
};

// Help "Ask a question": answers 1 after a successful submission, 0 otherwise.
int RunAskQuestion(QWidget* window);
