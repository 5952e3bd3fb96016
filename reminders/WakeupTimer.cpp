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
  // The wait counts time, not the wall clock: at its end the clock decides.
  connect(&exact_, &QTimer::timeout, this, &WakeupTimer::checkClock);
  minutely_.setInterval(kClockCheckMs);
  connect(&minutely_, &QTimer::timeout, this, &WakeupTimer::checkClock);
  // The login manager says when the computer goes to sleep (true) and wakes (false).
  QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                       QStringLiteral("/org/freedesktop/login1"),
                                       QStringLiteral("org.freedesktop.login1.Manager"),
                                       QStringLiteral("PrepareForSleep"), this, SLOT(checkClock()));
}

void WakeupTimer::start(const QDateTime& moment) {
  stop();
  // A moment that does not exist would be reached at once, and again after every wake-up.
  if (!moment.isValid()) return;
  moment_ = moment;
  armed_ = true;
  waitForMoment();
  minutely_.start();
}

void WakeupTimer::stop() {
  armed_ = false;
  exact_.stop();
  minutely_.stop();
}

void WakeupTimer::checkClock() {
  if (!armed_) return;
  if (ClockNow().msecsTo(moment_) <= 0)
    fire();
  else
    // The clock may have been set, or the zone changed, since the wait began.
    waitForMoment();
}

void WakeupTimer::waitForMoment() {
  const qint64 wait = std::clamp<qint64>(ClockNow().msecsTo(moment_), 0, std::numeric_limits<int>::max());
  exact_.start(static_cast<int>(wait));
}

void WakeupTimer::fire() {
  if (!armed_) return;
  stop();
  Q_EMIT wakeUp();
}
