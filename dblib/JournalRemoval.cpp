#include "JournalRemoval.h"

#include "SideFiles.h"

#include <sqlite3.h>  // the engine's VFS types only: its functions come through SqliteApi

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace dblib {
namespace {

using UnlinkCall = int (*)(const char*);

UnlinkCall g_engineUnlink = nullptr;

// The calling thread's RemovalScope: whether it is inside one, and what it lets be removed.
thread_local bool t_insideVfs = false;
thread_local const char* t_removable = nullptr;

bool IsJournal(const char* path) {
  constexpr char kSuffix[] = "-journal";
  const size_t length = std::strlen(path);
  return length > sizeof kSuffix - 1 && std::strcmp(path + length - (sizeof kSuffix - 1), kSuffix) == 0;
}

int OpenFile(const char* path, int flags, int mode) { return ::open(path, flags, mode); }

// The engine's removal of a file; a journal it may not remove is emptied and flushed to
// disk instead, which ends it as surely. Only a journal the database may use is emptied
// (SideFiles.h): never through a link, never a pipe, nobody else's file. The engine's own
// answer stands when the journal cannot be emptied either. Inside a call of the library's
// VFS nothing but what the call lets it is removed or emptied: whatever else the engine
// reaches for there (a file a journal names) fails as refused.
int RemoveOrEmptyJournal(const char* path) {
  if (!t_insideVfs) return g_engineUnlink(path);
  if (!path || !t_removable || std::strcmp(path, t_removable) != 0) {
    errno = EACCES;
    return -1;
  }
  const int removed = g_engineUnlink(path);
  if (removed == 0 || (errno != EPERM && errno != EACCES) || !IsJournal(path)) return removed;
  const int refusal = errno;
  const int fd = OpenSideFile(OpenFile, path, O_WRONLY | O_CLOEXEC, 0);
  const bool emptied = fd >= 0 && ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (emptied) return 0;
  errno = refusal;
  return removed;
}

bool Install(const SqliteApi& api) {
  if (!api.vfs_find) return false;
  sqlite3_vfs* base = api.vfs_find(nullptr);
  if (!base || base->iVersion < 3 || !base->xGetSystemCall || !base->xSetSystemCall) return false;
  const auto engineUnlink = reinterpret_cast<UnlinkCall>(base->xGetSystemCall(base, "unlink"));
  if (!engineUnlink) return false;
  g_engineUnlink = engineUnlink;
  return base->xSetSystemCall(base, "unlink", reinterpret_cast<sqlite3_syscall_ptr>(RemoveOrEmptyJournal)) ==
         SQLITE_OK;
}

}  // namespace

RemovalScope::RemovalScope(const char* path) : outerInside_(t_insideVfs), outerPath_(t_removable) {
  t_insideVfs = true;
  t_removable = path;
}

RemovalScope::~RemovalScope() {
  t_insideVfs = outerInside_;
  t_removable = outerPath_;
}

void RemovalScope::Allow(const char* path) {
  if (t_insideVfs) t_removable = path;
}

bool EmptyJournalsThatCannotBeRemoved(const SqliteApi& api) {
  static const bool installed = Install(api);
  return installed;
}

}  // namespace dblib
