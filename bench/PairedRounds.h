// A subject measured against its floor in one run: each round times both, the one that
// goes first alternating, so that neither side always finds the caches warm or the
// machine quieter. The ratio is taken round by round.
#pragma once

#include "Median.h"

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

struct PairedRounds {
  std::vector<double> subject;  // seconds
  std::vector<double> floor;    // seconds
  std::vector<double> ratio;    // subject / floor
};

// Seconds that `work` took.
inline double TimeOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Processor seconds that `work` took in this process, all its threads: on a shared machine
// the time a side waits for a processor is not its work.
inline double ProcessTimeOf(const std::function<void()>& work) {
  const auto now = [] {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return double(time.tv_sec) + double(time.tv_nsec) / 1e9;
  };
  const double start = now();
  work();
  return now() - start;
}

// `subject` and `floor` answer the seconds of what they measured (negative: it failed,
// and the rounds end there).
inline PairedRounds RunPairedRounds(int rounds, const std::function<double()>& subject,
                                    const std::function<double()>& floor) {
  PairedRounds result;
  for (int round = 0; round < rounds; ++round) {
    double a = 0, b = 0;
    if (round % 2 == 0) {
      a = subject();
      b = floor();
    } else {
      b = floor();
      a = subject();
    }
    if (a < 0 || b < 0 || b == 0) break;
    result.subject.push_back(a);
    result.floor.push_back(b);
    result.ratio.push_back(a / b);
  }
  return result;
}

inline void PrintPairedRounds(const std::string& name, const PairedRounds& rounds) {
  PrintSpread((name + " ms").c_str(), rounds.subject, "", 1e3);
  PrintSpread((name + " floor ms").c_str(), rounds.floor, "", 1e3);
  PrintSpread((name + " ratio").c_str(), rounds.ratio);
}
