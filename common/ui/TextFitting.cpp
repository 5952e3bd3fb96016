#include "ui/TextFitting.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <limits>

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

namespace {

// Room a measured line keeps beyond its measured width: the area lays its text out with
// the fractional advances of its font engine, and a break a pixel sooner than measured
// would push the last word to a line of its own.
constexpr int kLineSlack = 6;

qreal NaturalWidth(const QString& paragraph, const QFont& font) {
  QTextLayout layout(paragraph, font);
  layout.setTextOption(QTextOption());
  layout.beginLayout();
  qreal width = 0;
  if (QTextLine line = layout.createLine(); line.isValid()) {
    line.setLeadingIncluded(true);
    line.setLineWidth(std::numeric_limits<int>::max() / 256);
    width = line.naturalTextWidth();
  }
  layout.endLayout();
  return width;
}

}  // namespace

QSize TextAreaSizeFor(const QPlainTextEdit* area, const QString& text, int minWidth, int maxWidth, int minLines,
                      int maxLines, int* lineCount) {
  const int margin = int(std::ceil(area->document()->documentMargin()));
  const int around = 2 * margin + 2 * area->frameWidth();
  // Beside the text the area keeps room for its cursor.
  const int beside = area->cursorWidth() + kLineSlack;
  const QStringList paragraphs = text.split(u'\n');
  qreal longest = 0;
  for (const QString& paragraph : paragraphs) longest = std::max(longest, NaturalWidth(paragraph, area->font()));
  const int width = std::clamp(int(std::ceil(longest)) + around + beside, minWidth, std::max(minWidth, maxWidth));
  // The lines as the area breaks them at that width, laid out the way it lays them out.
  QTextOption option;
  option.setWrapMode(area->wordWrapMode());
  qreal height = 0;
  int lines = 0;
  for (const QString& paragraph : paragraphs) {
    QTextLayout layout(paragraph, area->font());
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLeadingIncluded(true);
      line.setLineWidth(width - around - beside);
      if (lines < maxLines) height += line.height();
      ++lines;
    }
    layout.endLayout();
  }
  if (lineCount) *lineCount = lines;
  for (; lines < minLines; ++lines) height += area->fontMetrics().lineSpacing();
  // The area scrolls as soon as its lines and both margins reach its last pixel row.
  return {width, int(std::ceil(height)) + around + 2};
}
