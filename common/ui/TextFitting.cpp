#include "ui/TextFitting.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>

#include <algorithm>

namespace {

// The minimum width the box was given by its dialog, kept the first time it is widened.
constexpr const char* kDesignMinimumWidth = "acreDesignMinimumWidth";

int HalfScreenWidth(const QWidget* widget) {
  const QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().width() / 2 : 800;
}

// A shown window whose layout now needs more width than it has grows by that much; the
// layouts between the control and the window are told at once, not when their posted
// requests come round.
void GrowWindowToFit(QWidget* control) {
  QWidget* window = control->window();
  if (window == control || !window->isVisible()) return;
  for (QWidget* w = control; w && w != window; w = w->parentWidget()) w->updateGeometry();
  const int needed = window->minimumSizeHint().width();
  if (needed > window->width()) window->resize(std::min(needed, window->maximumWidth()), window->height());
}

void WidenToText(QLineEdit* edit) {
  QVariant design = edit->property(kDesignMinimumWidth);
  if (!design.isValid()) {
    design = edit->minimumWidth();
    edit->setProperty(kDesignMinimumWidth, design);
  }
  const int needed = std::min({LineEditWidthFor(edit, edit->text()), HalfScreenWidth(edit), edit->maximumWidth()});
  const int minimum = std::max(design.toInt(), needed);
  if (minimum != edit->minimumWidth()) {
    edit->setMinimumWidth(minimum);
    GrowWindowToFit(edit);
  }
  // Where the box still cannot show all of it, its start is what is read.
  edit->setCursorPosition(0);
}

}  // namespace

int LineEditWidthFor(const QLineEdit* edit, const QString& text) {
  // What QLineEdit itself adds around its text: its inner margins of 2 pixels a side,
  // the text margins and the frame that the style draws.
  const QMargins margins = edit->textMargins() + edit->contentsMargins();
  const int inner = edit->fontMetrics().horizontalAdvance(text) + 4 + margins.left() + margins.right() + 2;
  QStyleOptionFrame option;
  option.initFrom(edit);
  option.rect = edit->rect();
  option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  option.features = QStyleOptionFrame::None;
  const QSize content(inner, edit->fontMetrics().height());
  return edit->style()->sizeFromContents(QStyle::CT_LineEdit, &option, content, edit).width();
}

void KeepReadOnlyTextWhole(QLineEdit* edit) {
  constexpr const char* kKept = "acreReadOnlyTextKept";
  if (edit->property(kKept).toBool()) return;
  edit->setProperty(kKept, true);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] {
    if (edit->isReadOnly()) WidenToText(edit);
  });
}

QSize TextAreaSizeFor(const QPlainTextEdit* area, const QString& text, int minWidth, int maxWidth, int minLines,
                      int maxLines) {
  const QFontMetrics metrics = area->fontMetrics();
  const int documentMargin = int(area->document()->documentMargin());
  const int frame = 2 * area->frameWidth();
  const int around = 2 * documentMargin + frame;
  int longest = 0;
  for (const QString& paragraph : text.split(u'\n')) longest = std::max(longest, metrics.horizontalAdvance(paragraph));
  const int scrollBar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
  const int width = std::clamp(longest + around + 4, minWidth, std::max(minWidth, maxWidth));
  // The wrapped height at that width, with room kept for a scroll bar so that the lines
  // do not wrap differently once one appears.
  const QRect wrapped = metrics.boundingRect(QRect(0, 0, std::max(1, width - around - 4 - scrollBar), 1 << 20),
                                             Qt::TextWordWrap, text);
  const int lines = std::clamp(wrapped.height() / std::max(1, metrics.lineSpacing()), minLines, maxLines);
  return {width, lines * metrics.lineSpacing() + around + 2};
}
