/*
 * Mounts test file systems through a helper script and hands out where they are. The first request
 * for a kind builds a Keeper, which starts the script and blocks until it prints a line: "mounted"
 * fills in the folder, other text becomes the reason there is none. The script then stays behind,
 * tied to this process by the pipe to its input. Later requests get the stored result, a failure
 * included, without another attempt.
 */
#include "support/UsbStick.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The keeper of one mounted stick: its standard input is the pipe whose end this process
// holds, so that it unmounts once this process has ended, however it ended.
class Keeper {
 public:
  explicit Keeper(StickKind kind) {
    stick_.kind = kind;
    const QByteArray base = QFile::encodeName(QDir::tempPath()) + "/acre-stick-XXXXXX";
    std::string place = base.toStdString();
    if (!::mkdtemp(place.data())) {
      stick_.why = QStringLiteral("no temporary folder for the stick");
      return;
    }
    place_ = place;
    const std::string folder = place_ + "/stick";
    ::mkdir(folder.c_str(), 0755);
    Start(folder);
  }

  // Closing the pipe is what tells the script to finish, so it comes before the wait, which would
  // otherwise not end. The folders go last, as rmdir takes only empty ones and a mounted one is
  // busy.
  ~Keeper() {
    if (input_ >= 0) ::close(input_);
    if (pid_ > 0) {
      int status = 0;
      while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
    }
    if (!place_.empty()) {
      ::rmdir((place_ + "/stick").c_str());
      ::rmdir(place_.c_str());
    }
  }

  Keeper(const Keeper&) = delete;
  Keeper& operator=(const Keeper&) = delete;

  const UsbStick& stick() const { return stick_; }

 private:
  void Start(const std::string& folder) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    // Close-on-exec keeps these ends out of other programs the test starts: an inherited copy of
    // in[1] would hold the script's input open after this process is gone. The adddup2 copies at 0
    // and 1 lose the flag, so the script does get its two ends.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
      stick_.why = QStringLiteral("no pipe for the stick's keeper");
      return;
    }
    const char* source = std::getenv("ACRE_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/tests/support/usb-stick.sh";
    const std::string image = place_ + "/image";
    // Indexed by the value of StickKind, so both must keep the same order: KernelVfat is 2 and
    // picks "vfat".
    const char* kinds[] = {"fuse-exfat", "exfat", "vfat"};
    const char* argv[] = {"bash", script.c_str(), kinds[int(stick_.kind)], image.c_str(), folder.c_str(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // A session of its own: a signal to the test's process group (a run's time limit)
    // leaves it to unmount.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    const int spawned = ::posix_spawnp(&pid_, "bash", &actions, &attributes, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(in[0]);
    ::close(out[1]);
    input_ = in[1];
    if (spawned != 0) {
      pid_ = -1;
      ::close(out[0]);
      stick_.why = QStringLiteral("the stick's keeper did not start");
      return;
    }
    QByteArray said;
    char buffer[512];
    for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) != 0;) {
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      said.append(buffer, got);
      // One line is enough, and waiting for the end of output could hang while the script keeps
      // the stick mounted.
      if (said.contains('\n')) break;
    }
    ::close(out[0]);
    said = said.trimmed();
    if (said == "mounted") stick_.folder = QFile::decodeName(QByteArray::fromStdString(folder));
    else stick_.why = said.isEmpty() ? QStringLiteral("the stick's keeper ended without a word") : QString::fromUtf8(said);
  }

  UsbStick stick_;
  std::string place_;
  pid_t pid_ = -1;
  int input_ = -1;
};

}  // namespace

const UsbStick& MountedUsbStick(StickKind kind) {
  // Ended with the program: the keepers unmount in their destructors.
  static std::map<StickKind, std::unique_ptr<Keeper>> keepers;
  std::unique_ptr<Keeper>& keeper = keepers[kind];
  if (!keeper) keeper = std::make_unique<Keeper>(kind);
  return keeper->stick();
}

const char* StickKindName(StickKind kind) {
  switch (kind) {
    case StickKind::FuseExfat: return "FuseExfat";
    case StickKind::KernelExfat: return "KernelExfat";
    case StickKind::KernelVfat: return "KernelVfat";
  }
  return "";
}
