/*
 * Hands out the current local time, or a fixed test time, behind one mutex so that setting and
 * reading cannot overlap.
 */
#include "core/dates/Clock.h"

#include <mutex>

namespace {
std::mutex g_clockLock;
std::optional<QDateTime> g_fixedNow;
}  // namespace

QDateTime ClockNow() {
  std::lock_guard guard(g_clockLock);
  return g_fixedNow ? *g_fixedNow : QDateTime::currentDateTime();
}

QDate ClockToday() { return ClockNow().date(); }

void SetClockForTests(std::optional<QDateTime> when) {
  std::lock_guard guard(g_clockLock);
  g_fixedNow = std::move(when);
}
