// Peak memory of one run, measured in a process of its own: the benchmark program runs
// itself again with arguments that name the run, and reads the child's peak resident
// size from the kernel when it ends. Each run starts from a fresh process, so nothing a
// run before it left in memory counts, and the parent's own work (making the farm) does
// not either.
#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// The child's side: its peak resident size so far, in megabytes.
inline double OwnPeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// Prints "<what> <megabytes>" on the child's output for the parent to read.
inline void ReportOwnPeak(const char* what) {
  std::printf("%s %.1f\n", what, OwnPeakMegabytes());
  std::fflush(stdout);
}

struct ChildRun {
  bool ok = false;       // it ran and ended with 0
  double peakMb = 0;     // its peak resident size
  std::string output;    // what it printed
};

// Runs this program with `arguments` and waits for it.
inline ChildRun RunSelfAsChild(const std::vector<std::string>& arguments) {
  ChildRun run;
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return run;
  const pid_t child = fork();
  if (child < 0) {
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    return run;
  }
  if (child == 0) {
    dup2(pipeEnds[1], STDOUT_FILENO);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
    std::vector<char*> argv;
    std::string self = "/proc/self/exe";
    argv.push_back(self.data());
    std::vector<std::string> copies = arguments;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    _exit(127);
  }
  close(pipeEnds[1]);
  char buffer[4096];
  ssize_t got = 0;
  while ((got = read(pipeEnds[0], buffer, sizeof buffer)) != 0) {
    if (got < 0) {
      if (errno == EINTR) continue;
      break;
    }
    run.output.append(buffer, size_t(got));
  }
  close(pipeEnds[0]);
  int status = 0;
  rusage usage{};
  while (wait4(child, &status, 0, &usage) < 0) {
    if (errno != EINTR) return run;
  }
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  run.peakMb = double(usage.ru_maxrss) / 1024.0;
  return run;
}

// The number printed after "<what> " in a child's output, or -1.
inline double ReportedValue(const std::string& output, const std::string& what) {
  const size_t at = output.find(what + " ");
  return at == std::string::npos ? -1 : std::atof(output.c_str() + at + what.size() + 1);
}
