#include "core/StartProgram.h"

#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How often a wait looks at its stop flag.
constexpr int kStopLookMs = 100;

// Waits until process `pid` (not a child of this one) has ended or *stop is set.
void WaitUnlessStopped(qint64 pid, const std::atomic<int32_t>& stop) {
  const int fd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
  if (fd < 0 && errno == ESRCH) return;
  while (!stop.load()) {
    if (fd >= 0) {
      pollfd ended{fd, POLLIN, 0};
      const int ready = ::poll(&ended, 1, kStopLookMs);
      if (ready > 0 || (ready < 0 && errno != EINTR)) break;
    } else {
      // A kernel without process descriptors: asked after every look.
      if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) break;
      ::usleep(kStopLookMs * 1000);
    }
  }
  if (fd >= 0) ::close(fd);
}

}  // namespace

int StartProgram(const QString& programPath, const QString& argument, const QString& workingFolder, bool wait,
                 bool wantExitCode, const std::atomic<int32_t>* stop) {
  const QFileInfo program(programPath);
  if (!program.exists()) return kStartFileNotFound;
  if (!program.isExecutable() || program.isDir()) return kStartAccessDenied;
  QStringList arguments;
  if (!argument.isEmpty()) arguments << argument;

  if (!wait) return QProcess::startDetached(programPath, arguments, workingFolder) ? 0 : kStartFailed;
  if (stop) {
    // Started on its own, so that a wait given up leaves it running (a QProcess would
    // end it with itself).
    qint64 pid = 0;
    if (!QProcess::startDetached(programPath, arguments, workingFolder, &pid)) return kStartFailed;
    WaitUnlessStopped(pid, *stop);
    return 0;
  }

  QProcess process;
  process.setProgram(programPath);
  process.setArguments(arguments);
  if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start();
  if (!process.waitForStarted(-1)) return kStartFailed;
  process.waitForFinished(-1);
  if (!wantExitCode) return 0;
  return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : kStartFailed;
}
