// A restore killed in a child process at one of its steps (SIGKILL, as a crash or a
// power cut ends it), for the tests of what the next start makes of it.
#pragma once

#include "core/ProgressJob.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmSwap.h"

#include <QString>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

// Runs `work` in a child process; the child ends with it (or is killed before).
inline pid_t RunInChild(const std::function<void()>& work) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    work();
    ::_exit(0);
  }
  return pid;
}

inline bool EndedByKill(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The restore of `farm` from `archive`, killed in a child process at `killAt`.
inline bool KillRestoreAt(RestoreStep killAt, const QString& archive, const QString& farm) {
  return EndedByKill(RunInChild([&] {
    JobProgress progress;
    QString error;
    RestoreFarm(farm, archive, progress, &error, [killAt](RestoreStep step) {
      if (step == killAt) ::raise(SIGKILL);
    });
  }));
}
