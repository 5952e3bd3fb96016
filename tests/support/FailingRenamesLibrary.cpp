// Loaded first into a copy of a test program (LD_PRELOAD, RefusedModes.h: RunCaseInCopy):
// a disk that fails every rename and link onto an entry whose name is the one that
// ACRE_FAILING_RENAME_NAME holds, in any folder, with an input/output error, as a disk
// pulled out or failing does. Everything else goes on to the system's own calls.
#undef _FORTIFY_SOURCE

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Call>
Call Next(const char* name) {
  return reinterpret_cast<Call>(::dlsym(RTLD_NEXT, name));
}

// Whether the entry `path` names is to fail.
bool Fails(const char* path) {
  const char* name = std::getenv("ACRE_FAILING_RENAME_NAME");
  if (!name || !name[0] || !path) return false;
  const char* slash = std::strrchr(path, '/');
  return std::strcmp(slash ? slash + 1 : path, name) == 0;
}

int Failed() {
  errno = EIO;
  return -1;
}

}  // namespace

extern "C" {

int rename(const char* from, const char* to) {
  return Fails(to) ? Failed() : Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
  return Fails(to) ? Failed() : Next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
  return Fails(to) ? Failed()
                   : Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromDir, from, toDir,
                                                                                                 to, flags);
}

int link(const char* from, const char* to) {
  return Fails(to) ? Failed() : Next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
  return Fails(to) ? Failed()
                   : Next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from, toDir, to, flags);
}

}  // extern "C"
