#include "support/ChildProcess.h"

#include <QProcess>

#include <csignal>

#include <sys/prctl.h>
#include <unistd.h>

void EndWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the request was made: then nobody would send it.
  if (::getppid() != parent) ::_exit(1);
}

void EndWithTestProgram(QProcess& process) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent] { EndWithParent(parent); });
}

void StopProcess(QProcess& process, int graceMs) {
  if (process.state() == QProcess::NotRunning) return;
  // A program still being started has no process to send a signal to yet.
  process.waitForStarted();
  process.terminate();
  if (process.waitForFinished(graceMs)) return;
  process.kill();
  process.waitForFinished(30000);
}
