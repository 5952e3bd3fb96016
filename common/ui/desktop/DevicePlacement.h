// Where a window lies in the screen's own pixels. At a fractional scale (QT_SCALE_FACTOR
// 1.75) each of the program's pixels is 1.75 of the screen's, and the window manager
// places a window to the screen's pixel: a place kept in the program's pixels is rounded
// when it is saved and again when it is restored, and a window left with its frame at
// the screen's corner opens a pixel off it, the top of its title bar cut. A saved place
// is therefore kept in the screen's pixels, and restored in them where the window
// system takes them (X11).
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QScreen;
class QWidget;

// The screen's pixel at the program's point `logical` of `screen` (null: the primary
// screen), and back to the nearest point, as the toolkit converts a window's place.
QPoint ToDevicePixels(QPoint logical, const QScreen* screen);
QPoint FromDevicePixels(QPoint device, const QScreen* screen);
// The screen whose area holds the screen's pixel `device`; null when none does.
QScreen* ScreenAtDevicePixel(QPoint device);
// The available area of `screen` in the screen's pixels.
QRect DeviceArea(const QScreen* screen);
// Asks the window system to put the inside of `window` on the screen's pixels `device`;
// false where it cannot be asked.
bool PlaceInsideAt(QWidget* window, const QRect& device);
// Where the inside of `window` lies, and its size, in the screen's pixels, where the
// window system tells (X11).
std::optional<QRect> DeviceInside(const QWidget* window);
// Where the window manager's frame around `window` lies, in the screen's pixels, where the
// window system tells (X11, once the window is framed): at a fractional scale the frame's
// sides the toolkit converts are rounded, and a frame that touches the screen's edge may
// look a pixel past it. With `inside`, where the frame would lie with the window's inside
// on that pixel.
std::optional<QRect> DeviceFrame(const QWidget* window, std::optional<QPoint> inside = std::nullopt);

// What a window's saved place asks of the window system when the window system reports
// the window's inside on a pixel.
enum class PlaceStep {
  kNone,       // nothing: the window is where it was asked to be, or the asking is over
  kAsk,        // ask for the saved pixel
  kElsewhere,  // nothing: the window is at its size where the program did not put it (the user moved it)
};

// Where one window lies in the screen's pixels, as its placement saves it. The window
// system is asked to put the window on the very pixel of its saved place only until it
// shows it there, or shows it at its size anywhere the program did not ask for: the user
// moved it, and where the user leaves it is where it stays. The program asked for the
// saved pixel and for its own point, which the toolkit turns into the pixel nearest to it
// (a window manager restoring a window from maximized puts it back there). A window shown
// at another size says nothing of its place: a window manager restoring it from maximized
// shows it a moment at the maximized size a step in, in its normal frame, before the
// toolkit hears of either.
class DevicePlace {
 public:
  // The window was given the saved place `device` and the size `size` in the screen's
  // pixels; the place is the program's point `logical`, which the toolkit puts on the
  // pixel `converted`.
  void Restored(QPoint device, QPoint logical, QPoint converted, QSize size);
  // The window system reports the inside of the window, in its normal state, on the
  // screen's pixels `shown`: whether to ask for the saved pixel. A window manager busy
  // restoring the window from maximized may put it back on the converted pixel after the
  // request: a later report there asks again, a few times. A report of the window at its
  // size anywhere else ends the asking (kElsewhere).
  PlaceStep Reported(const QRect& shown);
  // The program put the window elsewhere itself: its saved place is no longer asked for.
  void Drop() { asking_ = false; }
  // Whether the window system may still have to be asked to move the window.
  bool Asking() const { return asking_; }
  // Whether the window system was asked for the saved pixel yet.
  bool AskedYet() const { return asks_ > 0; }
  // The saved pixel while it is asked for.
  std::optional<QPoint> Asked() const { return asking_ ? device_ : std::nullopt; }
  // Where the inside of `window` lies in the screen's pixels, to be saved: at the restored
  // point, the saved place while it is asked for; else where the window system shows it
  // (X11) when that agrees with the window's place, or showed it last while the program
  // had it at the same place (a window being hidden is no longer shown anywhere); else
  // the place converted.
  QPoint Of(const QWidget* window);
  // Asks the window system to move `window` to the saved pixel where its report of the
  // window's place calls for it (Reported); `window` is in its normal state. Answers what
  // that report called for.
  PlaceStep Apply(QWidget* window);

 private:
  struct Shown {
    QPoint device;
    QPoint logical;
  };
  static constexpr int kMostAsks = 3;
  std::optional<QPoint> device_;
  QPoint logical_;
  QPoint converted_;
  QSize size_;
  int asks_ = 0;
  bool asking_ = false;
  std::optional<Shown> shown_;
};
