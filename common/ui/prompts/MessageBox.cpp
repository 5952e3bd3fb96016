#include "ui/prompts/MessageBox.h"

#include "ui/UiThread.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <mutex>
#include <optional>

namespace {

std::mutex g_hookLock;
MessageBoxHook g_hook;

// What a title bar needs besides the title: the window's icon and its buttons.
constexpr int kTitleBarAllowance = 140;

// The widest a message box makes itself on a screen `screenWidth` wide (the box's own
// rule): the whole screen up to 1024 pixels, else 480 pixels less, at most 1000.
int BoxWidthLimit(int screenWidth) { return screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000); }

// The widest `box` may be on the screen it opens on: its own rule's width, and with the
// frame the window manager puts around the program's windows, within the screen. None
// where it has no screen.
std::optional<int> BoxRoom(const QMessageBox& box, const QWidget* parent) {
  const QScreen* screen = parent ? parent->screen() : box.screen();
  if (!screen) return std::nullopt;
  const QWidget* framed = parent ? parent->window() : QApplication::activeWindow();
  const int frame = framed && framed->isVisible() ? framed->frameGeometry().width() - framed->width() : 0;
  const int screenWidth = screen->availableGeometry().width();
  return std::min(BoxWidthLimit(screenWidth), screenWidth - frame);
}

// Window managers shorten a title that is wider than its window ("Acre...ger"): the box
// is made as wide as its title needs, in the bold title face, as far as `room` allows.
// A title wider than that is shortened here as the window manager would shorten it: the
// toolkit would otherwise make the box as wide as the whole screen for it, past the
// screen's edge by the frame, and the box's text is not squeezed for it.
void MakeRoomForTitle(QMessageBox& box, int room) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const QFontMetrics metrics(titleFont);
  const QMargins margins = grid->contentsMargins();
  const int most = room - margins.left() - margins.right();
  if (metrics.horizontalAdvance(box.windowTitle()) + kTitleBarAllowance > most)
    box.setWindowTitle(metrics.elidedText(box.windowTitle(), Qt::ElideRight, most - kTitleBarAllowance));
  const int width = std::min(metrics.horizontalAdvance(box.windowTitle()) + kTitleBarAllowance, most);
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
}

// The width of `piece` as a line shows it: blanks at its end hang past the line's end.
qreal LineWidth(const QFontMetricsF& metrics, QStringView piece) {
  qsizetype end = piece.size();
  while (end > 0 && piece[end - 1].isSpace()) --end;
  return metrics.horizontalAdvance(piece.first(end).toString());
}

// `text` with each word wider than `room` (a run no line may break inside: a path
// without blanks or "/" in the room) broken into pieces that fit, by line separators
// between two characters as they are drawn: never inside a letter with its marks, nor
// between the halves of a character outside the basic plane. The rest breaks where it
// did. A line separator keeps the paragraph whole, so a right-to-left text is still
// ordered as one.
QString BreakOverlongWords(const QString& text, const QFontMetricsF& metrics, qreal room) {
  QString broken;
  broken.reserve(text.size() + 8);
  QTextBoundaryFinder lines(QTextBoundaryFinder::Line, text);
  for (qsizetype start = 0; start < text.size();) {
    qsizetype end = lines.toNextBoundary();
    if (end < 0) end = text.size();
    const QStringView word = QStringView(text).sliced(start, end - start);
    start = end;
    if (LineWidth(metrics, word) <= room) {
      broken += word;
      continue;
    }
    const QString wordText = word.toString();
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, wordText);
    qsizetype pieceStart = 0;
    qsizetype fits = 0;
    for (qsizetype next = characters.toNextBoundary(); next > 0; next = characters.toNextBoundary()) {
      if (fits > pieceStart && LineWidth(metrics, QStringView(wordText).sliced(pieceStart, next - pieceStart)) > room) {
        broken += QStringView(wordText).sliced(pieceStart, fits - pieceStart);
        broken += QChar(QChar::LineSeparator);
        pieceStart = fits;
      }
      fits = next;
    }
    broken += QStringView(wordText).sliced(pieceStart);
  }
  return broken;
}

// The box lays its text out at blanks and the other places a line may break, and lets a
// word wider than its room run past its edge, where the screen cuts it. Such a word (a
// long folder name) is broken where it must be, so that the box, as wide as the words
// it holds, stays within `limit`. Each pass narrows the words' room by what the box is
// still too wide, the label's own margins included.
void BreakWordsWiderThanTheScreen(QMessageBox& box, const QString& text, int limit) {
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  QLayout* layout = box.layout();
  if (!label || !layout) return;
  // The box wraps its text once it is wider than half its screen: measured so.
  const bool wrapped = label->wordWrap();
  const auto excess = [&] {
    label->setWordWrap(true);
    layout->invalidate();
    return layout->totalMinimumSize().width() - limit;
  };
  const QFontMetricsF metrics(label->font());
  int over = excess();
  qreal room = label->minimumSizeHint().width();
  for (int pass = 0; pass < 3 && over > 0; ++pass) {
    room -= over;
    box.setText(BreakOverlongWords(text, metrics, room));
    over = excess();
  }
  label->setWordWrap(wrapped);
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
  box.ensurePolished();  // measured in the font and style it is shown with
  if (const std::optional<int> room = BoxRoom(box, parent)) {
    MakeRoomForTitle(box, *room);
    BreakWordsWiderThanTheScreen(box, text, *room);
  }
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
