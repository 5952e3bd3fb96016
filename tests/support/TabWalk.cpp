#include "support/TabWalk.h"

#include "support/DialogDriving.h"
#include "ui/DialogLayout.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPointer>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QButtonGroup>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <vector>

namespace {

// Presses of Tab that may stay in one control: the parts of a date or a time.
constexpr int kPartsOfAControl = 4;

// The control a widget with the focus belongs to: the drop-down, number, date or calendar
// it is a part of, or itself.
QWidget* ControlOf(QWidget* widget, const QWidget& window) {
  QWidget* control = widget;
  for (QWidget* up = widget ? widget->parentWidget() : nullptr; up && up != &window; up = up->parentWidget())
    if (qobject_cast<QAbstractSpinBox*>(up) || qobject_cast<QComboBox*>(up) || qobject_cast<QCalendarWidget*>(up))
      control = up;
  return control;
}

// What Tab stops at once: a control, or a group of radio buttons, of which Tab reaches
// the chosen one (the arrow keys go through the others).
const QObject* StopOf(const QWidget* control) {
  auto* radio = qobject_cast<const QRadioButton*>(control);
  if (!radio || !radio->autoExclusive()) return control;
  if (radio->group()) return radio->group();
  return radio->parentWidget();
}

// Where `widget` lies in the window's layout, as if no area had been scrolled.
QRect LaidOutAt(const QWidget* widget, const QWidget& window) {
  QPoint at;
  for (const QWidget* w = widget; w && w != &window; w = w->parentWidget()) {
    const QWidget* parent = w->parentWidget();
    const bool scrolled = parent && parent->parentWidget() &&
                          qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
                          static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
    if (!scrolled) at += w->pos();
  }
  return {at, widget->size()};
}

// The outermost area of the window that scrolls and holds `widget`, or none.
const QScrollArea* AreaOf(const QWidget* widget, const QWidget& window) {
  const QScrollArea* area = nullptr;
  for (const QWidget* up = widget->parentWidget(); up && up != &window; up = up->parentWidget())
    if (auto* scrolling = qobject_cast<const QScrollArea*>(up)) area = scrolling;
  return area;
}

// Where `a` and `b` lie, to be compared: each where it lies in the area that scrolls both,
// or where the area that holds one lies beside the other.
std::pair<QRect, QRect> Compared(const QWidget* a, const QWidget* b, const QWidget& window) {
  const QScrollArea* areaA = AreaOf(a, window);
  const QScrollArea* areaB = AreaOf(b, window);
  if (areaA == areaB) return {LaidOutAt(a, window), LaidOutAt(b, window)};
  return {LaidOutAt(areaA ? areaA : a, window), LaidOutAt(areaB ? areaB : b, window)};
}

QString Name(const QWidget* control, const QWidget& window) {
  QString name = QString::fromLatin1(control->metaObject()->className());
  const DialogLayout* layout = DialogLayout::Of(&window);
  if (const int id = layout ? layout->controlId(control) : 0) name += QStringLiteral(" %1").arg(id);
  if (auto* button = qobject_cast<const QAbstractButton*>(control); button && !button->text().isEmpty())
    name += QStringLiteral(" \"%1\"").arg(button->text());
  else if (!control->objectName().isEmpty())
    name += QStringLiteral(" '%1'").arg(control->objectName());
  const QRect at = LaidOutAt(control, window);
  return name + QStringLiteral(" at %1,%2").arg(at.x()).arg(at.y());
}

// Whether `b` comes after `a` in the order the window is read: further along the same row,
// lower down, or at the top of a new column beside `a`.
bool ReadAfter(const QRect& a, const QRect& b, bool rightToLeft) {
  const bool sameRow = b.top() <= a.bottom() && a.top() <= b.bottom();
  const auto along = [rightToLeft](const QRect& r) { return rightToLeft ? -r.center().x() : r.center().x(); };
  if (sameRow) {
    // Side by side, or one inside the other (a list beside its column of buttons).
    if (along(b) != along(a)) return along(b) > along(a);
    return b.center().y() >= a.center().y();
  }
  if (b.top() > a.top()) return true;
  return rightToLeft ? b.right() < a.left() : b.left() > a.right();
}

QImage Picture(QWidget* control) { return control->grab().toImage(); }

}  // namespace

namespace {

// The relative luminance of a colour, as the contrast of two colours is measured.
double Luminance(const QColor& colour) {
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.red()) + 0.7152 * linear(colour.green()) + 0.0722 * linear(colour.blue());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

FocusMark MeasureFocusMark(const QImage& focused, const QImage& unfocused) {
  FocusMark mark;
  const double ratio = focused.devicePixelRatio();
  const QSizeF size = focused.deviceIndependentSize();
  // A line of one pixel of the program's around the control, its area in the pictures' pixels.
  mark.needed = int(std::lround((2 * (size.width() + size.height()) - 4) * ratio * ratio));
  if (focused.size() != unfocused.size()) {
    mark.changed = focused.width() * focused.height();
    return mark;
  }
  const QImage a = focused.convertToFormat(QImage::Format_RGB32);
  const QImage b = unfocused.convertToFormat(QImage::Format_RGB32);
  for (int y = 0; y < a.height(); ++y) {
    const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (p[x] != q[x] && Contrast(QColor(p[x]), QColor(q[x])) >= 3.0) ++mark.changed;
  }
  return mark;
}

namespace {

// One walk around the window as it shows now.
QStringList WalkOnce(QWidget& window) {
  QStringList faults;
  // What Tab must reach: the controls that take input, shown and enabled.
  std::vector<QWidget*> expected;
  for (QWidget* widget : window.findChildren<QWidget*>()) {
    if (widget->window() != &window || !widget->isVisible() || !widget->isEnabled() ||
        !(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy())
      continue;
    QWidget* control = ControlOf(widget, window);
    if (std::find(expected.begin(), expected.end(), control) == expected.end()) expected.push_back(control);
  }
  if (expected.empty()) return faults;

  // The walk begins at a control of the cycle: a page brought forward with none enabled
  // holds the focus itself, and Tab leads from it into the cycle.
  QWidget* focus = QApplication::focusWidget();
  const auto inCycle = [&](QWidget* w) {
    return w && w->window() == &window && std::find(expected.begin(), expected.end(), ControlOf(w, window)) != expected.end();
  };
  if (!inCycle(focus)) {
    QTest::keyClick(focus && focus->window() == &window ? focus : &window, Qt::Key_Tab);
    Settle();
    focus = QApplication::focusWidget();
  }
  if (!focus || focus->window() != &window) return {QStringLiteral("Tab brings the focus to no control")};

  const bool rightToLeft = window.isRightToLeft();
  QWidget* const first = ControlOf(focus, window);
  std::vector<QPointer<QWidget>> stops{first};
  std::map<QWidget*, QImage> focused;    // each stop as Tab left it focused
  std::map<QWidget*, QImage> unfocused;  // and once Tab went on
  int stayed = 0;
  const size_t presses = expected.size() * (kPartsOfAControl + 1) + 2;
  bool closed = false;
  for (size_t press = 0; press < presses; ++press) {
    QWidget* from = QApplication::focusWidget();
    QPointer<QWidget> left = stops.back();
    QTest::keyClick(from, Qt::Key_Tab);
    Settle();
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != &window) {
      faults << QStringLiteral("Tab takes the focus out of the window from %1").arg(left ? Name(left, window) : QString());
      return faults;
    }
    QWidget* control = ControlOf(now, window);
    if (control == left) {
      // The only control.
      if (control == first && stops.size() == 1 && expected.size() == 1) {
        closed = true;
        break;
      }
      if (++stayed > kPartsOfAControl) {
        faults << QStringLiteral("Tab stays in %1").arg(Name(control, window));
        return faults;
      }
      continue;
    }
    stayed = 0;
    if (left) unfocused[left] = Picture(left);
    focused[control] = Picture(control);
    if (control == first) {
      closed = true;
      break;
    }
    stops.emplace_back(control);
  }
  if (!closed) faults << QStringLiteral("Tab never comes back to %1").arg(Name(first, window));

  std::set<const QObject*> reached;
  for (const QPointer<QWidget>& stop : stops) {
    if (!stop) continue;
    if (!reached.insert(StopOf(stop)).second) faults << QStringLiteral("Tab reaches %1 twice").arg(Name(stop, window));
  }
  std::set<const QObject*> missed;
  for (QWidget* control : expected)
    if (!reached.count(StopOf(control)) && missed.insert(StopOf(control)).second)
      faults << QStringLiteral("Tab never reaches %1").arg(Name(control, window));
  // Around the cycle Tab goes back once, from the last control to the first; the walk
  // began wherever the window put the focus.
  QStringList back;
  for (size_t i = 0; closed && stops.size() > 1 && i < stops.size(); ++i) {
    QWidget* from = stops[i];
    QWidget* to = stops[(i + 1) % stops.size()];
    if (!from || !to) continue;
    const auto [fromAt, toAt] = Compared(from, to, window);
    if (!ReadAfter(fromAt, toAt, rightToLeft))
      back << QStringLiteral("Tab goes back from %1 to %2").arg(Name(from, window), Name(to, window));
  }
  if (back.size() > 1) faults << back;
  // A mark a user sees at a glance (MeasureFocusMark).
  for (const QPointer<QWidget>& stop : stops) {
    if (!stop || !focused.count(stop) || !unfocused.count(stop)) continue;
    const FocusMark mark = MeasureFocusMark(focused[stop], unfocused[stop]);
    if (!mark.shows())
      faults << QStringLiteral("the focus does not show on %1 (%2 pixels change by 3:1, a line around it is %3)")
                    .arg(Name(stop, window))
                    .arg(mark.changed)
                    .arg(mark.needed);
  }
  return faults;
}

}  // namespace

QStringList TabWalkFaults(QWidget& window) {
  QStringList faults;
  // Moving on from a control opens nothing: a window that does is told and closed, so
  // that the walk goes on.
  QTimer watch;
  watch.setInterval(100);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == &window) return;
    faults << QStringLiteral("Tab opens %1 \"%2\"").arg(QLatin1String(modal->metaObject()->className()), modal->windowTitle());
    modal->close();
  });
  watch.start();
  window.activateWindow();
  if (!QTest::qWaitForWindowActive(&window)) return {QStringLiteral("never became the active window")};
  Settle();
  faults << WalkOnce(window);
  // Every page of the window's tabs in front in turn, as the user picks its tab: the
  // cycle is then that page's. A page its window keeps the user from is left out.
  for (const QPointer<QTabWidget> tabs : window.findChildren<QTabWidget*>()) {
    if (!tabs || !tabs->isVisible() || tabs->window() != &window) continue;
    const int first = tabs->currentIndex();
    for (int i = 0; tabs && i < tabs->count(); ++i) {
      if (i == first || !tabs->isTabEnabled(i) || !tabs->isTabVisible(i)) continue;
      tabs->tabBar()->setCurrentIndex(i);
      Settle();
      if (!tabs || tabs->currentIndex() != i) continue;
      const QString page = tabs->tabText(i);
      for (const QString& fault : WalkOnce(window)) faults << QStringLiteral("page \"%1\": %2").arg(page, fault);
    }
    if (tabs && tabs->currentIndex() != first) {
      tabs->tabBar()->setCurrentIndex(first);
      Settle();
    }
  }
  return faults;
}
