// The VFS of every connection. The engine's unix VFSes open every file through one
// replaceable "open" call of the process, and a VFS of our own cannot reach inside the
// default VFS's xOpen otherwise; so that call is replaced once for the whole process and
// keeps its behaviour for every connection but those of this VFS: only on a thread inside
// this VFS's xOpen (or its shared-memory mapping) is a file opened with O_NONBLOCK, so
// that neither a pipe nor a device holds the open up, and is its kind taken from the
// opened descriptor, so that a name swapped between a check and the open cannot pass.
// The xOpen then refuses a database file that is not a plain file, and one that is not
// the file its caller requires (DatabaseFileScope), by the descriptor the engine opened.
// A database is opened without following a link at its name: the engine makes the full
// path of a database by resolving every link on it, the last name's too, so this VFS
// makes it of the folder the engine resolves and the database's own name, tells the
// engine of a link there (which its no-follow open flag refuses), and opens the name
// without following one put there since. A side file of the
// database (its journal, its write-ahead log) is judged inside the open call itself
// (SideFiles.h), so that the engine never holds a descriptor of one it may not use. The
// shared-memory file of a write-ahead log is opened by the engine outside xOpen, in its
// mapping: it is opened without waiting there and judged as a side file, and one that
// is not a plain file fails the read as refused.
// Besides, the engine reaches through this VFS only the databases it was asked to open
// and their side files: a journal can name further files to roll back with it and then
// remove (a super-journal, and the journals that one names), which a journal of a user
// who may write a shared farm could make any file of the user who opens it. A journal
// that names one is refused as it is opened (UseJournal, SideFiles.h); should it name one
// by the time the engine reads it all the same, every call for such a file fails as
// refused before the engine plays back a page (it asks whether the super-journal exists
// first), and the engine's removal removes nothing the call did not let it
// (JournalRemoval.h).
#include "PlainFileVfs.h"

#include "JournalRemoval.h"
#include "SideFiles.h"

#include <sqlite3.h>  // the engine's VFS types only: its functions come through SqliteApi

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dblib {
namespace {

constexpr const char* kVfsName = "acre-plain-files";

sqlite3_vfs* g_base = nullptr;
sqlite3_vfs g_vfs{};
OpenCall g_engineOpen = nullptr;
using StatCall = int (*)(const char*, struct stat*);
StatCall g_engineStat = nullptr;

// The databases open through this VFS, each with the engine's file of it (several
// connections may open one database) and the file it is, where known.
struct OpenDatabase {
  const sqlite3_file* file;
  std::string path;
  DbFileIdentity identity;
  bool known;
};
std::mutex g_databasesLock;
std::vector<OpenDatabase> g_databases;
// A descriptor of a database file handed to CloseBesideOpenDatabases while a connection
// had the file open, with the file it is of.
struct HeldClose {
  DbFileIdentity file;
  int fd;
};
std::vector<HeldClose> g_closesHeldBack;

// Whether a connection may have the file `identity` open; with g_databasesLock held. By
// device and inode alone: the descriptors closed here are of files a connection of this
// process has open now, and each knows its birth time or not.
bool OpenThroughThisVfs(const DbFileIdentity& identity) {
  return std::any_of(g_databases.begin(), g_databases.end(), [&](const OpenDatabase& d) {
    return !d.known || (d.identity.device == identity.device && d.identity.inode == identity.inode);
  });
}

void NoteOpenDatabase(const sqlite3_file* file, const char* path, const DbFileIdentity* identity) {
  std::lock_guard<std::mutex> lock(g_databasesLock);
  const auto same = [file](const OpenDatabase& database) { return database.file == file; };
  auto kept = std::find_if(g_databases.begin(), g_databases.end(), same);
  if (kept == g_databases.end()) kept = g_databases.insert(g_databases.end(), OpenDatabase{file, {}, {}, false});
  kept->path = path;
  kept->known = identity != nullptr;
  kept->identity = identity ? *identity : DbFileIdentity{};
}

// Forgets a database whose engine's file closed, and closes the descriptors held back
// for files no connection has open any more.
void ForgetOpenDatabase(const sqlite3_file* file) {
  std::lock_guard<std::mutex> lock(g_databasesLock);
  std::erase_if(g_databases, [file](const OpenDatabase& d) { return d.file == file; });
  std::erase_if(g_closesHeldBack, [](const HeldClose& held) {
    if (OpenThroughThisVfs(held.file)) return false;
    ::close(held.fd);
    return true;
  });
}

// Whether `path` is a side file of a database open through this VFS, or with
// `orDatabase` such a database itself: by the name the engine opened it by, which the
// engine makes the names of its side files from.
bool BesideOpenDatabase(const char* path, bool orDatabase) {
  if (!path) return false;
  const size_t database = DatabaseOfSideFile(path);
  const std::string_view name(path);
  std::lock_guard<std::mutex> lock(g_databasesLock);
  return std::any_of(g_databases.begin(), g_databases.end(), [&](const OpenDatabase& d) {
    return (database > 0 && name.substr(0, database) == d.path) || (orDatabase && name == d.path);
  });
}

// What the calling thread's opens do and saw (see OpenWithoutWaiting).
enum class Opened { Nothing, PlainFile, Other };
thread_local bool t_withoutWaiting = false;
thread_local bool t_sideFile = false;     // the file being opened is a side file of the database
thread_local bool t_mainJournal = false;  // ... its rollback journal
thread_local bool t_nameless = false;     // the engine opens a temporary file of its own
thread_local bool t_database = false;     // the engine opens a database
thread_local Opened t_lastOpened = Opened::Nothing;
// The file the last open made plain file was, and the plain file the engine looked at
// by a database's name to find a descriptor it kept of it (see StatWithoutFollowing).
thread_local DbFileIdentity t_lastOpenedFile{};
thread_local bool t_lookedAtFile = false;
thread_local DbFileIdentity t_lookedAt{};
thread_local FileRefusal t_refused = FileRefusal::None;
// The scope of the database open running on the calling thread (DatabaseFileScope).
thread_local DatabaseFileScope* t_scope = nullptr;

// What the engine opens: a side file of the database (its journal or its write-ahead
// log, or the log's shared memory), a temporary file, a database, or any other.
enum class Opening { SideFile, MainJournal, Temporary, Database, Other };

class WithoutWaiting {
 public:
  explicit WithoutWaiting(Opening opening) {
    t_withoutWaiting = true;
    t_sideFile = opening == Opening::SideFile || opening == Opening::MainJournal;
    t_mainJournal = opening == Opening::MainJournal;
    t_nameless = opening == Opening::Temporary;
    t_database = opening == Opening::Database;
    t_lastOpened = Opened::Nothing;
    t_lookedAtFile = false;
  }
  ~WithoutWaiting() {
    t_withoutWaiting = false;
    t_sideFile = false;
    t_mainJournal = false;
    t_nameless = false;
    t_database = false;
  }
  WithoutWaiting(const WithoutWaiting&) = delete;
  WithoutWaiting& operator=(const WithoutWaiting&) = delete;
};

// The process's "open" for the engine: the engine's own, except inside WithoutWaiting.
int OpenWithoutWaiting(const char* path, int flags, int mode) {
  if (!t_withoutWaiting) return g_engineOpen(path, flags, mode);
  if (t_sideFile && DatabaseOfSideFile(path) > 0) {
    int fd = OpenSideFile(g_engineOpen, path, flags, mode);
    if (fd >= 0 && t_mainJournal) fd = UseJournal(fd, path);
    if (fd >= 0) t_lastOpened = Opened::PlainFile;
    return fd;
  }
  const int fd = g_engineOpen(path, flags | O_NONBLOCK | O_NOFOLLOW, mode);
  if (fd < 0) {
    // A link put at a database's name since the engine looked at it.
    const int error = errno;
    struct stat entry {};
    if (error == ELOOP && t_database && ::lstat(path, &entry) == 0 && S_ISLNK(entry.st_mode))
      t_refused = FileRefusal::Link;
    errno = error;
    return fd;
  }
  // The temporary file the engine just made under a new name, which it removes at once.
  if (t_nameless && (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)) RemovalScope::Allow(path);
  struct stat info {};
  const bool plain = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  t_lastOpened = plain ? Opened::PlainFile : Opened::Other;
  if (plain) {
    t_lastOpenedFile = WithBirthTime(DbFileIdentityOf(info), fd, "", AT_EMPTY_PATH);
    AsAskedFor(fd, flags);
  }
  return fd;
}

// The process's "stat" for the engine: the engine's own, except inside the open of a
// database, where the engine looks by the database's name for a descriptor it kept of
// that file (one a closed connection left open while another held a lock on the file).
// There the name is looked at without following a link, so that a link at it never
// finds a descriptor of the file it leads to, and the plain file looked at is noted: it
// is the file of a descriptor found so.
int StatWithoutFollowing(const char* path, struct stat* info) {
  if (!t_withoutWaiting || !t_database) return g_engineStat(path, info);
  const int result = ::lstat(path, info);
  t_lookedAtFile = result == 0 && S_ISREG(info->st_mode);
  // Its birth time by a second look: another file put at the name in between leaves the
  // identity without one, which a handle that requires a birth time refuses.
  if (t_lookedAtFile) t_lookedAt = WithBirthTime(DbFileIdentityOf(*info), AT_FDCWD, path, 0);
  return result;
}

// The io methods of this VFS's files: the engine's, with the shared-memory mapping
// (which opens the "-shm" file) made without waiting, and a close that forgets a
// database. One copy per set of the engine's methods; a file whose methods find no room
// keeps the engine's (a database of such a file stays noted as open).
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
  WithoutWaiting scope(Opening::SideFile);
  const int rc = wrapped->engine->xShmMap(file, region, size, extend, mapped);
  if (t_lastOpened != Opened::Other) return rc;
  t_refused = FileRefusal::NotPlainFile;
  // A device the engine could map is given up all the same; the engine unmaps it when
  // the connection closes.
  if (rc == SQLITE_OK && mapped) *mapped = nullptr;
  return rc == SQLITE_OK ? SQLITE_IOERR_SHMOPEN : rc;
}

// The engine's close first: until it has closed the file it may hold locks on it.
int CloseForgetting(sqlite3_file* file) {
  const auto* wrapped = reinterpret_cast<const WrappedMethods*>(file->pMethods);
  const int rc = wrapped->engine->xClose(file);
  ForgetOpenDatabase(file);
  return rc;
}

const sqlite3_io_methods* Wrapped(const sqlite3_io_methods* engine) {
  if (!engine || !engine->xClose) return engine;
  std::lock_guard<std::mutex> lock(g_methodsLock);
  for (int i = 0; i < g_methodsCount; ++i)
    if (g_methods[i].engine == engine) return &g_methods[i].methods;
  if (g_methodsCount == kMethodSets) return engine;
  WrappedMethods& added = g_methods[g_methodsCount++];
  added.methods = *engine;
  added.methods.xClose = CloseForgetting;
  if (engine->iVersion >= 2 && engine->xShmMap) added.methods.xShmMap = ShmMapWithoutWaiting;
  added.engine = engine;
  return &added.methods;
}

Opening OpeningOf(const char* name, int flags) {
  if (!name) return Opening::Temporary;
  if (flags & SQLITE_OPEN_MAIN_JOURNAL) return Opening::MainJournal;
  if (flags & SQLITE_OPEN_WAL) return Opening::SideFile;
  if (flags & SQLITE_OPEN_MAIN_DB) return Opening::Database;
  return Opening::Other;
}

// The file of the database the engine just opened, by what its open saw (`opened`);
// false when that is not known.
bool OpenedFile(Opened opened, DbFileIdentity* file) {
  if (opened == Opened::PlainFile) {
    *file = t_lastOpenedFile;
    return true;
  }
  if (opened == Opened::Nothing && t_lookedAtFile) {
    // A descriptor the engine kept: of the file it looked at by the name.
    *file = t_lookedAt;
    return true;
  }
  return false;
}

// Whether the database the engine just opened, `file` (unless not `known`), is the file
// the calling thread's scope requires; the file is kept in the scope.
bool IsRequiredFile(const DbFileIdentity& file, bool known) {
  if (!t_scope) return true;
  if (t_scope->required && (!known || !IsRequiredDbFile(file, *t_scope->required))) return false;
  t_scope->opened = file;
  t_scope->known = known;
  return true;
}

int OpenPlainFile(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
  file->pMethods = nullptr;
  // The engine names every file but its temporary ones: a database, a side file of one,
  // or a super-journal (or a journal it names), which only a journal's word sends it to.
  const bool superJournal = (flags & SQLITE_OPEN_SUPER_JOURNAL) != 0;
  if (superJournal || (name && !(flags & SQLITE_OPEN_MAIN_DB) && !BesideOpenDatabase(name, false))) {
    if (superJournal) RefuseJournalInUse();
    return SQLITE_CANTOPEN;
  }
  int rc = SQLITE_OK;
  Opened opened = Opened::Nothing;
  {
    WithoutWaiting scope(OpeningOf(name, flags));
    RemovalScope removals(nullptr);
    rc = g_base->xOpen(vfs, name, file, flags, outFlags);
    opened = t_lastOpened;
  }
  if (rc != SQLITE_OK) return rc;
  // Opened::Nothing: the engine reused a descriptor it kept from an earlier open of
  // this file.
  const bool database = name && (flags & SQLITE_OPEN_MAIN_DB);
  DbFileIdentity identity{};
  const bool known = database && OpenedFile(opened, &identity);
  if (opened == Opened::Other || (database && !IsRequiredFile(identity, known))) {
    file->pMethods->xClose(file);
    file->pMethods = nullptr;
    t_refused = opened == Opened::Other ? FileRefusal::NotPlainFile : FileRefusal::NotRequiredFile;
    return SQLITE_CANTOPEN;
  }
  file->pMethods = Wrapped(file->pMethods);
  if (database) NoteOpenDatabase(file, name, known ? &identity : nullptr);
  return SQLITE_OK;
}

// The full path of the database or file `name`: the engine's full path of its folder (the
// links on the way resolved, as the engine resolves them) and its own last name, never
// resolved. A link at that name is told to the engine as one (SQLITE_OK_SYMLINK), which
// its no-follow open flag refuses.
int FullPathnameKeepingName(sqlite3_vfs* vfs, const char* name, int size, char* out) {
  const std::string_view path(name);
  const size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // No name of a file: the engine's path, whose open fails as no plain file.
  if (last.empty() || last == "." || last == "..") return g_base->xFullPathname(vfs, name, size, out);
  const std::string folder(slash == std::string_view::npos ? std::string_view(".")
                                                           : path.substr(0, slash == 0 ? 1 : slash));
  const int rc = g_base->xFullPathname(vfs, folder.c_str(), size, out);
  // Links on the way to the folder lead where their makers chose: the caller proves them.
  if ((rc & 0xff) != SQLITE_OK) return rc;
  const size_t length = std::strlen(out);
  const bool slashNeeded = length == 0 || out[length - 1] != '/';
  if (length + (slashNeeded ? 1 : 0) + last.size() + 1 > size_t(size)) return SQLITE_CANTOPEN;
  char* end = out + length;
  if (slashNeeded) *end++ = '/';
  std::memcpy(end, last.data(), last.size());
  end[last.size()] = '\0';
  struct stat entry {};
  if (::lstat(out, &entry) == 0 && S_ISLNK(entry.st_mode)) {
    t_refused = FileRefusal::Link;
    return SQLITE_OK_SYMLINK;
  }
  return SQLITE_OK;
}

// Whether a file exists, or may be read or written: asked of a database and its side
// files only. Anything else fails as refused, so that the engine neither plays a journal
// back nor takes it for ended on the word of a super-journal that it names.
int AccessBeside(sqlite3_vfs* vfs, const char* name, int flags, int* result) {
  if (BesideOpenDatabase(name, true)) return g_base->xAccess(vfs, name, flags, result);
  *result = 0;
  RefuseJournalInUse();
  return SQLITE_IOERR_ACCESS;
}

// Removes a side file of a database open through this VFS, and nothing else.
int DeleteBeside(sqlite3_vfs* vfs, const char* name, int syncFolder) {
  if (!BesideOpenDatabase(name, false)) {
    RefuseJournalInUse();
    return SQLITE_IOERR_DELETE;
  }
  RemovalScope removals(name);
  return g_base->xDelete(vfs, name, syncFolder);
}

const char* Register(const SqliteApi& api) {
  if (!api.vfs_find || !api.vfs_register) return nullptr;
  sqlite3_vfs* base = api.vfs_find(nullptr);
  if (!base || base->iVersion < 3 || !base->xOpen || !base->xAccess || !base->xDelete || !base->xFullPathname ||
      !base->xGetSystemCall || !base->xSetSystemCall)
    return nullptr;
  const auto engineOpen = reinterpret_cast<OpenCall>(base->xGetSystemCall(base, "open"));
  const auto engineStat = reinterpret_cast<StatCall>(base->xGetSystemCall(base, "stat"));
  if (!engineOpen || !engineStat) return nullptr;
  g_base = base;
  g_engineOpen = engineOpen;
  g_engineStat = engineStat;
  g_vfs = *base;
  g_vfs.pNext = nullptr;
  g_vfs.zName = kVfsName;
  g_vfs.xOpen = OpenPlainFile;
  g_vfs.xAccess = AccessBeside;
  g_vfs.xDelete = DeleteBeside;
  g_vfs.xFullPathname = FullPathnameKeepingName;
  if (base->xSetSystemCall(base, "open", reinterpret_cast<sqlite3_syscall_ptr>(OpenWithoutWaiting)) != SQLITE_OK ||
      base->xSetSystemCall(base, "stat", reinterpret_cast<sqlite3_syscall_ptr>(StatWithoutFollowing)) != SQLITE_OK)
    return nullptr;
  if (api.vfs_register(&g_vfs, 0) != SQLITE_OK) return nullptr;
  return kVfsName;
}

}  // namespace

const char* PlainFileVfsName(const SqliteApi& api) {
  static const char* const name = Register(api);
  return name;
}

FileRefusal TakePlainFileRefusal() { return std::exchange(t_refused, FileRefusal::None); }

void CloseBesideOpenDatabases(int fd) {
  if (fd < 0) return;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return;
  }
  const HeldClose held{DbFileIdentityOf(info), fd};
  std::lock_guard<std::mutex> lock(g_databasesLock);
  if (OpenThroughThisVfs(held.file)) {
    // Copied into place, not handed to the vector by reference: the optimiser's check of
    // dangling pointers (GCC 12) takes that reference for one that outlives `held`.
    g_closesHeldBack.emplace_back() = held;
  }
  else ::close(fd);
}

DatabaseFileScope::DatabaseFileScope(const DbFileIdentity* requiredFile)
    : required(requiredFile), outer_(t_scope) {
  t_scope = this;
}

DatabaseFileScope::~DatabaseFileScope() { t_scope = outer_; }

bool DatabaseFileScope::Opened(DbFileIdentity* file) const {
  if (known && file) *file = opened;
  return known;
}

}  // namespace dblib
