// The one source of "now" and "today" for the programs. Tests set a fixed time.
#pragma once

#include <QDate>
#include <QDateTime>

#include <optional>

// Local date and time now (the test time when one is set).
QDateTime ClockNow();
// The local calendar date of ClockNow().
QDate ClockToday();

// Tests: fix the clock at `when` (local time), or give it back to the system with
// std::nullopt.
void SetClockForTests(std::optional<QDateTime> when);
