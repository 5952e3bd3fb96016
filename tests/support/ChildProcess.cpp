#include "support/ChildProcess.h"

#include <QProcess>

#include <cerrno>
#include <csignal>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

void EndWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have ended before the request was made: then nobody would send it. A
  // parent outside the child's name space of processes shows as none.
  const pid_t now = ::getppid();
  if (now != parent && now != 0) ::_exit(1);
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

std::string InChildAnswering(const std::function<void()>& prepare, const std::function<std::string()>& work) {
  int channel[2];
  if (::pipe(channel) != 0) return "child failed: no pipe";
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    prepare();
    // After `prepare`: a change of user forgets the request.
    EndWithParent(parent);
    const std::string answer = work();
    for (size_t written = 0; written < answer.size();) {
      const ssize_t step = ::write(channel[1], answer.data() + written, answer.size() - written);
      if (step <= 0) ::_exit(103);
      written += size_t(step);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[4096];
  for (ssize_t got; pid > 0 && (got = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (got > 0) answer.append(buffer, size_t(got));
    else if (errno != EINTR) break;
  }
  ::close(channel[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return "child failed: 101";
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed: " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 102);
  return answer;
}
