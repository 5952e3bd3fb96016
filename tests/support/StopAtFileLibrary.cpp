// Loaded first into a copy of a test program (LD_PRELOAD, support/StopAtFile.h): the
// process stops itself (SIGSTOP) just before it renames a file onto the path that
// ACRE_STOP_AT_PATH names, or deletes that path (a file or a folder), so that the test
// can kill it there. The path is compared with its folder's links resolved, as
// QFileInfo::canonicalFilePath gives it; with ACRE_STOP_AT_PATTERN set it is a shell
// pattern whose '*' stays within one step of the path. With ACRE_STOP_AT_OCCURRENCE=N
// the process goes past the first N - 1 such calls and stops at the N-th. With
// ACRE_HOLD_PIPE naming a named pipe, only the calling thread stops instead, unless it is
// the main thread: it opens the pipe for reading, which waits until the test opens it
// for writing. Everywhere
// else the calls go on to the system's own.

// The calls are defined here under their own names, never as inline or 64-bit aliases.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// Whether `path` from the folder `dir` (AT_FDCWD or a descriptor) is the path to stop at.
bool IsStopPath(int dir, const char* path) {
  const char* wanted = std::getenv("ACRE_STOP_AT_PATH");
  if (!wanted || !wanted[0] || !path || !path[0]) return false;
  char full[PATH_MAX];
  if (path[0] == '/') {
    if (std::snprintf(full, sizeof full, "%s", path) >= int(sizeof full)) return false;
  } else {
    char base[PATH_MAX] = {};
    if (dir == AT_FDCWD) {
      if (!::getcwd(base, sizeof base)) return false;
    } else {
      char link[64];
      std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
      const ssize_t size = ::readlink(link, base, sizeof base - 1);
      if (size <= 0) return false;
      base[size] = '\0';
    }
    if (std::snprintf(full, sizeof full, "%s/%s", base, path) >= int(sizeof full)) return false;
  }
  char* slash = std::strrchr(full, '/');
  if (!slash || !slash[1]) return false;
  *slash = '\0';
  char folder[PATH_MAX];
  if (!::realpath(full[0] ? full : "/", folder)) return false;
  char resolved[PATH_MAX];
  if (std::snprintf(resolved, sizeof resolved, "%s/%s", std::strcmp(folder, "/") == 0 ? "" : folder, slash + 1) >=
      int(sizeof resolved))
    return false;
  if (std::getenv("ACRE_STOP_AT_PATTERN")) return ::fnmatch(wanted, resolved, FNM_PATHNAME) == 0;
  return std::strcmp(resolved, wanted) == 0;
}

void StopAt(int dir, const char* path) {
  static std::atomic<long> seen{0};
  if (!IsStopPath(dir, path)) return;
  const char* occurrence = std::getenv("ACRE_STOP_AT_OCCURRENCE");
  const long wanted = occurrence ? std::strtol(occurrence, nullptr, 10) : 1;
  if (++seen < wanted) return;
  // A held thread waits until the test opens the pipe for writing; the process goes on.
  // The main thread, which would wait for itself, is never held.
  if (const char* pipe = std::getenv("ACRE_HOLD_PIPE"); pipe && pipe[0]) {
    if (::gettid() == ::getpid()) return;
    const int fd = ::open(pipe, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
    return;
  }
  ::raise(SIGSTOP);
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  StopAt(AT_FDCWD, to);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  StopAt(toDir, to);
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  StopAt(toDir, to);
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(fromDir, from, toDir, to, flags);
}

int unlink(const char* path) {
  StopAt(AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

int unlinkat(int dir, const char* path, int flags) {
  StopAt(dir, path);
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  return next(dir, path, flags);
}

int rmdir(const char* path) {
  StopAt(AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*)>("rmdir");
  return next(path);
}

}  // extern "C"
