#include "ui/desktop/DevicePlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#if QT_CONFIG(xcb)
#include <xcb/xcb.h>

#include <memory>
#endif

namespace {

const QScreen* OrPrimary(const QScreen* screen) { return screen ? screen : QGuiApplication::primaryScreen(); }

// The screen's pixels of one of the program's, and the point both count from: a screen's
// corner is the same in both.
qreal Factor(const QScreen* screen) { return screen ? screen->devicePixelRatio() : 1.0; }
QPoint Origin(const QScreen* screen) { return screen ? screen->geometry().topLeft() : QPoint(); }

#if QT_CONFIG(xcb)

template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* X11Connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The X window of `window`, when it has one.
xcb_window_t X11Window(const QWidget* window) { return xcb_window_t(window->internalWinId()); }

// Where the X server has the inside of the window `id`: its corner on the root window.
std::optional<QPoint> X11Position(xcb_connection_t* connection, xcb_window_t id) {
  const XReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  if (!geometry) return std::nullopt;
  const XReply<xcb_translate_coordinates_reply_t> corner(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0),
                                      nullptr),
      &std::free);
  if (!corner) return std::nullopt;
  return QPoint(corner->dst_x, corner->dst_y);
}

// Whether the window manager places the window `id` by the corner of its inside (static
// gravity in its size hints, as the toolkit asks for a window placed by its inside): a
// position asked of the X server is then the inside's, not its frame's.
bool PlacedByItsInside(xcb_connection_t* connection, xcb_window_t id) {
  constexpr uint32_t kHintsWords = 18;
  constexpr uint32_t kGravityGiven = 1u << 9;
  constexpr uint32_t kGravityWord = 17;
  const XReply<xcb_get_property_reply_t> hints(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0,
                                              kHintsWords),
                             nullptr),
      &std::free);
  if (!hints || hints->format != 32 || uint32_t(xcb_get_property_value_length(hints.get())) < kHintsWords * 4)
    return false;
  const auto* words = static_cast<const uint32_t*>(xcb_get_property_value(hints.get()));
  return (words[0] & kGravityGiven) && words[kGravityWord] == XCB_GRAVITY_STATIC;
}

// Where the window manager's frame around `id` lies: the ancestor of `id` that is a child
// of the root window; none when `id` is not framed. With `inside`, where it would lie with
// the inside of `id` on that pixel: measured from where the inside lies within the frame,
// which a move leaves as it is, as the window manager may move the window between two
// questions of where each lies.
std::optional<QRect> X11Frame(xcb_connection_t* connection, xcb_window_t id, std::optional<QPoint> inside) {
  xcb_window_t top = id;
  for (int depth = 0; depth < 16; ++depth) {
    const XReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(connection, xcb_query_tree(connection, top), nullptr),
                                              &std::free);
    if (!tree) return std::nullopt;
    if (tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE) break;
    top = tree->parent;
  }
  if (top == id) return std::nullopt;
  const XReply<xcb_get_geometry_reply_t> frame(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, top), nullptr),
                                               &std::free);
  if (!frame) return std::nullopt;
  const int border = frame->border_width;
  const QRect framed(frame->x, frame->y, frame->width + 2 * border, frame->height + 2 * border);
  if (!inside) return framed;
  const XReply<xcb_translate_coordinates_reply_t> within(
      xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, top, 0, 0), nullptr),
      &std::free);
  if (!within) return std::nullopt;
  return QRect(*inside - QPoint(within->dst_x + border, within->dst_y + border), framed.size());
}

#endif

// Where the window system has the inside of `window` in the screen's pixels, where it tells.
std::optional<QPoint> WindowSystemPosition(const QWidget* window) {
#if QT_CONFIG(xcb)
  xcb_connection_t* connection = X11Connection();
  const xcb_window_t id = X11Window(window);
  // A window being hidden may already be back on the root window, at no place of its own.
  if (connection && id && window->isVisible()) return X11Position(connection, id);
#else
  (void)window;
#endif
  return std::nullopt;
}

// Asks the window system to put the inside of `window` with its corner on the screen's
// pixel `corner`, and to give it `size` where one is given (else it keeps its size);
// false where it cannot be asked.
bool PlaceInside(QWidget* window, QPoint corner, std::optional<QSize> size) {
#if QT_CONFIG(xcb)
  xcb_connection_t* connection = X11Connection();
  const xcb_window_t id = X11Window(window);
  if (!connection || !id || !PlacedByItsInside(connection, id)) return false;
  // The values in the order of the mask's bits: the size follows the corner.
  const uint32_t values[] = {uint32_t(corner.x()), uint32_t(corner.y()), uint32_t(size ? size->width() : 0),
                             uint32_t(size ? size->height() : 0)};
  const uint16_t mask = size ? uint16_t(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                        XCB_CONFIG_WINDOW_HEIGHT)
                             : uint16_t(XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y);
  xcb_configure_window(connection, id, mask, values);
  xcb_flush(connection);
  return true;
#else
  (void)window;
  (void)corner;
  (void)size;
  return false;
#endif
}

const QScreen* ScreenOf(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  return handle && handle->screen() ? handle->screen() : window->screen();
}

}  // namespace

QPoint ToDevicePixels(QPoint logical, const QScreen* screen) {
  screen = OrPrimary(screen);
  return (QPointF(logical - Origin(screen)) * Factor(screen)).toPoint() + Origin(screen);
}

QPoint FromDevicePixels(QPoint device, const QScreen* screen) {
  screen = OrPrimary(screen);
  return (QPointF(device - Origin(screen)) * (1.0 / Factor(screen))).toPoint() + Origin(screen);
}

QScreen* ScreenAtDevicePixel(QPoint device) {
  for (QScreen* screen : QGuiApplication::screens()) {
    const QRect area(Origin(screen), (QSizeF(screen->geometry().size()) * Factor(screen)).toSize());
    if (area.contains(device)) return screen;
  }
  return nullptr;
}

bool PlaceInsideAt(QWidget* window, const QRect& device) { return PlaceInside(window, device.topLeft(), device.size()); }

QRect DeviceArea(const QScreen* screen) {
  screen = OrPrimary(screen);
  if (!screen) return {};
  const QRect area = screen->availableGeometry();
  const QPoint corner = ToDevicePixels(area.topLeft(), screen);
  return {corner, (QSizeF(area.size()) * Factor(screen)).toSize()};
}

std::optional<QRect> DeviceInside(const QWidget* window) {
#if QT_CONFIG(xcb)
  xcb_connection_t* connection = X11Connection();
  const xcb_window_t id = X11Window(window);
  if (!connection || !id || !window->isVisible()) return std::nullopt;
  const XReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
  const std::optional<QPoint> corner = X11Position(connection, id);
  if (!geometry || !corner) return std::nullopt;
  return QRect(*corner, QSize(geometry->width, geometry->height));
#else
  (void)window;
  return std::nullopt;
#endif
}

std::optional<QRect> DeviceFrame(const QWidget* window, std::optional<QPoint> inside) {
#if QT_CONFIG(xcb)
  xcb_connection_t* connection = X11Connection();
  const xcb_window_t id = X11Window(window);
  if (!connection || !id || !window->isVisible()) return std::nullopt;
  return X11Frame(connection, id, inside);
#else
  (void)window;
  (void)inside;
#endif
  return std::nullopt;
}

void DevicePlace::Restored(QPoint device, QPoint logical, QPoint converted, QSize size) {
  device_ = device;
  logical_ = logical;
  converted_ = converted;
  size_ = size;
  asks_ = 0;
  asking_ = true;
}

PlaceStep DevicePlace::Reported(const QRect& shown) {
  if (!asking_) return PlaceStep::kNone;
  // Not at the size it was given (at a fractional scale either may be rounded a pixel the
  // other way): the window manager is still busy with the window, and where it has it now
  // says nothing yet. The toolkit's own size is no measure: it may still hold the
  // maximized size the window manager is taking the window from.
  if (std::abs(shown.width() - size_.width()) > 1 || std::abs(shown.height() - size_.height()) > 1)
    return PlaceStep::kNone;
  const QPoint corner = shown.topLeft();
  if (corner != *device_ && corner != converted_) {
    asking_ = false;
    return PlaceStep::kElsewhere;
  }
  if (corner == *device_ || asks_ >= kMostAsks) {
    asking_ = false;
    return PlaceStep::kNone;
  }
  ++asks_;
  return PlaceStep::kAsk;
}

QPoint DevicePlace::Of(const QWidget* window) {
  const QScreen* screen = ScreenOf(window);
  const QPoint logical = window->geometry().topLeft();
  std::optional<QPoint> shown = WindowSystemPosition(window);
  // Not yet where the program last heard the window is.
  if (shown && FromDevicePixels(*shown, screen) != logical) shown.reset();
  if (asking_ && logical == logical_) return *device_;
  if (shown) {
    shown_ = {*shown, logical};
    return *shown;
  }
  // Hidden, or not told of: where it was shown last, while the program has it there.
  if (shown_ && shown_->logical == logical) return shown_->device;
  return ToDevicePixels(logical, screen);
}

PlaceStep DevicePlace::Apply(QWidget* window) {
  if (!asking_ || !window->isVisible()) return PlaceStep::kNone;
  // Asked of the window system itself: the toolkit may not have heard yet of a move the
  // user made, and a place it still holds is no reason to move the window back.
  // A window system that does not tell where it shows the window cannot be asked either.
  const std::optional<QRect> shown = DeviceInside(window);
  if (!shown) {
    asking_ = false;
    return PlaceStep::kNone;
  }
  const PlaceStep step = Reported(*shown);
  if (step == PlaceStep::kAsk && !PlaceInside(window, *device_, std::nullopt)) asking_ = false;
  return step;
}
