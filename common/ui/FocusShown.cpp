#include "ui/FocusShown.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>

namespace {

// The program's style with the focus drawn where that style leaves it out.
class FocusShownStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // The mark around a check box's text, a tab, a picture button or the row of a list
    // that has the focus: the toolkit's own is a faint tint, lost on a selected row. It
    // shows once the keyboard moved the focus, as the toolkit's does.
    if (element == PE_FrameFocusRect) {
      if (option->state & State_KeyboardFocusChange)
        drawFocusFrame(option->rect, option->palette, painter,
                       (option->state & State_Selected) ? QPalette::HighlightedText : QPalette::Highlight);
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
    // The frame of a list or of a text of several lines.
    if (element == PE_Frame && (option->state & State_HasFocus) && qobject_cast<const QAbstractScrollArea*>(widget))
      drawFocusFrame(option->rect, option->palette, painter);
  }

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    QProxyStyle::drawControl(element, option, painter, widget);
    // A push button, which the style marks only as the window's default button (that
    // one looks alike focused or not), and a tab, which it tints faintly.
    if ((element == CE_PushButton || element == CE_TabBarTab) && (option->state & State_HasFocus) &&
        (option->state & State_KeyboardFocusChange))
      drawFocusFrame(option->rect.adjusted(2, 2, -2, -2), option->palette, painter);
  }

 private:
  static void drawFocusFrame(const QRect& rect, const QPalette& palette, QPainter* painter,
                             QPalette::ColorRole role = QPalette::Highlight) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QPen pen(palette.color(QPalette::Active, role));
    pen.setWidth(2);
    pen.setJoinStyle(Qt::MiterJoin);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(QRectF(rect).adjusted(1, 1, -1, -1));
    painter->restore();
  }
};

}  // namespace

void ShowKeyboardFocus() {
  static QPointer<QStyle> installed;
  if (installed && QApplication::style() == installed) return;
  auto* style = new FocusShownStyle(QApplication::style()->name());
  QApplication::setStyle(style);
  installed = style;
}
