#include "reminders/WakeupTimer.h"

#include "core/dates/Clock.h"

#include <QDBusConnection>

#include <algorithm>
#include <limits>

namespace {

constexpr int kClockCheckMs = 60 * 1000;

}  // namespace

WakeupTimer::WakeupTimer(QObject* parent) : QObject(parent) {
  exact_.setSingleShot(true);
  exact_.setTimerType(Qt::PreciseTimer);
  connect(&exact_, &QTimer::timeout, this, &WakeupTimer::fire);
  minutely_.setInterval(kClockCheckMs);
  connect(&minutely_, &QTimer::timeout, this, &WakeupTimer::checkClock);
  // The login manager says when the computer goes to sleep (true) and wakes (false).
  QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                       QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                       QStringLiteral("PrepareForSleep"), this, SLOT(checkClock()));
}

void WakeupTimer::start(const QDateTime& moment) {
  moment_ = moment;
  armed_ = true;
  const qint64 wait = std::clamp<qint64>(ClockNow().msecsTo(moment), 0, std::numeric_limits<int>::max());
  exact_.start(static_cast<int>(wait));
  minutely_.start();
}

void WakeupTimer::stop() {
  armed_ = false;
  exact_.stop();
  minutely_.stop();
}

void WakeupTimer::checkClock() {
  if (armed_ && ClockNow() >= moment_) fire();
}

void WakeupTimer::fire() {
  if (!armed_) return;
  stop();
  Q_EMIT wakeUp();
}
