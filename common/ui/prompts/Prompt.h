// The shared prompts and the report of an invalid field.
#pragma once

#include "core/prompts/PromptParams.h"
#include "core/texts/TextTable.h"

#include <QDialog>

class DialogLayout;
class QCheckBox;
class QPlainTextEdit;

// The prompt dialog of a PromptParams block: the OK form (1336), the Yes/No form (1346)
// or the three-button choice (148). Its result is the id of the button pressed (0 when
// closed otherwise); the block's dontShowAgain is written when a button is pressed.
class PromptDlg : public QDialog {
  Q_OBJECT

 public:
  PromptDlg(QWidget* parent, PromptParams& params);
  int dialogId() const;
  DialogLayout* dialogLayout() const { return layout_; }

 private:
  void press(int buttonId);

  PromptParams& params_;
  DialogLayout* layout_;
  QPlainTextEdit* message_ = nullptr;
  QCheckBox* dontShow_ = nullptr;
};

// Runs the prompt modally over `parent`; answers the id of the button pressed
// (kPromptFirst, kPromptSecond, kPromptThird) or 0.
int RunPrompt(QWidget* parent, PromptParams& params);

// Field kinds of ShowFieldError.
enum FieldKind : int { kFieldPlain = 0, kFieldEditCombo = 1, kFieldDropDownList = 3 };

// Shows the error in a message box (error icon) owned by `owner`, then gives the field
// the focus back: an editable combo box its edit field, a drop-down list also opens its
// list. Answers 1.
int ShowFieldError(QWidget* owner, QWidget* field, int kind, int titleNumber, const char16_t* titleDefault,
                   int messageNumber, const char16_t* messageDefault);
inline int ShowFieldError(QWidget* owner, QWidget* field, int kind, TextId title, TextId message) {
  return ShowFieldError(owner, field, kind, title.number, title.text, message.number, message.text);
}
// The same with the title and message already made (a message with values filled in).
int ShowFieldError(QWidget* owner, QWidget* field, int kind, const QString& title, const QString& message);
