// The files the engine keeps beside an SQLite database (SQLite only): its rollback journal
// ("-journal"), its write-ahead log ("-wal") and that log's shared memory ("-shm"). The
// engine takes whatever stands under those names for the database's own: it rolls a
// journal back into the database, and writes the database's pages into a log or journal
// it finds. In a folder several users share, any of them can put a file under such a
// name. So every connection uses a side file only when it is a plain file with one name
// whose owner may write the database; anything else (a symbolic link, a pipe, a device,
// a file with other names, or the file of a user who may not write the database as the
// account files give that user's groups) fails
// the statement that met it at once, with kDbErrSideFileRefused, the database untouched.
// The check is made on the file the engine opens, so nothing put there between a look
// and the open passes it.
// A journal may also name another file to be changed with it (a "super-journal", which
// the engine writes for one transaction across several databases and, after rolling the
// journal back, removes): whoever may write the database could name any file of the
// user who opens it that way. The library never writes across databases, so such a
// journal is refused before anything is rolled back, and the engine reaches no file
// but the databases it opened and their own side files.
#pragma once

#include "TWACODBCReadOnly.h"

// The last-error code of a statement that met a side file it refused.
enum : int32_t { kDbErrSideFileRefused = 15 };

// What is wrong with a refused side file.
enum DbSideFileFlaw : int32_t {
  kSideFileNone = 0,
  kSideFileLink = 1,       // a symbolic link
  kSideFileNotPlain = 2,   // a pipe, a device, a socket or a folder
  kSideFileMoreNames = 3,  // a plain file with more than one name (hard links)
  kSideFileOtherUser = 4,  // a plain file of a user who may not write the database
  kSideFileNamesSuperJournal = 5,  // a journal that names another file to be changed with it
  // A plain file of another user whom the account files list in no group that may write
  // the database, where such a group is: that user's program may have held one all the
  // same, which this process cannot know.
  kSideFileGroupNotListed = 6,
};

// A refused side file.
struct DbRefusedFile {
  int32_t flaw = kSideFileNone;
  int64_t owner = -1;  // the uid that owns the entry (of the link itself, for a link)
  char16_t path[kDbMessageCapacity] = {};
};

// The side file that the last failure of the handle refused: 1 with `refused` filled when
// its last error is kDbErrSideFileRefused, else 0.
TWACODBC_API int fnODBCGetRefusedSideFile(DbHandle handle, DbRefusedFile* refused);

// The first side file found beside the SQLite database at `databasePath` that a
// connection would refuse; with `sideFilesOf` (null: the database itself) those of that
// path are judged as if they were the database's (for a database about to take that
// name). Opens nothing but a journal that is a plain file, to read its end (without
// following a link or waiting). 1 with `refused` filled, 0 when none is refused.
TWACODBC_API int fnODBCFindRefusedSideFile(const char16_t* databasePath, const char16_t* sideFilesOf,
                                           DbRefusedFile* refused);
