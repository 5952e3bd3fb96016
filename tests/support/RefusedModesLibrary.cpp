// Loaded first into a test program (LD_PRELOAD): the folder that ACRE_REFUSED_MODES_FOLDER
// names (an absolute path without links) behaves as a file system that does not change
// modes, as a network share mounted by the desktop. chmod, fchmod and fchmodat answer
// EOPNOTSUPP for it and everything under it, and so does an open of an unnamed file there
// (O_TMPFILE), which such file systems do not make. While ACRE_REFUSED_MODES_IGNORED is
// set, the changes of mode there succeed instead and change nothing, as some shares
// answer them. The folders made there while ACRE_REFUSED_MODES_MADE is set get its mode
// too, as the share shows them all alike. While ACRE_REFUSED_MODES_MADE holds an
// octal mode, every file made there gets that mode (less the umask) whatever was asked,
// as a share that shows all its files alike. While ACRE_REFUSED_MODES_OWNER holds a user
// id, every entry there shows that owner (stat, fstat, fstatat, statx and their 64-bit
// names), as a share mounted for one owner shows all its files. They are read at each
// call, so a test may change them as it goes. Everywhere else the calls go on to the system's own.

// The calls are defined here under their own names, never as inline or 64-bit aliases.
#undef _FORTIFY_SOURCE
#undef _FILE_OFFSET_BITS

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// The path that `path` names from the folder `dir` (AT_FDCWD or a descriptor), without
// resolving links or ".."; an empty `path` names `dir` itself. False when it cannot be told.
bool FullPath(int dir, const char* path, char (&full)[PATH_MAX]) {
  if (path && path[0] == '/') return std::snprintf(full, sizeof full, "%s", path) < int(sizeof full);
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
  const int size = path && path[0] ? std::snprintf(full, sizeof full, "%s/%s", base, path)
                                   : std::snprintf(full, sizeof full, "%s", base);
  return size < int(sizeof full);
}

bool InFolder(int dir, const char* path) {
  const char* folder = std::getenv("ACRE_REFUSED_MODES_FOLDER");
  char full[PATH_MAX];
  if (!folder || !folder[0] || !FullPath(dir, path, full)) return false;
  const size_t size = std::strlen(folder);
  return std::strncmp(full, folder, size) == 0 && (full[size] == '\0' || full[size] == '/');
}

int Refused() {
  errno = EOPNOTSUPP;
  return -1;
}

// What a change of mode in the folder answers.
int ModeChanged() {
  const char* ignored = std::getenv("ACRE_REFUSED_MODES_IGNORED");
  return ignored && ignored[0] ? 0 : Refused();
}

// Whether `flags` ask for an unnamed file.
bool Unnamed(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

// The mode a file made at `path` gets: the share's own, or what was asked.
mode_t MadeMode(int dir, const char* path, int flags, mode_t asked) {
  const char* made = std::getenv("ACRE_REFUSED_MODES_MADE");
  if ((flags & O_CREAT) == 0 || !made || !made[0] || !InFolder(dir, path)) return asked;
  return mode_t(std::strtoul(made, nullptr, 8));
}

// The mode a folder made at `path` gets: the share's own, or what was asked.
mode_t MadeFolderMode(int dir, const char* path, mode_t asked) {
  const char* made = std::getenv("ACRE_REFUSED_MODES_MADE");
  if (!made || !made[0] || !InFolder(dir, path)) return asked;
  return mode_t(std::strtoul(made, nullptr, 8));
}

mode_t ModeArgument(int flags, va_list arguments) {
  const bool given = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
  return given ? mode_t(va_arg(arguments, unsigned)) : 0;
}

// The owner every entry of the folder shows, or -1 for its own.
long ShownOwner() {
  const char* owner = std::getenv("ACRE_REFUSED_MODES_OWNER");
  return owner && owner[0] ? std::strtol(owner, nullptr, 10) : -1;
}

// What a call that filled `info` about `path` from `dir` answers, with the shown owner.
template <typename Info>
int ShowOwner(int result, int dir, const char* path, Info* info) {
  if (result != 0) return result;
  const long owner = ShownOwner();
  if (owner >= 0 && InFolder(dir, path)) info->st_uid = uid_t(owner);
  return result;
}

}  // namespace

extern "C" {

int chmod(const char* path, mode_t mode) {
  if (InFolder(AT_FDCWD, path)) return ModeChanged();
  static const auto next = Next<int (*)(const char*, mode_t)>("chmod");
  return next(path, mode);
}

int fchmod(int fd, mode_t mode) {
  if (InFolder(fd, "")) return ModeChanged();
  static const auto next = Next<int (*)(int, mode_t)>("fchmod");
  return next(fd, mode);
}

int fchmodat(int dir, const char* path, mode_t mode, int flags) {
  if (InFolder(dir, path)) return ModeChanged();
  static const auto next = Next<int (*)(int, const char*, mode_t, int)>("fchmodat");
  return next(dir, path, mode, flags);
}

int mkdir(const char* path, mode_t mode) {
  static const auto next = Next<int (*)(const char*, mode_t)>("mkdir");
  return next(path, MadeFolderMode(AT_FDCWD, path, mode));
}

int mkdirat(int dir, const char* path, mode_t mode) {
  static const auto next = Next<int (*)(int, const char*, mode_t)>("mkdirat");
  return next(dir, path, MadeFolderMode(dir, path, mode));
}

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags) && InFolder(AT_FDCWD, path)) return Refused();
  static const auto next = Next<int (*)(const char*, int, ...)>("open");
  return next(path, flags, MadeMode(AT_FDCWD, path, flags, mode));
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags) && InFolder(AT_FDCWD, path)) return Refused();
  static const auto next = Next<int (*)(const char*, int, ...)>("open64");
  return next(path, flags, MadeMode(AT_FDCWD, path, flags, mode));
}

int openat(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags) && InFolder(dir, path)) return Refused();
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat");
  return next(dir, path, flags, MadeMode(dir, path, flags, mode));
}

int openat64(int dir, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeArgument(flags, arguments);
  va_end(arguments);
  if (Unnamed(flags) && InFolder(dir, path)) return Refused();
  static const auto next = Next<int (*)(int, const char*, int, ...)>("openat64");
  return next(dir, path, flags, MadeMode(dir, path, flags, mode));
}

int stat(const char* path, struct stat* info) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("stat");
  return ShowOwner(next(path, info), AT_FDCWD, path, info);
}

int stat64(const char* path, struct stat64* info) {
  static const auto next = Next<int (*)(const char*, struct stat64*)>("stat64");
  return ShowOwner(next(path, info), AT_FDCWD, path, info);
}

int lstat(const char* path, struct stat* info) {
  static const auto next = Next<int (*)(const char*, struct stat*)>("lstat");
  return ShowOwner(next(path, info), AT_FDCWD, path, info);
}

int lstat64(const char* path, struct stat64* info) {
  static const auto next = Next<int (*)(const char*, struct stat64*)>("lstat64");
  return ShowOwner(next(path, info), AT_FDCWD, path, info);
}

int fstat(int fd, struct stat* info) {
  static const auto next = Next<int (*)(int, struct stat*)>("fstat");
  return ShowOwner(next(fd, info), fd, "", info);
}

int fstat64(int fd, struct stat64* info) {
  static const auto next = Next<int (*)(int, struct stat64*)>("fstat64");
  return ShowOwner(next(fd, info), fd, "", info);
}

int fstatat(int dir, const char* path, struct stat* info, int flags) {
  static const auto next = Next<int (*)(int, const char*, struct stat*, int)>("fstatat");
  return ShowOwner(next(dir, path, info, flags), dir, path, info);
}

int fstatat64(int dir, const char* path, struct stat64* info, int flags) {
  static const auto next = Next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
  return ShowOwner(next(dir, path, info, flags), dir, path, info);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* info) {
  static const auto next = Next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
  const int result = next(dir, path, flags, mask, info);
  const long owner = result == 0 ? ShownOwner() : -1;
  if (owner >= 0 && InFolder(dir, path)) info->stx_uid = decltype(info->stx_uid)(owner);
  return result;
}

}  // extern "C"
