// The VFS of every connection. The engine's unix VFSes open every file through one
// replaceable "open" call of the process, and a VFS of our own cannot reach inside the
// default VFS's xOpen otherwise; so that call is replaced once for the whole process and
// keeps its behaviour for every connection but those of this VFS: only on a thread inside
// this VFS's xOpen (or its shared-memory mapping) is a file opened with O_NONBLOCK, so
// that neither a pipe nor a device holds the open up, and is its kind taken from the
// opened descriptor, so that a name swapped between a check and the open cannot pass.
// The xOpen then refuses a database file that is not a plain file. A side file of the
// database (its journal, its write-ahead log) is judged inside the open call itself
// (SideFiles.h), so that the engine never holds a descriptor of one it may not use. The
// shared-memory file of a write-ahead log is opened by the engine outside xOpen, in its
// mapping: it is opened without waiting there and judged as a side file, and one that
// is not a plain file fails the read as refused.
#include "PlainFileVfs.h"

#include "SideFiles.h"

#include <sqlite3.h>  // the engine's VFS types only: its functions come through SqliteApi

#include <fcntl.h>
#include <sys/stat.h>

#include <mutex>

namespace dblib {
namespace {

constexpr const char* kVfsName = "acre-plain-files";

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs{};
OpenCall g_engineOpen = nullptr;

// What the calling thread's opens do and saw (see OpenWithoutWaiting).
enum class Opened { Nothing, PlainFile, Other };
thread_local bool t_withoutWaiting = false;
thread_local bool t_sideFile = false;  // the file being opened is a side file of the database
thread_local Opened t_lastOpened = Opened::Nothing;
thread_local bool t_refused = false;

class WithoutWaiting {
 public:
  explicit WithoutWaiting(bool sideFile) {
    t_withoutWaiting = true;
    t_sideFile = sideFile;
    t_lastOpened = Opened::Nothing;
  }
  ~WithoutWaiting() {
    t_withoutWaiting = false;
    t_sideFile = false;
  }
  WithoutWaiting(const WithoutWaiting&) = delete;
  WithoutWaiting& operator=(const WithoutWaiting&) = delete;
};

// The process's "open" for the engine: the engine's own, except inside WithoutWaiting.
int OpenWithoutWaiting(const char* path, int flags, int mode) {
  if (!t_withoutWaiting) return g_engineOpen(path, flags, mode);
  if (t_sideFile && DatabaseOfSideFile(path) > 0) {
    const int fd = OpenSideFile(g_engineOpen, path, flags, mode);
    if (fd >= 0) t_lastOpened = Opened::PlainFile;
    return fd;
  }
  const int fd = g_engineOpen(path, flags | O_NONBLOCK, mode);
  if (fd < 0) return fd;
  struct stat info {};
  const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  t_lastOpened = plain ? Opened::PlainFile : Opened::Other;
  if (plain) AsAskedFor(fd, flags);
  return fd;
}

// The io methods of this VFS's files: the engine's, with the shared-memory mapping
// (which opens the "-shm" file) made without waiting. One copy per set of the engine's
// methods; a file whose methods find no room keeps the engine's.
struct WrappedMethods {
  sqlite3_io_methods methods;  // first: a file's pMethods points here
  const sqlite3_io_methods* engine;
};
std::mutex g_methodsLock;
constexpr int kMethodSets = 8;  // more than the engine's unix VFSes have
WrappedMethods g_methods[kMethodSets];
int g_methodsCount = 0;

// A shared-memory file that is not a plain file fails the mapping as a refusal, so that
// the read names it like any other file of the database that is not a plain file
// instead of failing as an unknown error.
int ShmMapWithoutWaiting(sqlite3_file* file, int region, int size, int extend, void volatile** mapped) {
  const auto* wrapped = reinterpret_cast<const WrappedMethods*>(file->pMethods);
  WithoutWaiting scope(true);
  const int rc = wrapped->engine->xShmMap(file, region, size, extend, mapped);
  if (t_lastOpened != Opened::Other) return rc;
  t_refused = true;
  // A device the engine could map is given up all the same; the engine unmaps it when
  // the connection closes.
  if (rc == SQLITE_OK && mapped) *mapped = nullptr;
  return rc == SQLITE_OK ? SQLITE_IOERR_SHMOPEN : rc;
}

const sqlite3_io_methods* Wrapped(const sqlite3_io_methods* engine) {
  if (!engine || engine->iVersion < 2 || !engine->xShmMap) return engine;
  std::lock_guard<std::mutex> lock(g_methodsLock);
  for (int i = 0; i < g_methodsCount; ++i)
    if (g_methods[i].engine == engine) return &g_methods[i].methods;
  if (g_methodsCount == kMethodSets) return engine;
  WrappedMethods& added = g_methods[g_methodsCount++];
  added.methods = *engine;
  added.methods.xShmMap = ShmMapWithoutWaiting;
  added.engine = engine;
  return &added.methods;
}

int OpenPlainFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  int rc = SQLITE_OK;
  Opened opened = Opened::Nothing;
  {
    WithoutWaiting scope((flags & (SQLITE_OPEN_MAIN_JOURNAL | SQLITE_OPEN_WAL)) != 0);
    rc = g_base->xOpen(vfs, name, file, flags, outFlags);
    opened = t_lastOpened;
  }
  if (rc != SQLITE_OK) return rc;
  // Opened::Nothing: the engine reused a descriptor it kept from an earlier open of
  // this file.
  if (opened == Opened::Other) {
    file->pMethods->xClose(file);
    file->pMethods = nullptr;
    t_refused = true;
    return SQLITE_CANTOPEN;
  }
  file->pMethods = Wrapped(file->pMethods);
  return SQLITE_OK;
}

const char* Register(const SqliteApi& api) {
  if (!api.vfs_find || !api.vfs_register) return nullptr;
  sqlite3_vfs* base = api.vfs_find(nullptr);
  if (!base || base->iVersion < 3 || !base->xOpen || !base->xGetSystemCall || !base->xSetSystemCall) return nullptr;
  const auto engineOpen = reinterpret_cast<OpenCall>(base->xGetSystemCall(base, "open"));
  if (!engineOpen) return nullptr;
  g_base = base;
  g_engineOpen = engineOpen;
  g_vfs = *base;
  g_vfs.pNext = nullptr;
  g_vfs.zName = kVfsName;
  g_vfs.xOpen = OpenPlainFile;
  if (base->xSetSystemCall(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(OpenWithoutWaiting)) != SQLITE_OK)
    return nullptr;
  if (api.vfs_register(&g_vfs, 0) != SQLITE_OK) return nullptr;
  return kVfsName;
}

}  // namespace

const char* PlainFileVfsName(const SqliteApi& api) {
  static const char* const name = Register(api);
  return name;
}

bool TakePlainFileRefusal() {
  const bool refused = t_refused;
  t_refused = false;
  return refused;
}

}  // namespace dblib
