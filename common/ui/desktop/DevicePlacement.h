// Where a window lies in the screen's own pixels. At a fractional scale (QT_SCALE_FACTOR
// 1.75) each of the program's pixels is 1.75 of the screen's, and the window manager
// places a window to the screen's pixel: a place kept in the program's pixels is rounded
// when it is saved and again when it is restored, and a window left with its frame at
// the screen's corner opens a pixel off it, the top of its title bar cut. A saved place
// is therefore kept in the screen's pixels, and restored in them where the window
// system takes them (X11).
#pragma once

#include <QPoint>

#include <optional>

class QScreen;
class QWidget;

// The screen's pixel at the program's point `logical` of `screen` (null: the primary
// screen), and back to the nearest point, as the toolkit converts a window's place.
QPoint ToDevicePixels(QPoint logical, const QScreen* screen);
QPoint FromDevicePixels(QPoint device, const QScreen* screen);
// The screen whose area holds the screen's pixel `device`; null when none does.
QScreen* ScreenAtDevicePixel(QPoint device);

// Where one window lies in the screen's pixels, as its placement saves it. A saved place
// it was given stays its place while the window stays at the program's point the place
// became, and the window system is asked to put the window on that very pixel once the
// window shows there.
class DevicePlace {
 public:
  // The window was given the saved place `device`, which is the program's point `logical`.
  void Restored(QPoint device, QPoint logical);
  // Where the inside of `window` lies in the screen's pixels, to be saved: at the restored
  // point, the saved place until the window system shows it on that pixel; else where the
  // window system shows it (X11) when that agrees with the window's place, or showed it
  // last while the program had it at the same place (a window being hidden is no longer
  // shown anywhere); else the place converted.
  QPoint Of(const QWidget* window);
  // Whether the window system may still have to be asked to move the window.
  bool Pending() const { return device_ && !reached_ && asks_ < kMostAsks; }
  // Asks the window system to move `window` to the saved pixel when it is shown in its
  // normal state at the restored point and the window system tells that it lies on
  // another pixel. A window manager busy restoring the window from maximized may place it
  // after the request: the next notice of the window's place asks again, a few times.
  void Apply(QWidget* window);

 private:
  struct Shown {
    QPoint device;
    QPoint logical;
  };
  static constexpr int kMostAsks = 3;
  std::optional<QPoint> device_;
  QPoint logical_;
  int asks_ = 0;
  bool reached_ = false;
  std::optional<Shown> shown_;
};
