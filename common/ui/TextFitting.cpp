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
  const int around = 2 * documentMargin + 2 * area->frameWidth();
  int longest = 0;
  const QStringList paragraphs = text.split(u'\n');
  for (const QString& paragraph : paragraphs) longest = std::max(longest, metrics.horizontalAdvance(paragraph));
  const int width = std::clamp(longest + around + 4, minWidth, std::max(minWidth, maxWidth));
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
      // The area keeps room for its cursor beside the text, and a pixel of it too many
      // here would count a line too few; two spare pixels break no sooner than it does.
      line.setLineWidth(width - around - area->cursorWidth() - 2);
      if (lines < maxLines) height += line.height();
      ++lines;
    }
    layout.endLayout();
  }
  for (; lines < minLines; ++lines) height += metrics.lineSpacing();
  return {width, int(std::ceil(height)) + around + 2};
}
