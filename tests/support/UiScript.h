// Scripted answers for the user-interface seams: message boxes, file choosers and
// nested modal dialogs. A test plans what the "user" answers; every box is recorded.
// An unplanned message box fails the test and answers Cancel, so no test ever blocks.
#pragma once

#include "ui/desktop/FileChooser.h"
#include "ui/prompts/MessageBox.h"
#include "ui/RunModal.h"

#include <deque>
#include <functional>
#include <vector>

class QWidget;

// The window buttons every dialog asks the window manager for: a close box and no
// minimize or maximize, but for the main window, which has minimize. Checked for
// every dialog a script drives.
void ExpectDialogWindowButtons(const QWidget& dialog);

class UiScript {
 public:
  UiScript();
  ~UiScript();
  UiScript(const UiScript&) = delete;
  UiScript& operator=(const UiScript&) = delete;

  // The answer of the next message box (IDYES, IDOK ...).
  void planAnswer(int answer) { answers_.push_back(answer); }
  // The path the next chooser returns (empty: the user cancelled).
  void planChoice(const QString& path) { choices_.push_back(path); }
  // What to do with the next dialog opened through RunModal.
  void planDialog(std::function<void(QDialog&)> drive) { dialogs_.push_back(std::move(drive)); }

  const std::vector<MessageBoxCall>& boxes() const { return boxes_; }
  const std::vector<ChooserRequest>& chooserRequests() const { return requests_; }
  size_t unusedAnswers() const { return answers_.size(); }

 private:
  std::deque<int> answers_;
  std::deque<QString> choices_;
  std::deque<std::function<void(QDialog&)>> dialogs_;
  std::vector<MessageBoxCall> boxes_;
  std::vector<ChooserRequest> requests_;
};
