// What a reader passing over many files needs beside the calls that TWACODBC.h names
// (SQLite only): the read-only open of fnODBCOpenDatabase (an existing plain file only,
// never creating one, for reading, with a short wait for another connection's write), so
// that one busy file does not hold the reader up, nor a pipe or a device put under a
// file's name; and limits on what one file's reads may cost, so that a file made to read
// without end, or to fill the memory with one value, is given up.
#pragma once

#include "TWACODBC.h"

#include <atomic>

enum : int32_t { kOpenReadOnly = 0x4 };

// Last-error codes beside those of DbErrorCode: another connection holds the file's lock
// (the wait ran out), a read went past the limits of fnODBCSetReadLimits, and the file of
// a database (of any open, read-only or not) is not a plain file (a pipe, a device, or a
// symbolic link at its name: TWACODBCDatabaseFile.h), so it was not opened. A side file of the database that is refused: TWACODBCSideFiles.h
// (15).
enum : int32_t { kDbErrBusy = 12, kDbErrReadLimit = 13, kDbErrNotPlainFile = 14 };

// From now on, the statements of the handle's open SQLite database are stopped once
// `milliseconds` have passed, and its cursors once they have returned `rows` rows in all;
// a statement also fails when it meets a value, or reads a stored row, of more than
// `valueBytes` bytes (before reading it). Each fails with kDbErrReadLimit. 0 for any of
// them sets no limit of that kind. A non-null `stop` that another thread sets stops the
// statements too, as if their time had passed (it must outlive the limits). The limits
// end when the database is closed or opened again. 0 when no SQLite database is open.
TWACODBC_API int fnODBCSetReadLimits(DbHandle handle, int32_t milliseconds, int32_t rows,
                                     const std::atomic<bool>* stop = nullptr, int32_t valueBytes = 0);
