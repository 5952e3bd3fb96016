#include "ui/desktop/WindowPlacing.h"

#include "core/settings/SettingsStore.h"
#include "core/settings/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace {

// Placement writes go to a file on disk; a drag sends many resize events, so the last
// values are written once the drag pauses, and at the latest when the window hides.
constexpr int kPlacementSaveDelayMs = 250;
// How long after showing a window, and how often, its frame is looked for.
constexpr int kFrameCheckMs = 50;
constexpr int kFrameChecks = 60;
// How often at most a window is looked at before it shows, or while it still has the size
// of a maximized window after the user restored it: a window system may never say that a
// window it shows is exposed.
constexpr int kUnshownFrameChecks = 600;

// A window brought onto its screen that the window system has not put there after this
// many checks is asked for again, a few times.
constexpr int kChecksBeforeAskingAgain = 10;
constexpr int kBringAgain = 3;

constexpr Qt::WindowStates kNotNormal = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;

const char16_t* Utf16(const QString& text) { return reinterpret_cast<const char16_t*>(text.utf16()); }

bool Fractional(qreal ratio) { return ratio != std::floor(ratio); }

}  // namespace

// ---- Rules on rectangles ----

std::optional<QMargins> WiderFrame(const std::optional<QMargins>& a, const std::optional<QMargins>& b) {
  if (!a || !b) return a ? a : b;
  return QMargins(std::max(a->left(), b->left()), std::max(a->top(), b->top()), std::max(a->right(), b->right()),
                  std::max(a->bottom(), b->bottom()));
}

QRect RoomWithin(const QRect& area, qreal ratio, const QMargins& frame) {
  QRect room = area - frame;
  // At a fractional scale the area and the frame's sides are each rounded to whole
  // pixels of the program's: a pixel less each way keeps the frame within the area. At a
  // whole scale they are exact, or the frame rounded up.
  if (Fractional(ratio)) room.adjust(0, 0, -1, -1);
  return room;
}

QRect FrameWithin(const QRect& inside, const QMargins& frame, const QRect& area, qreal ratio, QSize minimum) {
  if (!area.isValid()) return inside;
  QRect room = area - frame;
  // At a fractional scale the window's place and its frame's sides are each rounded to
  // the screen's pixels: a pixel of the program's in from each edge keeps the frame on the
  // screen however they round.
  if (Fractional(ratio)) room.adjust(1, 1, -1, -1);
  if (room.contains(inside)) return inside;
  return ClampPlacement(inside, minimum, room);
}

bool PlaceIsKept(const QRect& inside, const QRect& framed) {
  if (framed == inside) return framed.x() > 0 && framed.y() > 0;
  return framed.x() >= 0 && framed.y() >= 0;
}

bool FramedPastItsArea(QSize inside, const QMargins& frame, QSize area, qreal ratio) {
  const QSize framed = inside + QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
  const int rounding = Fractional(ratio) ? 1 : 0;
  return inside.width() <= area.width() + rounding && inside.height() <= area.height() + rounding &&
         framed.width() > area.width() + rounding && framed.height() > area.height() + rounding;
}

Answer AnswerTo(const QRect& from, const QRect& asked, const QRect& shown) {
  const auto near = [](const QRect& a, const QRect& b) {
    return std::abs(a.x() - b.x()) <= 1 && std::abs(a.y() - b.y()) <= 1 && std::abs(a.width() - b.width()) <= 1 &&
           std::abs(a.height() - b.height()) <= 1;
  };
  if (near(shown, asked)) return Answer::kThere;
  if (shown == from) return Answer::kPassedOver;
  return Answer::kElsewhere;
}

// ---- Windows and screens ----

namespace {

// Whether the window system has `window` where the program has it, at its size, or does
// not tell: what the program last heard of the window may be behind what the window
// manager did with it since (restored it from maximized, the user dragged it).
bool ShownWhereTheProgramHasIt(const QWidget* window) {
  const std::optional<QRect> inside = DeviceInside(window);
  if (!inside) return true;
  const QSize size = (QSizeF(window->size()) * window->devicePixelRatioF()).toSize();
  // (At a fractional scale either may be rounded a pixel the other way.)
  return FromDevicePixels(inside->topLeft(), window->screen()) == window->geometry().topLeft() &&
         std::abs(inside->width() - size.width()) <= 1 && std::abs(inside->height() - size.height()) <= 1;
}

}  // namespace

QScreen* OpeningScreen(const QWidget* window) {
  if (const QWidget* parent = window->parentWidget()) return parent->window()->screen();
  return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// Asked of the window system: a widget keeps the frame it saw at its last move or resize,
// none when those came before the window manager framed it, and then has none however
// long the frame is there.
std::optional<QMargins> FrameAround(const QWidget* window) {
  const QWindow* handle = window->windowHandle();
  const QMargins frame = handle ? handle->frameMargins() : QMargins();
  if (frame.isNull()) return std::nullopt;
  return frame;
}

// A window that cannot be resized may lack the edges others are dragged by: a window
// given its frame would reach past the screen.
std::optional<QMargins> KnownWindowFrame() {
  std::optional<QMargins> widest;
  for (const QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible() || window->minimumSize() == window->maximumSize()) continue;
    widest = WiderFrame(widest, FrameAround(window));
  }
  return widest;
}

bool WindowsAreFramed() {
  for (const QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && FrameAround(window)) return true;
  return false;
}

QRect RoomOnScreen(const QScreen* screen) {
  if (!screen) return {};
  return RoomWithin(screen->availableGeometry(), screen->devicePixelRatio(),
                    KnownWindowFrame().value_or(QMargins(8, 36, 8, 8)));
}

// (A window grown past its monitor's edge may have its middle on none.)
QScreen* ScreenOfWindow(const QWidget* window) {
  if (window->testAttribute(Qt::WA_Mapped) || window->testAttribute(Qt::WA_Moved)) {
    QScreen* most = nullptr;
    qint64 mostArea = 0;
    for (QScreen* screen : QGuiApplication::screens()) {
      const QRect common = screen->geometry() & window->geometry();
      const qint64 area = qint64(common.width()) * common.height();
      if (area > mostArea) {
        most = screen;
        mostArea = area;
      }
    }
    if (most) return most;
  }
  return OpeningScreen(window);
}

QRect RoomForWindow(const QWidget* widget) {
  if (!widget->isWindow()) return {};
  // Its own frame, once it has one: a window that cannot be resized may have a narrower
  // one than the others.
  const QScreen* screen = ScreenOfWindow(widget);
  const std::optional<QMargins> own = FrameAround(widget);
  if (!screen || !own) return RoomOnScreen(screen);
  return RoomWithin(screen->availableGeometry(), screen->devicePixelRatio(), *own);
}

void KeepInRoom(QWidget* window) {
  if (window->windowState() & kNotNormal) return;
  const QRect room = RoomForWindow(window);
  if (!room.isValid() || room.contains(window->geometry())) return;
  window->setGeometry(ClampPlacement(window->geometry(), window->minimumSize(), room));
}

// ---- One window's placement ----

WindowPlacing::WindowPlacing(QWidget* window) : QObject(window), window_(window) {
  saveTimer_ = new QTimer(this);
  saveTimer_->setSingleShot(true);
  saveTimer_->setInterval(kPlacementSaveDelayMs);
  connect(saveTimer_, &QTimer::timeout, this, &WindowPlacing::writePending);
  frameTimer_ = new QTimer(this);
  frameTimer_->setInterval(kFrameCheckMs);
  connect(frameTimer_, &QTimer::timeout, this, &WindowPlacing::keepFrameOnScreen);
}

WindowPlacing::~WindowPlacing() { writePending(); }

void WindowPlacing::restore(const QString& sizeValueName, const QString& positionValueName,
                            const QString& maximizedValueName, const Sizing& sizing) {
  sizeValueName_ = sizeValueName;
  positionValueName_ = positionValueName;
  maximizedValueName_ = maximizedValueName;

  uint32_t sizeValue = 0;
  uint32_t positionValue = 0;
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, Utf16(sizeValueName_), &sizeValue);
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, Utf16(positionValueName_), &positionValue);

  storedSizeValue_ = sizeValue;
  storedPositionValue_ = positionValue;
  restoring_ = true;
  if (sizeValue != 0) {
    const PlacementPair size = UnpackPlacement(sizeValue);
    const QSize minimum = window_->minimumSize();
    int width = std::max(size.low, sizing.least.width());
    int height = std::max(size.high, sizing.least.height());
    // A dimension that may not grow stays at its minimum whatever was saved.
    if (!sizing.resizableWidth) width = minimum.width();
    if (!sizing.resizableHeight) height = minimum.height();
    window_->resize(width, height);
  }
  QPoint position = window_->geometry().topLeft();
  const PlacementPair stored = UnpackPlacement(positionValue);
  const QPoint savedDevice(stored.low, stored.high);
  const QScreen* screen = nullptr;
  if (positionValue != 0) {
    screen = ScreenAtDevicePixel(savedDevice);
    position = FromDevicePixels(savedDevice, screen ? screen : OpeningScreen(window_));
  }
  const QPoint savedPosition = position;
  // Saved or not, the size fits the screen the window opens on (a default size set in code
  // too), and a saved place lies on it.
  if (!screen) screen = OpeningScreen(window_);
  // A saved place was taken with the real frame around the window. Before any window of
  // the program shows that frame, a guess at it would shrink and move a window saved
  // filling the screen on every start: the inside is kept within the screen's area, and
  // the frame is looked at once the window shows with it.
  const bool frameUnknown = positionValue != 0 && screen && !KnownWindowFrame();
  const QRect room = frameUnknown ? screen->availableGeometry() : RoomOnScreen(screen);
  frameChecksLeft_ = frameUnknown ? kFrameChecks : 0;
  if (room.isValid()) {
    // Saved on another screen than its parent's, a smaller one, the window yields to it.
    window_->setMinimumSize(window_->minimumSize().boundedTo(room.size()));
    const QRect clamped = ClampPlacement(QRect(position, window_->size()), window_->minimumSize(), room);
    window_->resize(clamped.size());
    position = clamped.topLeft();
  }
  // A window of its own with no place saved opens in the middle of the room (a dialog
  // opens over its parent): left to itself it may be put with its title bar above the
  // screen's edge on a scaled screen.
  bool placed = positionValue != 0;
  if (!placed && !window_->parentWidget() && room.isValid()) {
    position = room.topLeft() + QPoint((room.width() - window_->width()) / 2, (room.height() - window_->height()) / 2);
    placed = true;
  }
  // The inside of the window is placed, not its frame: the window manager draws the
  // frame around it, so the place does not depend on whether the frame was known when
  // the position was saved.
  if (placed) window_->setGeometry(QRect(position, window_->size()));
  // A place kept where it was saved is that very pixel, once the window shows.
  if (positionValue != 0 && position == savedPosition)
    devicePlace_.Restored(savedDevice, position, ToDevicePixels(position, screen),
                          (QSizeF(window_->size()) * screen->devicePixelRatio()).toSize());
  // Maximized on top of the normal placement, which the window keeps for when the user
  // restores it.
  if (!maximizedValueName_.isEmpty()) {
    uint32_t maximized = 0;
    ReadPlacementValue(ProductKeyPath, kWindowsSubKey, Utf16(maximizedValueName_), &maximized);
    storedMaximizedValue_ = maximized;
    if (maximized == 1) window_->setWindowState(window_->windowState() | Qt::WindowMaximized);
  }
  restoring_ = false;
  sizeChanged_ = false;
}

void WindowPlacing::restoreSize(const QString& sizeValueName, QSize least) {
  sizeValueName_ = sizeValueName;
  uint32_t sizeValue = 0;
  ReadPlacementValue(ProductKeyPath, kWindowsSubKey, Utf16(sizeValueName_), &sizeValue);
  storedSizeValue_ = sizeValue;
  if (sizeValue == 0) return;
  // As a saved placement: never below the first size, within the screen's room.
  const PlacementPair saved = UnpackPlacement(sizeValue);
  QSize size(std::max(saved.low, least.width()), std::max(saved.high, least.height()));
  const QRect room = RoomForWindow(window_);
  if (room.isValid()) size = size.boundedTo(room.size());
  restoring_ = true;
  window_->resize(size);
  restoring_ = false;
}

void WindowPlacing::shown(bool frameWanted) {
  if (!shown_) {
    // A window given its place before its size yielded to the screen (a dialog over its
    // parent) is moved to where it fits.
    if (frameChecksLeft_ == 0 && window_->isWindow() && window_->testAttribute(Qt::WA_Moved)) KeepInRoom(window_);
    // Under a window manager the frame is known only once the window shows with it; a
    // window placed by the toolkit over its parent can then reach past the screen's edge
    // by the frame's rounding, and is brought back.
    if (frameChecksLeft_ == 0 && window_->isWindow() && window_->parentWidget() &&
        !window_->testAttribute(Qt::WA_Moved) && WindowsAreFramed())
      frameChecksLeft_ = kFrameChecks;
    // A window its screen cut short may get more once its own frame is known.
    if (frameChecksLeft_ == 0 && window_->isWindow() && WindowsAreFramed() && frameWanted)
      frameChecksLeft_ = kFrameChecks;
  }
  shown_ = true;
  if (devicePlace_.Asking() && window_->windowHandle()) window_->windowHandle()->installEventFilter(this);
  if (inNormalState()) {
    noteNormalGeometry();
  } else if (window_->isWindow() && !sizeValueName_.isEmpty()) {
    // A window that opens maximized is placed by the window system: its maximized size is
    // not brought into the screen. Its normal place, kept while the frame was unknown, is
    // once the user restores it.
    frameOnRestore_ = true;
    frameChecksLeft_ = 0;
  } else {
    frameChecksLeft_ = 0;
  }
  if (frameChecksLeft_ > 0) startFrameChecks();
}

void WindowPlacing::startFrameChecks() {
  if (usersPlace_) {
    frameChecksLeft_ = 0;
    return;
  }
  if (frameChecksLeft_ <= 0) frameChecksLeft_ = kFrameChecks;
  unshownChecksLeft_ = kUnshownFrameChecks;
  frameTimer_->start();
}

bool WindowPlacing::eventFilter(QObject* watched, QEvent* event) {
  // Shown where the window manager put it: on the pixel of its saved place from now.
  if (event->type() == QEvent::Expose && watched == window_->windowHandle() && devicePlace_.Asking())
    applyDevicePlaceSoon();
  return QObject::eventFilter(watched, event);
}

void WindowPlacing::keepFrameOnScreen() {
  // A window manager frames a window and places it before it shows it: until the window
  // shows, a frame already known may sit around a place the window is about to leave. The
  // checks are counted from then, however long a busy machine takes to show it. Restored
  // from maximized, the window may still have the maximized size on the screen a moment,
  // and the toolkit, which kept the normal size all along, may hear nothing of the change:
  // its frame is judged once the window system has it where and as large as the program
  // has it.
  const QWindow* handle = window_->windowHandle();
  if (!window_->isVisible() || !inNormalState()) {
    frameChecksLeft_ = 0;
    broughtTo_.reset();
    frameTimer_->stop();
    return;
  }
  if (broughtTo_) {
    confirmBrought();
    return;
  }
  // What the window system reported is judged once the toolkit has handed it on: until
  // then the window may still have, say, the maximized size and place it is leaving, and
  // a busy machine may run this check before those notices.
  const bool waiting = !handle || !handle->isExposed() || handle->geometry() != window_->geometry() ||
                       !ShownWhereTheProgramHasIt(window_);
  if (waiting && --unshownChecksLeft_ > 0) return;
  // Restored from maximized, the window may come back to the place it had without the
  // toolkit telling of a move: the window system is asked for its saved pixel from here.
  if (devicePlace_.Asking() && !devicePlace_.AskedYet()) applyDevicePlace();
  if (usersPlace_) return;
  const std::optional<QMargins> frame = FrameAround(window_);
  if (!frame && --frameChecksLeft_ > 0) return;
  frameChecksLeft_ = 0;
  frameTimer_->stop();
  const QScreen* screen = window_->screen();
  if (!frame || !screen) return;
  if (frameKnown) frameKnown(*frame);
  // Only a frame that does not fit is brought back: a placement that fits stays as saved.
  // Judged in the screen's pixels where the window system tells: a frame at the screen's
  // edge is on the screen, though the toolkit's rounded pixels may put it a pixel past.
  // While the window system is asked for the saved pixel, the window may still lie on the
  // pixel beside it: its frame is judged where it is asked to be.
  const std::optional<QRect> deviceFrame = DeviceFrame(window_, devicePlace_.Asked());
  const bool fits = deviceFrame ? DeviceArea(screen).contains(*deviceFrame)
                                : screen->availableGeometry().contains(window_->geometry() + *frame);
  if (fits) return;
  devicePlace_.Drop();
  const QRect within = FrameWithin(window_->geometry(), *frame, screen->availableGeometry(), screen->devicePixelRatio(),
                                   window_->minimumSize());
  // Where the window lies as it is asked: a report of it there later is the window
  // system passing over the request, anywhere else the user's move.
  broughtFrom_ = DeviceInside(window_).value_or(QRect());
  window_->setGeometry(within);
  broughtTo_ = QRect(ToDevicePixels(within.topLeft(), screen), (QSizeF(within.size()) * screen->devicePixelRatio()).toSize());
  bringsLeft_ = kBringAgain;
  frameChecksLeft_ = kFrameChecks;
  frameTimer_->start();
}

// A window manager busy with the window itself (restoring it from maximized as the user
// asked) may pass over the program's request: the window is still, or again, where the
// request found it, and is asked for again, a few times. Anywhere else it was put by the
// user, who may take it as soon as it shows: where the user leaves it, it stays.
void WindowPlacing::confirmBrought() {
  const std::optional<QRect> inside = DeviceInside(window_);
  const Answer answer = inside ? AnswerTo(broughtFrom_, *broughtTo_, *inside) : Answer::kThere;
  if (answer == Answer::kElsewhere) {
    endAsking();
    return;
  }
  if (answer == Answer::kThere || --frameChecksLeft_ <= 0) {
    frameChecksLeft_ = 0;
    broughtTo_.reset();
    frameTimer_->stop();
    return;
  }
  if (frameChecksLeft_ % kChecksBeforeAskingAgain == 0 && bringsLeft_ > 0) {
    --bringsLeft_;
    if (!PlaceInsideAt(window_, *broughtTo_)) bringsLeft_ = 0;
  }
}

void WindowPlacing::endAsking() {
  usersPlace_ = true;
  devicePlace_.Drop();
  broughtTo_.reset();
  frameChecksLeft_ = 0;
  frameOnRestore_ = false;
  frameTimer_->stop();
}

void WindowPlacing::applyDevicePlace() {
  if (devicePlace_.Apply(window_) == PlaceStep::kElsewhere) endAsking();
}

bool WindowPlacing::hasNormalGeometry() const {
  if (!inNormalState()) return false;
  // The frame is the one the window has in its normal state: once the window manager has
  // sent the maximized size, the window system may already report the smaller frame of a
  // maximized window.
  const std::optional<QMargins> frame = WiderFrame(normalFrame_, FrameAround(window_));
  const QScreen* screen = window_->screen();
  return !frame || !screen ||
         !FramedPastItsArea(window_->size(), *frame, screen->availableGeometry().size(), screen->devicePixelRatio());
}

bool WindowPlacing::placeIsKept() const { return PlaceIsKept(window_->geometry(), window_->frameGeometry()); }

// Positions are those of the window's inside, which do not change when the window
// manager's frame becomes known, in the screen's pixels (DevicePlacement.h).
uint32_t WindowPlacing::packedInsidePosition() {
  const QPoint device = devicePlace_.Of(window_);
  return PackPlacement(device.x(), device.y());
}

void WindowPlacing::noteNormalGeometry() {
  // A window manager may send the maximized size and place well before the maximized
  // state, in a batch of notices of their own on a busy machine: not what the window
  // returns to.
  if (!hasNormalGeometry()) return;
  normalFrame_ = WiderFrame(normalFrame_, FrameAround(window_));
  noticedNormal_ = {window_->geometry(), placeIsKept(), packedInsidePosition()};
  if (commitQueued_) return;
  // Posted events are handled once the window system's notices at hand all are.
  commitQueued_ = true;
  QMetaObject::invokeMethod(this, &WindowPlacing::commitNormalGeometry, Qt::QueuedConnection);
}

void WindowPlacing::commitNormalGeometry() {
  commitQueued_ = false;
  if (noticedNormal_.geometry.isValid()) latestNormal_ = noticedNormal_;
  noticedNormal_ = {};
}

void WindowPlacing::resized() {
  if (restoring_ || sizeValueName_.isEmpty()) return;
  sizeChanged_ = true;
  if (!hasNormalGeometry()) {
    sizeChanged_ = false;
    return;
  }
  noteNormalGeometry();
  pendingSize_ = true;
  pendingSizeValue_ = PackPlacement(window_->width(), window_->height());
  // A resize from the left or top edge moves the window too. The window system may give a
  // window its size a step before its place (restored, it has its normal size at its
  // maximized place for a moment): the place is read again when it is written.
  if (!positionValueName_.isEmpty() && placeIsKept()) {
    pendingPosition_ = true;
    pendingPositionValue_ = packedInsidePosition();
  }
  sizeChanged_ = false;
  saveTimer_->start();
}

void WindowPlacing::applyDevicePlaceSoon() {
  if (applyQueued_) return;
  applyQueued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        applyQueued_ = false;
        if (hasNormalGeometry()) applyDevicePlace();
      },
      Qt::QueuedConnection);
}

void WindowPlacing::moved() {
  if (restoring_ || positionValueName_.isEmpty()) return;
  if (!hasNormalGeometry()) return;
  // Back at its restored place from a maximized state, say, or moved by the user.
  if (devicePlace_.Asking()) applyDevicePlaceSoon();
  noteNormalGeometry();
  if (placeIsKept()) {
    pendingPosition_ = true;
    pendingPositionValue_ = packedInsidePosition();
    saveTimer_->start();
  }
}

void WindowPlacing::stateChanged(bool fromWindowSystem) {
  if (restoring_ || sizeValueName_.isEmpty()) return;
  const Qt::WindowStates state = window_->windowState();
  // Minimized, the window still returns to the state it had.
  if (state & Qt::WindowMinimized) return;
  if (state & (Qt::WindowMaximized | Qt::WindowFullScreen)) {
    // Maximized by the window system, the window may have been sent its maximized size
    // and place in the same batch of notices as the state, before it: not a size it
    // returns to. Maximized by the program, what was reported before is the window's own.
    if (fromWindowSystem) noticedNormal_ = {};
    else commitNormalGeometry();
    // What the window returns to is kept, not what it has now.
    const QRect normal = latestNormal_.geometry;
    pendingSize_ = normal.isValid();
    pendingPosition_ = normal.isValid() && !positionValueName_.isEmpty() && latestNormal_.onScreen;
    if (pendingSize_) pendingSizeValue_ = PackPlacement(normal.width(), normal.height());
    if (pendingPosition_) pendingPositionValue_ = latestNormal_.position;
    writePending();
  } else {
    // Back in its normal state: the geometry it has now, unless the window system still
    // sends the one it gives it.
    noteNormalGeometry();
    if (devicePlace_.Asking()) applyDevicePlaceSoon();
    if (frameOnRestore_ && shown_) {
      frameOnRestore_ = false;
      startFrameChecks();
    }
  }
  if (maximizedValueName_.isEmpty()) return;
  const uint32_t maximized = (state & Qt::WindowMaximized) ? 1 : 0;
  if (maximized == storedMaximizedValue_) return;
  WritePlacementValue(ProductKeyPath, kWindowsSubKey, Utf16(maximizedValueName_), maximized);
  storedMaximizedValue_ = maximized;
}

bool WindowPlacing::inNormalState() const { return !(window_->windowState() & kNotNormal); }

void WindowPlacing::writePending() {
  saveTimer_->stop();
  // The values are read now, not when the events came: the first moves of a window that
  // a window manager maps arrive before it has placed the window.
  if (shown_ && hasNormalGeometry()) {
    if (pendingSize_) pendingSizeValue_ = PackPlacement(window_->width(), window_->height());
    if (pendingPosition_ && placeIsKept()) pendingPositionValue_ = packedInsidePosition();
  }
  const bool writeSize = pendingSize_ && pendingSizeValue_ != storedSizeValue_;
  const bool writePosition = pendingPosition_ && pendingPositionValue_ != storedPositionValue_;
  // Size and position in one durable write.
  std::optional<RegistryWriteBatch> batch;
  if (writeSize && writePosition) batch.emplace();
  if (writeSize) {
    WritePlacementValue(ProductKeyPath, kWindowsSubKey, Utf16(sizeValueName_), pendingSizeValue_);
    storedSizeValue_ = pendingSizeValue_;
  }
  if (writePosition) {
    WritePlacementValue(ProductKeyPath, kWindowsSubKey, Utf16(positionValueName_), pendingPositionValue_);
    storedPositionValue_ = pendingPositionValue_;
  }
  pendingSize_ = false;
  pendingPosition_ = false;
}

void WindowPlacing::flush() { writePending(); }

void WindowPlacing::saveSoon() {
  if (sizeValueName_.isEmpty() || !hasNormalGeometry()) return;
  pendingSize_ = true;
  pendingSizeValue_ = PackPlacement(window_->width(), window_->height());
  if (!positionValueName_.isEmpty() && placeIsKept()) {
    pendingPosition_ = true;
    pendingPositionValue_ = packedInsidePosition();
  }
  saveTimer_->start();
}
