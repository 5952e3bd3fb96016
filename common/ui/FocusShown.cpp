#include "ui/FocusShown.h"

#include "ui/lists/OneLineTexts.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>

#include <algorithm>
#include <cmath>

namespace {

// The program's style with the focus drawn where that style leaves it out.
class FocusShownStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    // The mark around a check box's text, a tab or the row of a list that has the focus:
    // the toolkit's own is a faint tint, lost on a selected row. It shows once the
    // keyboard moved the focus, as the toolkit's does.
    if (element == PE_FrameFocusRect) {
      if (option->state & State_KeyboardFocusChange) {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        QPen pen(option->palette.color(QPalette::Active, (option->state & State_Selected) ? QPalette::HighlightedText
                                                                                         : QPalette::Highlight));
        pen.setWidth(2);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(option->rect).adjusted(1, 1, -1, -1));
        painter->restore();
      }
      return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
  }
};

// The relative luminance of a colour, by which the contrast of two colours is measured.
double Luminance(const QColor& colour) {
  const auto linear = [](float channel) {
    return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour of the ring: the selection's hue, darkened (or on a dark palette lightened)
// until it stands out from every colour a control shows under it, a selected row's too,
// by a contrast of at least 3:1 where the palette allows.
QColor RingColour(const QPalette& palette) {
  // The backgrounds, the outlines of frames, the selection, and the selection's darker
  // shade that outlines the window's default button.
  const QColor under[] = {palette.color(QPalette::Window),    palette.color(QPalette::Base),
                          palette.color(QPalette::Button),    palette.color(QPalette::Mid),
                          palette.color(QPalette::Dark),      palette.color(QPalette::Highlight),
                          palette.color(QPalette::Highlight).darker(125)};
  const auto worst = [&](const QColor& colour) {
    double least = 21;
    for (const QColor& other : under) least = std::min(least, Contrast(colour, other));
    return least;
  };
  const QColor highlight = palette.color(QPalette::Highlight);
  QColor best = highlight;
  for (int step = 1; step <= 20; ++step) {
    for (const QColor candidate : {highlight.darker(100 + 40 * step), highlight.lighter(100 + 20 * step)}) {
      if (worst(candidate) > worst(best)) best = candidate;
    }
    if (worst(best) >= 3) break;
  }
  return best;
}

// The ring drawn over the control that has the keyboard focus, inside its edges: the
// same for every kind of control, an empty list or a button that shows only a picture
// as much as a text box. It lies on top of the control as a child of it, and lets the
// mouse through.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* control) : QWidget(control) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control->rect());
    raise();
    show();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    QPen pen(RingColour(parentWidget()->palette()));
    pen.setWidth(kWidth);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(kWidth / 2.0, kWidth / 2.0, -kWidth / 2.0, -kWidth / 2.0));
  }

 private:
  static constexpr int kWidth = 2;
};

// The control a focused widget is a part of (a drop-down's edit, a number's or a date's
// field, a calendar's days), or the widget itself.
QWidget* ControlOf(QWidget* widget) {
  QWidget* control = widget;
  for (QWidget* up = widget->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
    if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up) || qobject_cast<QCalendarWidget*>(up))
      control = up;
  return control;
}

// Keeps the ring on the control with the focus while its window shows the keyboard's
// focus, and has a window opened by keys show its first focus.
class FocusTracker : public QObject {
 public:
  FocusTracker() : QObject(qApp) {
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget*) { place(); });
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
        byKeys_ = false;
        // The toolkit stops showing the keyboard's focus once the press is handled.
        QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
        break;
      case QEvent::KeyPress:
        byKeys_ = true;
        QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
        break;
      case QEvent::Show:
        // A window opened by keys, or by the program before the user did anything, shows
        // where its focus is from the start, as it would once a key moved it; one opened
        // by a click shows it once a key moves it.
        if (auto* window = qobject_cast<QWidget*>(watched); window && window->isWindow() && byKeys_ &&
                                                            window->windowType() != Qt::Popup &&
                                                            window->windowType() != Qt::ToolTip) {
          window->setAttribute(Qt::WA_KeyboardFocusChange);
          QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
        }
        break;
      case QEvent::Resize:
        if (ring_ && watched == ring_->parentWidget()) ring_->setGeometry(ring_->parentWidget()->rect());
        break;
      case QEvent::ChildAdded:
        // A part the control shows later (a list's scroll bar) goes under the ring.
        if (ring_ && watched == ring_->parentWidget()) QMetaObject::invokeMethod(this, [this] { place(); }, Qt::QueuedConnection);
        break;
      default: break;
    }
    return false;
  }

 private:
  void place() {
    QWidget* focus = QApplication::focusWidget();
    QWidget* control = focus ? ControlOf(focus) : nullptr;
    const bool shown = control && control->window()->testAttribute(Qt::WA_KeyboardFocusChange) &&
                       control->window()->windowType() != Qt::Popup;
    if (!shown) {
      delete ring_;
      return;
    }
    if (ring_ && ring_->parentWidget() == control) {
      ring_->setGeometry(control->rect());
      ring_->raise();
      return;
    }
    delete ring_;
    ring_ = new FocusRing(control);
  }

  QPointer<FocusRing> ring_;
  bool byKeys_ = true;
};

}  // namespace

void ShowKeyboardFocus() {
  static QPointer<QStyle> installed;
  if (installed && QApplication::style() == installed) return;
  auto* style = new FocusShownStyle(OneLineTextsStyle(QStyleFactory::create(QApplication::style()->name())));
  QApplication::setStyle(style);
  installed = style;
  static QPointer<FocusTracker> tracker;
  if (!tracker) tracker = new FocusTracker;
}
