// Where a window opens and what of its place is kept: the size and place saved under a
// name, restored on the screen's own pixels (DevicePlacement), the maximized state, and
// the window manager's frame brought onto the screen once it is known. The rules that
// judge a place and a frame are free functions on rectangles, which need no window system.
#pragma once

#include "ui/desktop/DevicePlacement.h"

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QScreen;
class QTimer;
class QWidget;

// ---- Rules on rectangles ----

// Each side of two frames as wide as the wider of the two; either may be missing.
std::optional<QMargins> WiderFrame(const std::optional<QMargins>& a, const std::optional<QMargins>& b);
// Where the inside of a window may lie within `area` (a screen's available area, panels
// and docks left out) so that its `frame` stays within it, at the screen's scale `ratio`.
QRect RoomWithin(const QRect& area, qreal ratio, const QMargins& frame);
// Where a window whose inside is `inside` and whose frame is `frame` goes so that its
// frame lies within `area` at the screen's scale `ratio`: where it does already, that
// very place; else moved, and shrunk where it must (never below `minimum` where the area
// has room for it).
QRect FrameWithin(const QRect& inside, const QMargins& frame, const QRect& area, qreal ratio, QSize minimum);
// Whether a window whose inside is `inside` and whose frame is `framed` (the inside
// itself while the window manager has not framed it) has a place to keep: not pushed
// past the screen's left or top edge, nor at the screen's corner where an unframed window
// waits to be placed. A frame at the screen's edge is on the screen: a window as wide as
// its screen has it there.
bool PlaceIsKept(const QRect& inside, const QRect& framed);
// Whether a window with the inside `inside` and `frame` around it has the size a window
// manager gives a window it maximizes in `area`: its inside within the area, its frame
// past it on both axes. A window manager drops the frame's edges of a maximized window
// and gives their room to the inside; a size the user gives keeps the frame within the
// area. (At a fractional `ratio` the sides are rounded each to whole pixels of the
// program's: a pixel past the area is rounding.)
bool FramedPastItsArea(QSize inside, const QMargins& frame, QSize area, qreal ratio);
// What the window system's report of a window at `shown` says of the program's request to
// put the window's inside at `asked`, made while it lay at `from` (all in the screen's
// pixels; at a fractional scale a side may be rounded a pixel either way): the window is
// there; it is still, or again, where the request found it: the window system passed over
// that very request; or it is anywhere else: the user, or the window manager on its own,
// put it there, and that is where it stays.
enum class Answer { kThere, kPassedOver, kElsewhere };
Answer AnswerTo(const QRect& from, const QRect& asked, const QRect& shown);

// ---- Windows and screens ----

// The screen a window opens on: its parent's, or the one it was given.
QScreen* OpeningScreen(const QWidget* window);
// The frame the window manager puts around `window`, or nothing while it has none.
std::optional<QMargins> FrameAround(const QWidget* window);
// The frame around the program's framed windows that can be resized, each side as wide
// as the widest; nothing before one is framed.
std::optional<QMargins> KnownWindowFrame();
// Whether a window manager frames the program's windows: one of them shows a frame.
bool WindowsAreFramed();
// Where a window's inside may lie on `screen` within the frame known, or before one is
// known, room for a title bar and borders.
QRect RoomOnScreen(const QScreen* screen);
// The screen a window lies on: the one that holds the most of it once it is on the
// screen or was given its place, before that the one it opens on.
QScreen* ScreenOfWindow(const QWidget* window);
// The room of the screen `widget` lies on, with its own frame once it has one, when it is
// a window; none for a page.
QRect RoomForWindow(const QWidget* widget);
// Moves a window in its normal state, and shrinks it where it must, into the room of its
// screen.
void KeepInRoom(QWidget* window);

// ---- One window's placement ----

// The placement of one window: restores what was saved and saves what the user does,
// from the window's events as its DialogLayout hands them on.
class WindowPlacing : public QObject {
  Q_OBJECT

 public:
  // How the window's layout sizes it, for a saved size to respect.
  struct Sizing {
    QSize least;  // a saved size is never smaller
    bool resizableWidth = true;
    bool resizableHeight = true;
  };

  explicit WindowPlacing(QWidget* window);
  ~WindowPlacing() override;

  // Applies the saved size and place (and maximized state, where `maximizedValueName` is
  // not empty) and saves them from now on.
  void restore(const QString& sizeValueName, const QString& positionValueName, const QString& maximizedValueName,
               const Sizing& sizing);
  // A window with no placement of its own keeps the size the user gives it under
  // `sizeValueName`.
  void restoreSize(const QString& sizeValueName, QSize least);
  bool keepsSize() const { return !sizeValueName_.isEmpty(); }
  void flush();
  void saveSoon();

  // The window's events, once it has shown (`shown` the first time and whenever it shows
  // again). `frameWanted`: the window waits for its own frame to be known.
  void shown(bool frameWanted);
  void resized();
  void moved();
  void stateChanged(bool fromWindowSystem);
  void hidden() { writePending(); }

  // Told when the window's own frame is first known, before its frame is brought onto
  // its screen: a window its screen cut short may take the room that frame leaves.
  std::function<void(const QMargins& frame)> frameKnown;

  bool sizeChanged() const { return sizeChanged_; }
  bool awaitingFrame() const { return frameChecksLeft_ > 0; }
  // The window system is still asked to put the window on its saved pixel.
  bool askingForPlace() const { return devicePlace_.Asking(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void keepFrameOnScreen();
  // Once the window was brought onto its screen: asks the window system again only where
  // it shows that it passed over that request (AnswerTo).
  void confirmBrought();
  // The user (or the window manager on its own) put the window where it is: the program
  // asks the window system for no place of its own from now on.
  void endAsking();
  // Asks the window system for the window's saved pixel where its report calls for it.
  void applyDevicePlace();
  void startFrameChecks();
  void writePending();
  void noteNormalGeometry();
  void commitNormalGeometry();
  bool inNormalState() const;
  // In its normal state, with a size and place of that state: not the maximized ones a
  // window manager may send before it says that the window is maximized.
  bool hasNormalGeometry() const;
  bool placeIsKept() const;
  // The place of the window's inside as it is saved.
  uint32_t packedInsidePosition();
  // Puts the window on the pixel of its saved place once it shows there (DevicePlace).
  void applyDevicePlaceSoon();

  QWidget* window_;
  QString sizeValueName_;
  QString positionValueName_;
  QString maximizedValueName_;
  bool restoring_ = false;
  bool sizeChanged_ = false;
  bool pendingSize_ = false;
  bool pendingPosition_ = false;
  uint32_t pendingSizeValue_ = 0;
  uint32_t pendingPositionValue_ = 0;
  uint32_t storedSizeValue_ = 0;  // what the store holds, so unchanged values are not rewritten
  uint32_t storedPositionValue_ = 0;
  uint32_t storedMaximizedValue_ = 0;
  // The saved place the window was given, in the screen's pixels.
  DevicePlace devicePlace_;
  bool applyQueued_ = false;
  // The window's geometry in its normal state: the last the window system reported while
  // it said the window was in that state. A window manager that maximizes a window may
  // send its new size and place before its new state, in the same batch of notices: what
  // a batch reports is kept only once the whole batch is handled (noticedNormal_ until
  // then), and dropped when the maximized state came in it.
  struct NormalPlacement {
    QRect geometry;
    bool onScreen = false;  // its place is one to keep (its frame on the screen)
    uint32_t position = 0;  // its place as saved (packedInsidePosition)
  };
  NormalPlacement latestNormal_;
  NormalPlacement noticedNormal_;
  // The frame around the window in its normal state, each side as wide as it was seen.
  std::optional<QMargins> normalFrame_;
  bool commitQueued_ = false;
  bool shown_ = false;
  QTimer* saveTimer_ = nullptr;
  // A saved placement was kept before the window manager's frame was known: once it is,
  // a frame that reaches past the screen brings the window back onto it.
  QTimer* frameTimer_ = nullptr;
  int frameChecksLeft_ = 0;
  int unshownChecksLeft_ = 0;
  // The window showed maximized: its normal place, which the window system gives it when
  // the user restores it, is brought onto the screen with its frame then.
  bool frameOnRestore_ = false;
  // Where the program asks the window system to have the window; one state for every
  // request, so that the user's own move ends all of them:
  // - devicePlace_ asks for the window's saved pixel;
  // - broughtTo_: where the window was brought with its frame on the screen, in the
  //   screen's pixels, until the window system has it there, from broughtFrom_ (where it
  //   lay when it was asked), and how often it may still be asked again;
  // - usersPlace_: the window was moved or resized where the program did not ask: nothing
  //   is asked any more.
  std::optional<QRect> broughtTo_;
  QRect broughtFrom_;
  int bringsLeft_ = 0;
  bool usersPlace_ = false;
};
