// Starting another program: the program and its one argument go to it as an argument
// list (never through a shell), in a working folder, optionally waiting for its end.
#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

// Status numbers of a start that failed.
constexpr int kStartFileNotFound = 2;
constexpr int kStartAccessDenied = 5;
constexpr int kStartFailed = 1067;

// Answers 0, or with `wait` and `wantExitCode` the program's exit code; a program that
// cannot be started answers a status above (and one that crashed kStartFailed). An
// empty argument passes no argument; an empty working folder keeps the current one.
// With `wait` and `stop`, another thread that sets *stop ends the wait: the program runs
// on as if it had been started without waiting, and no exit code is known (0).
int StartProgram(const QString& programPath, const QString& argument, const QString& workingFolder, bool wait,
                 bool wantExitCode, const std::atomic<int32_t>* stop = nullptr);
