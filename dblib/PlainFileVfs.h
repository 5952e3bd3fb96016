// The VFS of every connection: SQLite's default VFS, except that the files of a database
// must be plain files, its side files ones it may use (TWACODBCSideFiles.h), that no
// open waits for one that is not, and that the engine opens, looks for and removes
// through it no file but the databases it opened and their side files. Whoever can write
// a folder of farms can put a pipe or a device under a farm's name at any moment, between
// the folder's listing and the open included; a pipe opened for reading waits for a
// writer without end, and no stop flag reaches a thread held inside open().
#pragma once

#include "SqliteApi.h"

namespace dblib {

// The name to open a connection with (registered the first time it is asked for); null
// when the engine lacks what it needs.
const char* PlainFileVfsName(const SqliteApi& api);

// Whether this VFS refused a database file on the calling thread (not a plain file) since
// the last call; each call forgets it. Side files: TakeSideFileRefusal (SideFiles.h).
bool TakePlainFileRefusal();

}  // namespace dblib
