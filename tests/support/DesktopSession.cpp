#include "support/DesktopSession.h"

#include "support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// How long each of the two may take to come up, on a machine busy with other tests.
constexpr int kStartLimitMs = 60000;
constexpr int kWindowManagerAttempts = 3;

std::string Text(const QByteArray& bytes) { return bytes.trimmed().right(600).toStdString(); }

}  // namespace

DesktopSession::DesktopSession(QSize screen) { start(screen, {}); }

DesktopSession::DesktopSession(const QList<QRect>& monitors) {
  QRect screen;
  for (const QRect& monitor : monitors) screen |= monitor;
  start(screen.size(), monitors);
}

void DesktopSession::start(QSize screen, const QList<QRect>& monitors) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
  if (xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty()) {
    problem_ = "Xvfb, openbox or xprop is not installed (scripts/install-deps installs them)";
    return;
  }
  const QString xrandr = QStandardPaths::findExecutable(QStringLiteral("xrandr"));
  if (!monitors.isEmpty() && xrandr.isEmpty()) {
    problem_ = "xrandr is not installed (scripts/install-deps installs it)";
    return;
  }
  // The monitors are set before the window manager comes, which reads them as it starts;
  // the server keeps them though the setting client is gone by then.
  if (startServer(xvfb, screen, !monitors.isEmpty()) && (monitors.isEmpty() || setMonitors(xrandr, monitors)))
    startWindowManager(openbox, xprop);
}

DesktopSession::~DesktopSession() {
  StopProcess(windowManager_);
  StopProcess(server_);
}

bool DesktopSession::startServer(const QString& xvfb, QSize screen, bool keepAfterLastClient) {
  // The server takes a free display itself and writes its number once it takes
  // connections: no number is guessed, and none can be taken by another server between a
  // look and the start.
  EndWithTestProgram(server_);
  QStringList arguments{QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                        QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                        QStringLiteral("tcp")};
  // A server resets when its last client leaves, and forgets what was set on it.
  if (keepAfterLastClient) arguments << QStringLiteral("-noreset");
  server_.start(xvfb, arguments);
  const QDeadlineTimer deadline(kStartLimitMs);
  QByteArray number;
  while (!number.contains('\n') && server_.waitForReadyRead(int(deadline.remainingTime())))
    number += server_.readAllStandardOutput();
  bool named = false;
  const int display = number.trimmed().toInt(&named);
  if (!number.contains('\n') || !named) {
    problem_ = "Xvfb named no display within a minute: " + Text(server_.readAllStandardError());
    StopProcess(server_);
    return false;
  }
  display_ = QStringLiteral(":%1").arg(display);
  return true;
}

bool DesktopSession::setMonitors(const QString& xrandr, const QList<QRect>& monitors) {
  for (qsizetype n = 0; n < monitors.size(); ++n) {
    const QRect& m = monitors[n];
    // The size in millimetres at 96 dots an inch; the first monitor takes the screen's one
    // output, which would otherwise stand for a monitor as large as the whole screen.
    const QString geometry = QStringLiteral("%1/%2x%3/%4+%5+%6")
                                 .arg(m.width())
                                 .arg(qRound(m.width() * 25.4 / 96))
                                 .arg(m.height())
                                 .arg(qRound(m.height() * 25.4 / 96))
                                 .arg(m.x())
                                 .arg(m.y());
    QProcess set;
    set.start(xrandr, {QStringLiteral("-display"), display_, QStringLiteral("--setmonitor"),
                       (n == 0 ? QStringLiteral("*M%1") : QStringLiteral("M%1")).arg(n), geometry,
                       n == 0 ? QStringLiteral("screen") : QStringLiteral("none")});
    if (!set.waitForFinished(kStartLimitMs) || set.exitStatus() != QProcess::NormalExit || set.exitCode() != 0) {
      problem_ = "xrandr could not set monitor " + std::to_string(n) + ": " + Text(set.readAllStandardError());
      StopProcess(set);
      StopProcess(server_);
      return false;
    }
  }
  return true;
}

void DesktopSession::startWindowManager(const QString& openbox, const QString& xprop) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  windowManager_.setProcessEnvironment(environment);
  EndWithTestProgram(windowManager_);
  // Once it has taken the screen it names its check window on the root window; the
  // windows mapped from then on are its to place and frame.
  const auto managing = [&] {
    QProcess query;
    query.start(xprop, {QStringLiteral("-display"), display_, QStringLiteral("-root"),
                        QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return query.waitForFinished(10000) && query.readAllStandardOutput().contains("window id");
  };
  // On a busy machine openbox now and then ends at once, saying nothing; it is started
  // again, a few times, once it has ended.
  for (int attempt = 1; attempt <= kWindowManagerAttempts; ++attempt) {
    windowManager_.start(openbox, {});
    const bool answered =
        QTest::qWaitFor([&] { return windowManager_.state() == QProcess::NotRunning || managing(); }, kStartLimitMs);
    if (answered && windowManager_.state() != QProcess::NotRunning) {
      problem_.clear();
      return;
    }
    problem_ = answered ? "openbox ended (exit code " + std::to_string(windowManager_.exitCode()) +
                              ", attempt " + std::to_string(attempt) + "): " + Text(windowManager_.readAllStandardError())
                        : "openbox took no screen within a minute: " + Text(windowManager_.readAllStandardError());
    StopProcess(windowManager_);
    if (!answered) return;
  }
}

QProcessEnvironment DesktopSession::programEnvironment() const {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DISPLAY"), display_);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  const QString checks = environment.value(QStringLiteral("ASAN_OPTIONS"));
  environment.insert(QStringLiteral("ASAN_OPTIONS"),
                     checks.isEmpty() ? QStringLiteral("detect_leaks=0") : checks + QStringLiteral(":detect_leaks=0"));
  return environment;
}

namespace {

// What an X tool prints; empty when it failed.
QString Said(const QString& tool, const QStringList& arguments) {
  QProcess run;
  run.start(tool, arguments);
  if (!run.waitForFinished(kStartLimitMs)) {
    StopProcess(run);
    return {};
  }
  if (run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) return {};
  return QString::fromUtf8(run.readAllStandardOutput());
}

int Number(const QString& said, const QString& label) {
  const QRegularExpressionMatch found = QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(said);
  return found.hasMatch() ? found.captured(1).toInt() : 0;
}

}  // namespace

ServerWindow AskServer(const QWidget& window) {
  const QString id = QString::number(window.winId());
  ServerWindow server;
  const QString info = Said(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
  server.viewable = info.contains(QLatin1String("Map State: IsViewable"));
  server.inside = {Number(info, QStringLiteral("Absolute upper-left X")), Number(info, QStringLiteral("Absolute upper-left Y"))};
  server.size = {Number(info, QStringLiteral("Width")), Number(info, QStringLiteral("Height"))};
  const QString properties =
      Said(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS"), QStringLiteral("_NET_WM_STATE")});
  const QRegularExpressionMatch extents =
      QRegularExpression(QStringLiteral("_NET_FRAME_EXTENTS\\(CARDINAL\\) = (\\d+), (\\d+), (\\d+), (\\d+)")).match(properties);
  if (extents.hasMatch())
    server.frame = {extents.captured(1).toInt(), extents.captured(3).toInt(), extents.captured(2).toInt(),
                    extents.captured(4).toInt()};
  server.maximized = properties.contains(QLatin1String("_NET_WM_STATE_MAXIMIZED_VERT"));
  return server;
}

ServerWindow WaitOnServer(const QWidget& window, const std::function<bool(const ServerWindow&)>& holds) {
  const QDeadlineTimer deadline(kStartLimitMs);
  ServerWindow server = AskServer(window);
  while (!holds(server) && !deadline.hasExpired()) server = AskServer(window);
  return server;
}

namespace {

// The middle of the title bar: the window's name, away from its buttons.
QPoint TitleBar(const ServerWindow& at) { return {at.inside.x() + at.size.width() / 2, at.inside.y() - at.frame.top() / 2}; }

bool Xdotool(const QStringList& arguments) {
  QProcess run;
  run.start(QStringLiteral("xdotool"), arguments);
  if (!run.waitForFinished(kStartLimitMs)) {
    StopProcess(run);
    return false;
  }
  return run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0;
}

QString N(int value) { return QString::number(value); }

}  // namespace

bool DragByTitleBar(const QWidget& window, const ServerWindow& at, QPoint by,
                    const std::function<bool(QPoint inside)>& dropped) {
  const QPoint from = TitleBar(at);
  const QPoint to = from + by;
  const QPoint past = to + QPoint(1, 1);
  if (!Xdotool({QStringLiteral("mousemove"), N(from.x()), N(from.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                QStringLiteral("mousemove"), N(from.x() + (by.x() > 0 ? 20 : -20)), N(from.y() + (by.y() > 0 ? 20 : -20))}))
    return false;
  // The window manager takes up the drag once it has seen the pointer pass its threshold,
  // which may be after the pointer's later moves: the pointer moves on, ending at `to`
  // each time, until the window has followed it there.
  const QDeadlineTimer deadline(kStartLimitMs);
  bool followed = false;
  while (!followed && !deadline.hasExpired()) {
    if (!Xdotool({QStringLiteral("mousemove"), N(past.x()), N(past.y()), QStringLiteral("mousemove"), N(to.x()), N(to.y())}))
      break;
    followed = dropped(AskServer(window).inside);
  }
  return Xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}) && followed;
}

bool DoubleClickTitleBar(const ServerWindow& at) {
  const QPoint on = TitleBar(at);
  return Xdotool({QStringLiteral("mousemove"), N(on.x()), N(on.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                  QStringLiteral("2"), QStringLiteral("1")});
}


namespace {

xcb_connection_t* Connection() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

// Whether another client holds the keyboard: this one cannot take it. (Asked only while
// nobody is about to take it: the question takes it for a moment.)
bool KeyboardTaken(xcb_connection_t* connection, xcb_window_t root) {
  xcb_grab_keyboard_reply_t* grab = xcb_grab_keyboard_reply(
      connection,
      xcb_grab_keyboard(connection, 0, root, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
  const bool taken = !grab || grab->status != XCB_GRAB_STATUS_SUCCESS;
  if (grab && !taken) xcb_ungrab_keyboard(connection, XCB_CURRENT_TIME);
  xcb_flush(connection);
  std::free(grab);
  return taken;
}

}  // namespace

ServerWindow MoveWithKeys(const QWidget& window, bool resize, const QString& key,
                          const std::function<bool(const ServerWindow&)>& done, bool* ok) {
  *ok = false;
  xcb_connection_t* connection = Connection();
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  constexpr char kName[] = "_NET_WM_MOVERESIZE";
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(kName), kName), nullptr);
  if (!atom) return AskServer(window);
  // The window menu's Move and Resize ask the window manager for the same.
  constexpr uint32_t kSizeKeyboard = 9;
  constexpr uint32_t kMoveKeyboard = 10;
  constexpr uint32_t kFromAUsersTool = 2;
  xcb_client_message_event_t message;
  std::memset(&message, 0, sizeof message);
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = xcb_window_t(window.winId());
  message.type = atom->atom;
  message.data.data32[2] = resize ? kSizeKeyboard : kMoveKeyboard;
  message.data.data32[4] = kFromAUsersTool;
  std::free(atom);
  xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  // A key pressed before the window manager took the keyboard goes to the window: the
  // key is pressed again until the window manager has done what it is for.
  const QDeadlineTimer deadline(kStartLimitMs);
  ServerWindow server = AskServer(window);
  while (!done(server) && !deadline.hasExpired()) {
    if (!Xdotool({QStringLiteral("key"), key})) return server;
    server = AskServer(window);
  }
  if (!done(server) || !Xdotool({QStringLiteral("key"), QStringLiteral("Return")})) return server;
  // Let go once the window manager gives the keyboard back.
  while (KeyboardTaken(connection, root))
    if (deadline.hasExpired()) return server;
  *ok = true;
  return AskServer(window);
}
