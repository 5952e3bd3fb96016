#include "core/files/AbandonedScratch.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>

namespace {

std::atomic<void (*)(const QString&)> g_scratchStepHook{nullptr};

}  // namespace

void ReachScratchStep(const QString& scratch) {
  if (const auto hook = g_scratchStepHook.load()) hook(scratch);
}

void SetScratchStepHookForTests(void (*hook)(const QString& scratch)) { g_scratchStepHook = hook; }

int RemoveAbandonedScratchFiles(const QString& folder, bool (*isScratchName)(const QString& name)) {
  if (folder.isEmpty() || !isScratchName) return 0;
  const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  DIR* entries = ::fdopendir(folderFd);
  if (!entries) {
    ::close(folderFd);
    return 0;
  }
  const time_t abandonedBefore = std::time(nullptr) - kAbandonedScratchSeconds;
  const uid_t user = ::geteuid();
  int removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    if (!isScratchName(QFile::decodeName(entry->d_name))) continue;
    struct stat status {};
    if (::fstatat(folderFd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(status.st_mode) || status.st_uid != user || status.st_mtime >= abandonedBefore) continue;
    if (::unlinkat(folderFd, entry->d_name, 0) == 0) ++removed;
  }
  ::closedir(entries);  // closes folderFd too
  return removed;
}
