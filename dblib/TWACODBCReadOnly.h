// What a reader passing over many files needs beside the calls that TWACODBC.h names
// (SQLite only): the read-only open of fnODBCOpenDatabase (an existing plain file only,
// never creating one, for reading, with a short wait for another connection's write), so
// that one busy file does not hold the reader up, nor a pipe or a device put under a
// file's name; and limits on what one file's reads may cost, so that a file made to read
// without end, or to fill the memory with one value, is given up. And what a connection
// that may only read a database answers when it is asked to change it.
#pragma once

#include "TWACODBC.h"

#include <atomic>

// kOpenWaitLong, with kOpenReadOnly: waits for another connection's write as long as a
// connection that may write does (a user viewing a database another program changes),
// not briefly.
enum : int32_t { kOpenReadOnly = 0x4, kOpenWaitLong = 0x8 };

// Last-error codes beside those of DbErrorCode: another connection holds the file's lock
// (the wait ran out), a read went past the limits of fnODBCSetReadLimits, and the file of
// a database (of any open, read-only or not) is not a plain file (a pipe, a device, or a
// symbolic link at its name: TWACODBCDatabaseFile.h), so it was not opened. A side file of the database that is refused: TWACODBCSideFiles.h
// (15).
enum : int32_t { kDbErrBusy = 12, kDbErrReadLimit = 13, kDbErrNotPlainFile = 14 };

// Last-error codes of a connection that may only read its database: a statement that
// would change the database was refused and nothing was written (a database opened with
// kOpenReadOnly, or whose file or folder the engine found it could only read); and a
// read found a change cut short (its writer ended inside a transaction), whose rollback
// journal only a connection that may change the database can roll back.
enum : int32_t { kDbErrReadOnly = 17, kDbErrJournalLeft = 18 };

// What stood in the way of a change refused with kDbErrReadOnly (or of the rollback that
// kDbErrJournalLeft needs), as the kernel answered when it was refused, asked of the database's file and folder as they were then (never
// worked out from their modes): `error` is its reason (EACCES, EPERM, EROFS ...), 0 when
// the file and its folder could have been changed by then (the database was opened for
// reading only); with `inFolder` the folder refused, the file itself being writable;
// `owner` owns what refused; `path` is the database's.
struct DbReadOnlyCause {
  int32_t error = 0;
  int32_t inFolder = 0;
  int64_t owner = -1;
  char16_t path[kDbMessageCapacity] = {};
};
// 1 with `cause` filled when the handle's last error is kDbErrReadOnly or
// kDbErrJournalLeft, else 0.
TWACODBC_API int fnODBCGetReadOnlyCause(DbHandle handle, DbReadOnlyCause* cause);
// The path of the database (UTF-16, cut to `capacity` characters with its end) whose lock
// another connection held when the handle's last statement failed with kDbErrBusy (its
// wait ran out): 1 with `path` filled, else 0, `path` empty.
TWACODBC_API int fnODBCGetBusyDatabase(DbHandle handle, char16_t* path, int capacity);
// 1 when the handle's open SQLite database may be changed through it; 0 when the
// connection may only read it, with the last error kDbErrReadOnly and its cause as a
// refused change leaves them: a change that writes files besides its rows is refused
// before any of them is written. 0 also when no SQLite database is open on the handle.
TWACODBC_API int fnODBCMayChange(DbHandle handle);

// From now on, the statements of the handle's open SQLite database are stopped once
// `milliseconds` have passed, and its cursors once they have returned `rows` rows in all;
// a statement also fails when it meets a value, or reads a stored row, of more than
// `valueBytes` bytes (before reading it). Each fails with kDbErrReadLimit. 0 for any of
// them sets no limit of that kind. A non-null `stop` that another thread sets stops the
// statements too, as if their time had passed (it must outlive the limits). The limits
// end when the database is closed or opened again. 0 when no SQLite database is open.
TWACODBC_API int fnODBCSetReadLimits(DbHandle handle, int32_t milliseconds, int32_t rows,
                                     const std::atomic<bool>* stop = nullptr, int32_t valueBytes = 0);
