// Which file an open of an SQLite database reaches (SQLite only). Whoever may write the
// folder of a shared database can put another file, or a symbolic link to any file of the
// user who opens it, under the database's name at any moment: between a caller's look at
// the file and the engine's open of it, and between two opens of one database (a worker's
// own handle, a second program's). So no open of the library follows a symbolic link at a
// database's name: one there fails the open with kDbErrNotPlainFile, the file it leads to
// untouched (links in the folders on the way lead where their makers chose: the caller
// proves those folders). And a caller that proved a file (a look at it without following a
// link, or an earlier open of the database) can have every open of a handle reach that very
// file and no other.
#pragma once

#include "TWACODBCReadOnly.h"

#include <cstdint>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

// A file as the system tells it apart: the device that holds it, its inode number on it,
// and, where the file system keeps one, the time the inode was made (its birth time).
//
// Device and inode tell a file apart only while it lives: once its last name is gone and
// nothing holds it open, the file system may give its number to a file made later. The
// birth time tells such a later file apart without holding anything: the kernel sets it
// when the inode is made, from its own clock, and no system call sets it again (a write,
// a rename or a change of times or mode leaves it as it is, unlike the change and modify
// times). A later file at the same number has the same birth time only when both were
// made within one tick of the file system's clock (one kernel tick, a few milliseconds),
// with the first one deleted and its number freed in between, or after the system's clock
// was set back. Where the file system keeps no birth time (`born` 0), device and inode
// are all there is: an identity kept past the open that proved it, with nothing of the
// file held, then tells a later file at the same number apart no more than what its
// user checks in the file itself (as a change of a listed reminder compares the
// reminder's key and change stamp before it writes).
//
// Why not something the file holds (an identity stored in the farm): every copy of the
// file holds it as well, a backup restored and a copy planted at the name alike, and it
// can be read only by opening the file, when the engine may already have rolled a journal
// beside it back into it. The identity here is checked on the descriptor the engine
// opened, before it reads or writes anything.
struct DbFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  int64_t born = 0;  // nanoseconds since 1970; 0: not known
  friend bool operator==(const DbFileIdentity&, const DbFileIdentity&) = default;
};

// The file that `info` (stat, lstat or fstat) describes, without its birth time.
inline DbFileIdentity DbFileIdentityOf(const struct stat& info) {
  return {uint64_t(info.st_dev), uint64_t(info.st_ino), 0};
}

// The birth time of the file `name` of the folder `folder` (an empty name with
// AT_EMPTY_PATH: the file open as `folder` itself), never through a link at the name,
// when it is the file `file` (device and inode); else `file` as it is.
inline DbFileIdentity WithBirthTime(DbFileIdentity file, int folder, const char* name, int flags) {
  struct statx info {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_BTIME, &info) != 0 ||
      !(info.stx_mask & STATX_BTIME) || !(info.stx_mask & STATX_INO) || info.stx_ino != file.inode ||
      makedev(info.stx_dev_major, info.stx_dev_minor) != file.device)
    return file;
  file.born = int64_t(info.stx_btime.tv_sec) * 1000000000 + int64_t(info.stx_btime.tv_nsec);
  return file;
}

// Whether the file `file` is the one `required` names: the same device and inode, and,
// when `required` knows its birth time, the same birth time.
inline bool IsRequiredDbFile(const DbFileIdentity& file, const DbFileIdentity& required) {
  return file.device == required.device && file.inode == required.inode &&
         (required.born == 0 || file.born == required.born);
}

// The last-error code of an open that found another file at the database's name than the
// one the handle must open.
enum : int32_t { kDbErrNotRequiredFile = 16 };

// From now on every open of the handle's SQLite database (fnODBCOpenDatabase,
// fnODBCCreateDatabase) succeeds only on the very file `file` names (IsRequiredDbFile):
// the library compares the file the engine opened (its descriptor), before anything of it
// is read or written, and refuses any other with kDbErrNotRequiredFile, closed and
// untouched. Null: any plain
// file at the name, as a new handle opens. 0 for an unknown handle.
TWACODBC_API int fnODBCRequireDatabaseFile(DbHandle handle, const DbFileIdentity* file);

// The file of the handle's open SQLite database, as its open found it (with its birth
// time where the file system keeps one): 1 with *file filled, 0 when no SQLite database
// is open.
TWACODBC_API int fnODBCGetDatabaseFile(DbHandle handle, DbFileIdentity* file);

// Closes `fd`, a descriptor of a database file that the caller opened itself (to lock
// it, say), without letting go of the locks the library's connections hold on that file:
// the close of any descriptor of a file lets go of every lock the process holds on it by
// record (the engine's). Closed at once while no connection of the process has the file
// open, else once the last one that has it open closes.
TWACODBC_API void fnODBCCloseBesideDatabases(int fd);
