/*
 * Shows message boxes described by Win32-style flags through Qt's QMessageBox and answers with the
 * matching ID value. A call first looks for an installed hook and, if there is one, returns its
 * answer without opening a window; otherwise the box is run on the UI thread. The hook is shared
 * between threads, so it is read and replaced under a lock.
 */
#include "ui/MessageBox.h"

#include "ui/UiThread.h"

#include <QMessageBox>
#include <QPushButton>

#include <mutex>

namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;

int ShowBox(QWidget* parent, const QString& text, const QString& title, unsigned flags) {
  QMessageBox box(parent);
  box.setText(text);
  box.setWindowTitle(title.isEmpty() ? ProductTitle() : title);
  switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int answer;
  };
  std::vector<Choice> choices;
  switch (flags & 0xF) {
    case MB_OKCANCEL: choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}; break;
    case MB_ABORTRETRYIGNORE:
      choices = {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
      break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
      break;
    case MB_YESNO: choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}; break;
    case MB_RETRYCANCEL: choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}}; break;
    default: choices = {{QMessageBox::Ok, IDOK}}; break;
  }
  QMessageBox::StandardButtons buttons;
  for (const auto& c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  // A default index past the last button is ignored: MB_DEFBUTTON3 with MB_YESNO gives index 2 for
  // two choices, so setDefaultButton is not called.
  size_t defaultIndex = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex < choices.size()) box.setDefaultButton(choices[defaultIndex].button);
  const int pressed = box.exec();
  for (const auto& c : choices)
    if (pressed == c.button) return c.answer;
  // Closed without a button: the cancel-like answer.
  for (const auto& c : choices)
    if (c.answer == IDCANCEL || c.answer == IDNO) return c.answer;
  // Reached by sets without Cancel or No, such as Abort, Retry, Ignore, which answers IDABORT.
  return choices.front().answer;
}

}  // namespace

QString ProductTitle() { return QStringLiteral("Acrefield Manager"); }

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard guard(g_hookLock);
  g_hook = std::move(hook);
}

int MessageBox(QWidget* parent, const QString& text, const QString& title, unsigned flags) {
  MessageBoxHook hook;
  {
    std::lock_guard guard(g_hookLock);
    // Copied so that the hook runs outside the lock; a hook that calls MessageBox or
    // SetMessageBoxHook would otherwise lock g_hookLock twice.
    hook = g_hook;
  }
  if (hook) return hook(MessageBoxCall{text, title.isEmpty() ? ProductTitle() : title, flags});
  int answer = IDCANCEL;
  // The box writes its answer into a local by reference, so RunOnUiThread must not return before
  // the box has closed.
  RunOnUiThread([&] { answer = ShowBox(parent, text, title, flags); });
  return answer;
}
