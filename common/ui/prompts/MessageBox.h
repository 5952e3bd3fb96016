// Message boxes with the classic flag and answer values, so that callers keep the
// numbers they test against. Safe to call from a worker: the box is shown on the
// user-interface thread and the worker waits for the answer.
#pragma once

#include <QString>

#include <functional>
#include <vector>

class QWidget;

// Buttons (low nibble).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// Default button.
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// The product title every box carries unless the caller gives another.
QString ProductTitle();

int MessageBox(QWidget* parent, const QString& text, const QString& title, unsigned flags);
// An error box with the product title and an OK button.
void ShowErrorBox(QWidget* parent, const QString& text);

// Tests: every box goes to the hook instead of the screen; it returns the answer.
struct MessageBoxCall {
  QString text;
  QString title;
  unsigned flags = 0;
};
using MessageBoxHook = std::function<int(const MessageBoxCall&)>;
void SetMessageBoxHook(MessageBoxHook hook);
