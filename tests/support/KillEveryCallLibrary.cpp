// Loaded first into a copy of a test program (LD_PRELOAD, support/KillEveryCall.h): counts
// the calls that change the file system, and kills the process (SIGKILL, as a crash or a
// power cut ends it) just before a chosen one. It is inert until a forked child of the
// copy calls AcreCountCallsBegin, so that nothing the copy does to set up a case, nor
// anything the sanitizer runtime does, is counted; from then on every thread of the
// process is counted until AcreCountCallsEnd.
//
// Counted: renames, links, deletes, new folders, opens that may write (a write access
// mode, O_CREAT, O_TRUNC or O_TMPFILE), writes, flushes to disk, size and mode changes,
// file times, copies inside the kernel (copy_file_range, sendfile, a clone) of a
// regular file or a folder, and the libc functions that make or delete files through
// calls of libc's own that no wrapper sees (remove, mkstemp, mkdtemp, fopen for
// writing). The buffered writes of a stdio stream are reached only at its fopen.
//
// Flushes to disk (fsync, fdatasync) are skipped in the whole copy, counted or not: what
// a killed process wrote stays in the page cache, flushed or not, so the next start sees
// the same files, and the fixtures and writers that flush hundreds of times run many
// times faster.
//
// Each counted call is written, before it is made, as one line "<call>\t<path>\t<second
// path>\n" to the descriptor given to AcreCountCallsBegin; the line of the call the
// process is killed at is its last.

// The calls are defined here under their own names, never as inline or 64-bit aliases.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <stdio.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/time.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utime.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>

// Answers whether the process is to be killed just before the call `call` on `path`
// (and `second`, the target of a rename or a link); may keep state of its own.
using AcreKillDecision = int (*)(const char* call, const char* path, const char* second);

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long> g_calls{0};
long g_killAt = 0;
int g_log = -1;
AcreKillDecision g_decide = nullptr;
std::atomic<int> g_held{0};
// Set while this thread is inside the library's own work or the decision it calls.
thread_local bool t_inside = false;

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// The path of an open descriptor, as the kernel names it.
void DescriptorPath(int fd, char (&path)[PATH_MAX]) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const long size = ::syscall(SYS_readlinkat, AT_FDCWD, link, path, sizeof path - 1);
  path[size > 0 ? size : 0] = '\0';
}

// The path that `path` names from the folder `dir` (AT_FDCWD or a descriptor).
void FullPath(int dir, const char* path, char (&full)[PATH_MAX]) {
  full[0] = '\0';
  if (!path) return;
  if (path[0] == '/') {
    std::snprintf(full, sizeof full, "%s", path);
    return;
  }
  char base[PATH_MAX] = {};
  if (dir == AT_FDCWD) {
    if (::syscall(SYS_getcwd, base, sizeof base) < 0) base[0] = '\0';
  } else {
    DescriptorPath(dir, base);
  }
  std::snprintf(full, sizeof full, "%s/%s", base, path);
}

bool IsFileOrFolder(int fd) {
  struct stat info {};
  return ::syscall(SYS_fstat, fd, &info) == 0 && (S_ISREG(info.st_mode) || S_ISDIR(info.st_mode));
}

bool OpensForWriting(int flags) {
  return (flags & O_ACCMODE) != O_RDONLY || (flags & (O_CREAT | O_TRUNC)) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool StreamWrites(const char* mode) { return mode && std::strpbrk(mode, "wa+") != nullptr; }

void Append(char* line, size_t& used, size_t capacity, const char* text) {
  for (; text && *text && used + 1 < capacity; ++text) line[used++] = (*text == '\n' || *text == '\t') ? '?' : *text;
}

// Counts the call and records it; kills the process when it is the one to die at.
void Count(const char* call, const char* path, const char* second) {
  const long number = g_calls.fetch_add(1) + 1;
  bool kill = number == g_killAt;
  if (g_decide && g_decide(call, path, second ? second : "")) kill = true;
  if (g_log >= 0) {
    char line[3 * PATH_MAX];
    size_t used = 0;
    Append(line, used, sizeof line, call);
    line[used++] = '\t';
    Append(line, used, sizeof line - 1, path);
    line[used++] = '\t';
    Append(line, used, sizeof line - 1, second);
    line[used++] = '\n';
    ::syscall(SYS_write, g_log, line, used);
  }
  if (kill) ::syscall(SYS_kill, ::getpid(), SIGKILL);
}

// Whether a call made now is counted; then the caller records it and leaves with Leave.
bool Enter() {
  if (!g_counting.load(std::memory_order_acquire) || g_held.load() > 0 || t_inside) return false;
  t_inside = true;
  return true;
}
void Leave() { t_inside = false; }

void CountPaths(const char* call, int dir, const char* path, int secondDir = AT_FDCWD, const char* second = nullptr) {
  if (!Enter()) return;
  char full[PATH_MAX], other[PATH_MAX];
  FullPath(dir, path, full);
  FullPath(secondDir, second, other);
  Count(call, full, other);
  Leave();
}

void CountDescriptor(const char* call, int fd) {
  if (!Enter()) return;
  if (IsFileOrFolder(fd)) {
    char path[PATH_MAX];
    DescriptorPath(fd, path);
    Count(call, path, nullptr);
  }
  Leave();
}

// What a flush that is skipped answers: success for an open descriptor.
int Flushed(int fd) {
  if (::fcntl(fd, F_GETFD) != -1) return 0;
  errno = EBADF;
  return -1;
}

void CountOpen(const char* call, int dir, const char* path, int flags) {
  if (OpensForWriting(flags)) CountPaths(call, dir, path);
}

mode_t ModeArgument(int flags, va_list arguments) {
  const bool given = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return given ? mode_t(va_arg(arguments, unsigned)) : 0;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void AcreCountCallsBegin(long killAt, int log, AcreKillDecision decide) {
  g_calls = 0;
  g_killAt = killAt;
  g_log = log;
  g_decide = decide;
  g_counting.store(true, std::memory_order_release);
}

__attribute__((visibility("default"))) long AcreCountCallsEnd() {
  g_counting.store(false, std::memory_order_release);
  return g_calls.load();
}

// While held (nested holds add up), calls go uncounted: what the test does meanwhile
// in the child's place, as another program would.
__attribute__((visibility("default"))) void AcreCountCallsHold(int hold) { g_held += hold ? 1 : -1; }

// ---- Names ----

int rename(const char* from, const char* to) {
  CountPaths("rename", AT_FDCWD, from, AT_FDCWD, to);
  static const auto next = Next<int (*)(const char*, const char*)>("rename");
  return next(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  CountPaths("renameat", fromDir, from, toDir, to);
  static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
  return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  CountPaths("renameat2", fromDir, from, toDir, to);
  static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
  return next(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
  CountPaths("link", AT_FDCWD, from, AT_FDCWD, to);
  static const auto next = Next<int (*)(const char*, const char*)>("link");
  return next(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  CountPaths("linkat", fromDir, from, toDir, to);
  static const auto next = Next<int (*)(int, const char*, int, const char*, int)>("linkat");
  return next(fromDir, from, toDir, to, flags);
}

int symlink(const char* target, const char* path) {
  CountPaths("symlink", AT_FDCWD, path, AT_FDCWD, target);
  static const auto next = Next<int (*)(const char*, const char*)>("symlink");
  return next(target, path);
}

int symlinkat(const char* target, int dir, const char* path) {
  CountPaths("symlinkat", dir, path, AT_FDCWD, target);
  static const auto next = Next<int (*)(const char*, int, const char*)>("symlinkat");
  return next(target, dir, path);
}

int unlink(const char* path) {
  CountPaths("unlink", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*)>("unlink");
  return next(path);
}

int unlinkat(int dir, const char* path, int flags) {
  CountPaths("unlinkat", dir, path);
  static const auto next = Next<int (*)(int, const char*, int)>("unlinkat");
  return next(dir, path, flags);
}

int remove(const char* path) {
  CountPaths("remove", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*)>("remove");
  return next(path);
}

int rmdir(const char* path) {
  CountPaths("rmdir", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*)>("rmdir");
  return next(path);
}

int mkdir(const char* path, mode_t mode) {
  CountPaths("mkdir", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, mode_t)>("mkdir");
  return next(path, mode);
}

int mkdirat(int dir, const char* path, mode_t mode) {
  CountPaths("mkdirat", dir, path);
  static const auto next = Next<int (*)(int, const char*, mode_t)>("mkdirat");
  return next(dir, path, mode);
}

char* mkdtemp(char* pattern) {
  CountPaths("mkdtemp", AT_FDCWD, pattern);
  static const auto next = Next<char* (*)(char*)>("mkdtemp");
  return next(pattern);
}

int mkstemp(char* pattern) {
  CountPaths("mkstemp", AT_FDCWD, pattern);
  static const auto next = Next<int (*)(char*)>("mkstemp");
  return next(pattern);
}

int mkstemp64(char* pattern) {
  CountPaths("mkstemp64", AT_FDCWD, pattern);
  static const auto next = Next<int (*)(char*)>("mkstemp64");
  return next(pattern);
}

int mkostemp(char* pattern, int flags) {
  CountPaths("mkostemp", AT_FDCWD, pattern);
  static const auto next = Next<int (*)(char*, int)>("mkostemp");
  return next(pattern, flags);
}

int mkostemp64(char* pattern, int flags) {
  CountPaths("mkostemp64", AT_FDCWD, pattern);
  static const auto next = Next<int (*)(char*, int)>("mkostemp64");
  return next(pattern, flags);
}

int mkstemps(char* pattern, int suffix) {
  CountPaths("mkstemps", AT_FDCWD, pattern);
  static const auto next = Next<int (*)(char*, int)>("mkstemps");
  return next(pattern, suffix);
}

int mkostemps(char* pattern, int suffix, int flags) {
  CountPaths("mkostemps", AT_FDCWD, pattern);
  static const auto next = Next<int (*)(char*, int, int)>("mkostemps");
  return next(pattern, suffix, flags);
}

// ---- Opens that may write ----

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  CountOpen("open", AT_FDCWD, path, flags);
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  CountOpen("open64", AT_FDCWD, path, flags);
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  CountOpen("openat", dir, path, flags);
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  return next(dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  CountOpen("openat64", dir, path, flags);
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
  return next(dir, path, flags, mode);
}

// The checked forms that fortified callers use for opens without a mode.
int __open_2(const char* path, int flags) {
  CountOpen("open", AT_FDCWD, path, flags);
  static const auto next = Next<int (*)(const char*, int)>("__open_2");
  return next(path, flags);
}

int __open64_2(const char* path, int flags) {
  CountOpen("open64", AT_FDCWD, path, flags);
  static const auto next = Next<int (*)(const char*, int)>("__open64_2");
  return next(path, flags);
}

int __openat_2(int dir, const char* path, int flags) {
  CountOpen("openat", dir, path, flags);
  static const auto next = Next<int (*)(int, const char*, int)>("__openat_2");
  return next(dir, path, flags);
}

int __openat64_2(int dir, const char* path, int flags) {
  CountOpen("openat64", dir, path, flags);
  static const auto next = Next<int (*)(int, const char*, int)>("__openat64_2");
  return next(dir, path, flags);
}

int creat(const char* path, mode_t mode) {
  CountPaths("creat", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, mode_t)>("creat");
  return next(path, mode);
}

int creat64(const char* path, mode_t mode) {
  CountPaths("creat64", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, mode_t)>("creat64");
  return next(path, mode);
}

FILE* fopen(const char* path, const char* mode) {
  if (StreamWrites(mode)) CountPaths("fopen", AT_FDCWD, path);
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
  return next(path, mode);
}

FILE* fopen64(const char* path, const char* mode) {
  if (StreamWrites(mode)) CountPaths("fopen64", AT_FDCWD, path);
  static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
  return next(path, mode);
}

FILE* freopen(const char* path, const char* mode, FILE* stream) {
  if (StreamWrites(mode)) CountPaths("freopen", AT_FDCWD, path);
  static const auto next = Next<FILE* (*)(const char*, const char*, FILE*)>("freopen");
  return next(path, mode, stream);
}

FILE* freopen64(const char* path, const char* mode, FILE* stream) {
  if (StreamWrites(mode)) CountPaths("freopen64", AT_FDCWD, path);
  static const auto next = Next<FILE* (*)(const char*, const char*, FILE*)>("freopen64");
  return next(path, mode, stream);
}

// ---- Writes and flushes ----

ssize_t write(int fd, const void* data, size_t size) {
  CountDescriptor("write", fd);
  static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
  return next(fd, data, size);
}

ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
  CountDescriptor("pwrite", fd);
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  return next(fd, data, size, at);
}

ssize_t pwrite64(int fd, const void* data, size_t size, off64_t at) {
  CountDescriptor("pwrite64", fd);
  static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
  return next(fd, data, size, at);
}

ssize_t writev(int fd, const struct iovec* parts, int count) {
  CountDescriptor("writev", fd);
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  return next(fd, parts, count);
}

ssize_t pwritev(int fd, const struct iovec* parts, int count, off_t at) {
  CountDescriptor("pwritev", fd);
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
  return next(fd, parts, count, at);
}

ssize_t pwritev64(int fd, const struct iovec* parts, int count, off64_t at) {
  CountDescriptor("pwritev64", fd);
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off64_t)>("pwritev64");
  return next(fd, parts, count, at);
}

ssize_t pwritev2(int fd, const struct iovec* parts, int count, off_t at, int flags) {
  CountDescriptor("pwritev2", fd);
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off_t, int)>("pwritev2");
  return next(fd, parts, count, at, flags);
}

ssize_t pwritev64v2(int fd, const struct iovec* parts, int count, off64_t at, int flags) {
  CountDescriptor("pwritev64v2", fd);
  static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off64_t, int)>("pwritev64v2");
  return next(fd, parts, count, at, flags);
}

int fsync(int fd) {
  CountDescriptor("fsync", fd);
  return Flushed(fd);
}

int fdatasync(int fd) {
  CountDescriptor("fdatasync", fd);
  return Flushed(fd);
}

int sync_file_range(int fd, off64_t, off64_t, unsigned int) {
  CountDescriptor("sync_file_range", fd);
  return Flushed(fd);
}

int syncfs(int fd) {
  CountDescriptor("syncfs", fd);
  return Flushed(fd);
}

ssize_t copy_file_range(int from, off64_t* fromAt, int to, off64_t* toAt, size_t size, unsigned int flags) {
  CountDescriptor("copy_file_range", to);
  static const auto next = Next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
  return next(from, fromAt, to, toAt, size, flags);
}

ssize_t sendfile(int to, int from, off_t* at, size_t size) {
  CountDescriptor("sendfile", to);
  static const auto next = Next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
  return next(to, from, at, size);
}

ssize_t sendfile64(int to, int from, off64_t* at, size_t size) {
  CountDescriptor("sendfile64", to);
  static const auto next = Next<ssize_t (*)(int, int, off64_t*, size_t)>("sendfile64");
  return next(to, from, at, size);
}

int ioctl(int fd, unsigned long request, ...) {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  if (request == FICLONE || request == FICLONERANGE) CountDescriptor("ioctl-clone", fd);
  static const auto next = Next<int (*)(int, unsigned long, ...)>("ioctl");
  return next(fd, request, argument);
}

// ---- Sizes, modes, owners and times ----

int ftruncate(int fd, off_t size) {
  CountDescriptor("ftruncate", fd);
  static const auto next = Next<int (*)(int, off_t)>("ftruncate");
  return next(fd, size);
}

int ftruncate64(int fd, off64_t size) {
  CountDescriptor("ftruncate64", fd);
  static const auto next = Next<int (*)(int, off64_t)>("ftruncate64");
  return next(fd, size);
}

int truncate(const char* path, off_t size) {
  CountPaths("truncate", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, off_t)>("truncate");
  return next(path, size);
}

int truncate64(const char* path, off64_t size) {
  CountPaths("truncate64", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, off64_t)>("truncate64");
  return next(path, size);
}

int fallocate(int fd, int mode, off_t at, off_t size) {
  CountDescriptor("fallocate", fd);
  static const auto next = Next<int (*)(int, int, off_t, off_t)>("fallocate");
  return next(fd, mode, at, size);
}

int fallocate64(int fd, int mode, off64_t at, off64_t size) {
  CountDescriptor("fallocate64", fd);
  static const auto next = Next<int (*)(int, int, off64_t, off64_t)>("fallocate64");
  return next(fd, mode, at, size);
}

int posix_fallocate(int fd, off_t at, off_t size) {
  CountDescriptor("posix_fallocate", fd);
  static const auto next = Next<int (*)(int, off_t, off_t)>("posix_fallocate");
  return next(fd, at, size);
}

int posix_fallocate64(int fd, off64_t at, off64_t size) {
  CountDescriptor("posix_fallocate64", fd);
  static const auto next = Next<int (*)(int, off64_t, off64_t)>("posix_fallocate64");
  return next(fd, at, size);
}

int chmod(const char* path, mode_t mode) {
  CountPaths("chmod", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, mode_t)>("chmod");
  return next(path, mode);
}

int fchmod(int fd, mode_t mode) {
  CountDescriptor("fchmod", fd);
  static const auto next = Next<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags) {
  CountPaths("fchmodat", dir, path);
  static const auto next = Next<int (*)(int, const char*, mode_t, int)>("fchmodat");
  return next(dir, path, mode, flags);
}

int chown(const char* path, uid_t user, gid_t group) {
  CountPaths("chown", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, uid_t, gid_t)>("chown");
  return next(path, user, group);
}

int lchown(const char* path, uid_t user, gid_t group) {
  CountPaths("lchown", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, uid_t, gid_t)>("lchown");
  return next(path, user, group);
}

int fchown(int fd, uid_t user, gid_t group) {
  CountDescriptor("fchown", fd);
  static const auto next = Next<int (*)(int, uid_t, gid_t)>("fchown");
  return next(fd, user, group);
}

int fchownat(int dir, const char* path, uid_t user, gid_t group, int flags) {
  CountPaths("fchownat", dir, path);
  static const auto next = Next<int (*)(int, const char*, uid_t, gid_t, int)>("fchownat");
  return next(dir, path, user, group, flags);
}

int utimensat(int dir, const char* path, const struct timespec times[2], int flags) {
  CountPaths("utimensat", dir, path);
  static const auto next = Next<int (*)(int, const char*, const struct timespec*, int)>("utimensat");
  return next(dir, path, times, flags);
}

int futimens(int fd, const struct timespec times[2]) {
  CountDescriptor("futimens", fd);
  static const auto next = Next<int (*)(int, const struct timespec*)>("futimens");
  return next(fd, times);
}

int utimes(const char* path, const struct timeval times[2]) {
  CountPaths("utimes", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, const struct timeval*)>("utimes");
  return next(path, times);
}

int utime(const char* path, const struct utimbuf* times) {
  CountPaths("utime", AT_FDCWD, path);
  static const auto next = Next<int (*)(const char*, const struct utimbuf*)>("utime");
  return next(path, times);
}

}  // extern "C"
