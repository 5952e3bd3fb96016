// The reminders program's wake-up: a one-shot timer for the moment of the wake-up hour,
// and a look at the wall clock every minute and after the computer resumes from sleep,
// because a timer counts time the computer was awake and a laptop that slept past the
// hour would otherwise wake far too late. Only the wall clock wakes it: a timer that
// ends before the moment (the clock set back, the time zone changed) waits again.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>

class WakeupTimer : public QObject {
  Q_OBJECT

 public:
  explicit WakeupTimer(QObject* parent = nullptr);

  // Arms the wake-up for `moment` (local time, as ClockNow gives it); an invalid moment
  // leaves it unarmed.
  void start(const QDateTime& moment);
  void stop();
  bool armed() const { return armed_; }
  QDateTime moment() const { return moment_; }
  // The timer that waits for the moment.
  const QTimer& momentTimer() const { return exact_; }

 public Q_SLOTS:
  // Wakes when the clock has reached the moment, else waits again for what is left of
  // it. Runs at the end of the wait, every minute and after a resume.
  void checkClock();

 Q_SIGNALS:
  // Once per start.
  void wakeUp();

 private:
  void waitForMoment();
  void fire();

  QDateTime moment_;
  bool armed_ = false;
  QTimer exact_;
  QTimer minutely_;
};
