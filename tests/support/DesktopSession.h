// A desktop as users have it, for tests that need one: an X server (Xvfb) on a display it
// chooses itself, with a window manager (openbox) that frames the windows. Both end with
// the object, or with the test program when that dies first.
#pragma once

#include <QList>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <string>

class QWidget;

class DesktopSession {
 public:
  // Starts both and returns once the window manager manages the windows mapped from then
  // on, or, bounded, once it is clear that there will be no desktop (see problem()). The
  // screen has the size `screen`.
  explicit DesktopSession(QSize screen = QSize(1280, 900));
  // A desktop of several monitors side by side on one screen, as the window manager and
  // the programs see them; the first is the primary one.
  explicit DesktopSession(const QList<QRect>& monitors);
  ~DesktopSession();
  DesktopSession(const DesktopSession&) = delete;
  DesktopSession& operator=(const DesktopSession&) = delete;

  // Why there is no desktop; empty when there is one. Tests skip with it.
  const std::string& problem() const { return problem_; }
  // The display, as DISPLAY takes it (":N").
  const QString& display() const { return display_; }
  // The environment of a program shown on this desktop: this one's, on its display through
  // the X platform, without the leak checker (the X libraries keep caches of their own to
  // the end); the address checker's other settings stay as the run has them.
  QProcessEnvironment programEnvironment() const;

 private:
  void start(QSize screen, const QList<QRect>& monitors);
  bool startServer(const QString& xvfb, QSize screen, bool keepAfterLastClient);
  bool setMonitors(const QString& xrandr, const QList<QRect>& monitors);
  void startWindowManager(const QString& openbox, const QString& xprop);

  QProcess server_;
  QProcess windowManager_;
  QString display_;
  std::string problem_;
};

// ---- In a program shown on such a desktop ----
// The X server and the window manager are asked and driven by their own tools, which the
// program waits for without handling its own events: as when a user acts on a window
// while the program is busy.

// What the X server has of the window of `window` (in the screen's pixels).
struct ServerWindow {
  bool viewable = false;    // mapped, with its parents
  QPoint inside;            // the corner of its inside
  QSize size;               // the size of its inside
  QMargins frame;           // the window manager's frame around it, none before it has one
  bool maximized = false;   // the window manager has it maximized
};
ServerWindow AskServer(const QWidget& window);
// Asks the X server until `holds` says yes of what it has of `window`, for at most a
// minute; answers the last that was said. Nothing of the program runs meanwhile.
ServerWindow WaitOnServer(const QWidget& window, const std::function<bool(const ServerWindow&)>& holds);
// As a user does with the mouse on the title bar of `window`, which `at` describes:
// drags it by `by` until the window manager has it where `dropped` says it is, and lets
// go; or double-clicks it (the window manager then maximizes or restores it). False
// when the tool failed or the window never followed.
bool DragByTitleBar(const QWidget& window, const ServerWindow& at, QPoint by,
                    const std::function<bool(QPoint inside)>& dropped);
bool DoubleClickTitleBar(const ServerWindow& at);
// As a user picks Move (or Resize) from the window menu of `window` and presses the arrow
// `key` until the window manager has the window where `done` says (to resize, the first
// arrow picks the edge), then Return to let go. Answers what the server has of the window
// then; false in `ok` when a tool failed or the window manager never did.
ServerWindow MoveWithKeys(const QWidget& window, bool resize, const QString& key,
                          const std::function<bool(const ServerWindow&)>& done, bool* ok);
