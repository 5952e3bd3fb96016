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

#include <sys/stat.h>

// A file as the system tells it apart: the device that holds it and its inode number on it.
struct DbFileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  friend bool operator==(const DbFileIdentity&, const DbFileIdentity&) = default;
};

// The file that `info` (stat, lstat or fstat) describes.
inline DbFileIdentity DbFileIdentityOf(const struct stat& info) {
  return {uint64_t(info.st_dev), uint64_t(info.st_ino)};
}

// The last-error code of an open that found another file at the database's name than the
// one the handle must open.
enum : int32_t { kDbErrNotRequiredFile = 16 };

// From now on every open of the handle's SQLite database (fnODBCOpenDatabase,
// fnODBCCreateDatabase) succeeds only on the very file `file` names: the library compares
// the file the engine opened (its descriptor), before anything of it is read or written,
// and refuses any other with kDbErrNotRequiredFile, closed and untouched. Null: any plain
// file at the name, as a new handle opens. 0 for an unknown handle.
TWACODBC_API int fnODBCRequireDatabaseFile(DbHandle handle, const DbFileIdentity* file);

// The file of the handle's open SQLite database, as its open found it: 1 with *file
// filled, 0 when no SQLite database is open.
TWACODBC_API int fnODBCGetDatabaseFile(DbHandle handle, DbFileIdentity* file);

// Closes `fd`, a descriptor of a database file that the caller opened itself (to lock
// it, say), without letting go of the locks the library's connections hold on that file:
// the close of any descriptor of a file lets go of every lock the process holds on it by
// record (the engine's). Closed at once while no connection of the process has the file
// open, else once the last one that has it open closes.
TWACODBC_API void fnODBCCloseBesideDatabases(int fd);
