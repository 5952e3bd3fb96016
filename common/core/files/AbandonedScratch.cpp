#include "core/files/AbandonedScratch.h"

#include "core/files/FolderEntries.h"
#include "core/files/WholeFile.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <string_view>

namespace {

std::atomic<void (*)(const QString&)> g_scratchStepHook{nullptr};

}  // namespace

void ReachScratchStep(const QString& scratch) {
  if (const auto hook = g_scratchStepHook.load()) hook(scratch);
}

void SetScratchStepHookForTests(void (*hook)(const QString& scratch)) { g_scratchStepHook = hook; }

namespace {

// Deletes from `folder` each entry whose name `isScratchName` accepts and that is of the
// user's own, of the kind `isKind` accepts (by its mode, never following a link) and
// last changed before the abandoned ones; `remove` deletes one (at, name).
int RemoveAbandonedEntries(int openFolder, bool (*isScratchName)(const QString& name), bool (*isKind)(mode_t mode),
                           bool (*remove)(int folderFd, const char* name)) {
  if (openFolder < 0 || !isScratchName) return 0;
  const int folderFd = ::openat(openFolder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    if (!isKind(status.st_mode) || status.st_uid != user || status.st_mtime >= abandonedBefore) continue;
    if (remove(folderFd, entry->d_name)) ++removed;
  }
  ::closedir(entries);  // closes folderFd too
  return removed;
}

bool IsPlainFile(mode_t mode) { return S_ISREG(mode); }
bool IsFolder(mode_t mode) { return S_ISDIR(mode); }

bool RemoveFile(int folderFd, const char* name) { return ::unlinkat(folderFd, name, 0) == 0; }

// Whether a program still uses the scratch folder `fd`: its owner file is locked, or is
// there and cannot be looked at. The lock taken to find out is in `ownerFd` (-1: none).
bool FolderInUse(int fd, int* ownerFd) {
  *ownerFd = ::openat(fd, kScratchFolderOwnerFile, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (*ownerFd < 0) return errno != ENOENT;
  int status;
  do {
    status = ::flock(*ownerFd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  return status != 0;
}

// The folder's content first: it was made by the program, so it holds no folder.
bool RemoveFolder(int folderFd, const char* name) {
  const int fd = ::openat(folderFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  int ownerFd = -1;
  const bool inUse = FolderInUse(fd, &ownerFd);
  const auto release = [&ownerFd] {
    if (ownerFd >= 0) ::close(ownerFd);
    ownerFd = -1;
  };
  if (inUse) {
    release();
    ::close(fd);
    return false;
  }
  if (DIR* entries = ::fdopendir(fd)) {
    while (const dirent* entry = ::readdir(entries)) {
      const std::string_view inner(entry->d_name);
      if (inner != "." && inner != "..") ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(entries);  // closes fd too
  } else {
    ::close(fd);
  }
  release();
  return ::unlinkat(folderFd, name, AT_REMOVEDIR) == 0;
}

int RemoveAbandonedIn(const QString& folder, bool (*isScratchName)(const QString& name), bool (*isKind)(mode_t mode),
                      bool (*remove)(int folderFd, const char* name)) {
  const FolderFd fd = OpenFolderAnywhere(folder);
  return RemoveAbandonedEntries(fd.get(), isScratchName, isKind, remove);
}

}  // namespace

int RemoveAbandonedScratchFiles(const QString& folder, bool (*isScratchName)(const QString& name)) {
  return RemoveAbandonedIn(folder, isScratchName, IsPlainFile, RemoveFile);
}

int RemoveAbandonedScratchFilesAt(int folder, bool (*isScratchName)(const QString& name)) {
  return RemoveAbandonedEntries(folder, isScratchName, IsPlainFile, RemoveFile);
}

int RemoveAbandonedScratchFolders(const QString& folder) {
  return RemoveAbandonedIn(folder, IsWholeFileScratchName, IsFolder, RemoveFolder);
}

int RemoveAbandonedScratchFoldersAt(int folder) {
  return RemoveAbandonedEntries(folder, IsWholeFileScratchName, IsFolder, RemoveFolder);
}
