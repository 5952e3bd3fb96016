#include "support/DesktopSession.h"

#include "support/ChildProcess.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QTest>

namespace {

// How long each of the two may take to come up, on a machine busy with other tests.
constexpr int kStartLimitMs = 60000;
constexpr int kWindowManagerAttempts = 3;

std::string Text(const QByteArray& bytes) { return bytes.trimmed().right(600).toStdString(); }

}  // namespace

DesktopSession::DesktopSession(QSize screen) {
  const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
  const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
  const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
  if (xvfb.isEmpty() || openbox.isEmpty() || xprop.isEmpty()) {
    problem_ = "Xvfb, openbox or xprop is not installed (scripts/install-deps installs them)";
    return;
  }
  if (startServer(xvfb, screen)) startWindowManager(openbox, xprop);
}

DesktopSession::~DesktopSession() {
  StopProcess(windowManager_);
  StopProcess(server_);
}

bool DesktopSession::startServer(const QString& xvfb, QSize screen) {
  // The server takes a free display itself and writes its number once it takes
  // connections: no number is guessed, and none can be taken by another server between a
  // look and the start.
  EndWithTestProgram(server_);
  server_.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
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
