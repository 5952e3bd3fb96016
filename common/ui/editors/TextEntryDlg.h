// The shared dialog that edits one long text in place (notes of animals and breedings).
#pragma once

#include <QDialog>

#include <cstdint>

class QPlainTextEdit;
class DialogLayout;

struct TextEntryParams {
  char16_t title[256] = {};
  int32_t capacity = 0;      // characters of the caller's buffer, terminator included
  char16_t* text = nullptr;  // read when the dialog opens, written on OK
};

class TextEntryDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kDialogId = 1371;
  enum ControlId : int { kTextEdit = 1355, kOkButton = 1, kCancelButton = 2 };

  TextEntryDlg(TextEntryParams& params, QWidget* parent = nullptr);

  DialogLayout* layout() const { return layout_; }

  // IDOK with the entered text, trimmed of blanks, in the caller's buffer; IDCANCEL
  // leaves the buffer as it was.
  void accept() override;
  void reject() override;

 private:
  void enforceLimit();

  TextEntryParams& params_;
  DialogLayout* layout_;
  QPlainTextEdit* edit_;
  QString accepted_;  // the edit's text as last accepted within the limit
};

// Runs dialog 1371 modally on `params`; IDOK or IDCANCEL.
int RunTextEntryDialog(QWidget* parent, TextEntryParams& params);
