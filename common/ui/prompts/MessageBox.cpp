#include "ui/prompts/MessageBox.h"

#include "ui/UiThread.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

#include <mutex>

namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;

// What a title bar needs besides the title: the window's icon and its buttons.
constexpr int kTitleBarAllowance = 140;

// Window managers shorten a title that is wider than its window ("Acre...ger"): the box
// is made at least as wide as its title needs, in the bold title face.
void MakeRoomForTitle(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int width = QFontMetrics(titleFont).horizontalAdvance(box.windowTitle()) + kTitleBarAllowance;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

int ShowBox(QWidget* parent, const QString& text, const QString& title, unsigned flags) {
  QMessageBox box(parent);
  // Every box says plain words. A text that names a file (a report, a queue file someone
  // else put in a shared folder) must not be taken for markup because it starts with a tag.
  box.setTextFormat(Qt::PlainText);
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
  size_t defaultIndex = (flags & MB_DEFBUTTON3) ? 2 : (flags & MB_DEFBUTTON2) ? 1 : 0;
  if (defaultIndex < choices.size()) box.setDefaultButton(choices[defaultIndex].button);
  MakeRoomForTitle(box);
  const int pressed = box.exec();
  for (const auto& c : choices)
    if (pressed == c.button) return c.answer;
  // Closed without a button: the cancel-like answer.
  for (const auto& c : choices)
    if (c.answer == IDCANCEL || c.answer == IDNO) return c.answer;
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
    hook = g_hook;
  }
  if (hook) return hook(MessageBoxCall{text, title.isEmpty() ? ProductTitle() : title, flags});
  int answer = IDCANCEL;
  RunOnUiThread([&] { answer = ShowBox(parent, text, title, flags); });
  return answer;
}

void ShowErrorBox(QWidget* parent, const QString& text) { MessageBox(parent, text, ProductTitle(), MB_OK | MB_ICONERROR); }
