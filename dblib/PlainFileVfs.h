// The VFS of every connection: SQLite's default VFS, except that the files of a database
// must be plain files, its side files ones it may use (TWACODBCSideFiles.h), that no
// open waits for one that is not, that no open follows a symbolic link at a database's
// name or reaches another file than the one its caller requires
// (TWACODBCDatabaseFile.h), and that the engine opens, looks for and removes through it
// no file but the databases it opened and their side files. Whoever can write
// a folder of farms can put a pipe or a device under a farm's name at any moment, between
// the folder's listing and the open included; a pipe opened for reading waits for a
// writer without end, and no stop flag reaches a thread held inside open().
#pragma once

#include "SqliteApi.h"
#include "TWACODBCDatabaseFile.h"

namespace dblib {

// The name to open a connection with (registered the first time it is asked for); null
// when the engine lacks what it needs.
const char* PlainFileVfsName(const SqliteApi& api);

// What this VFS refused of a database file on the calling thread since the last call: a
// file that is not a plain file, a symbolic link at the database's name, or another file
// than the one required (DatabaseFileScope). Each call forgets it. Side files:
// TakeSideFileRefusal (SideFiles.h).
enum class FileRefusal { None, NotPlainFile, Link, NotRequiredFile };
FileRefusal TakePlainFileRefusal();

// Closes `fd`, a descriptor of a database file opened besides the engine's, once no
// connection of this VFS has that file open (at once when none has): the close of any
// descriptor of a file lets go of every lock the process's own connections hold on it.
void CloseBesideOpenDatabases(int fd);

// For its length, a database the calling thread opens through this VFS is opened only when
// it is the file `required` names (null: any plain file), checked on the descriptor the
// engine opened before the engine reads it; and the file it opened is kept.
class DatabaseFileScope {
 public:
  explicit DatabaseFileScope(const DbFileIdentity* required);
  ~DatabaseFileScope();
  DatabaseFileScope(const DatabaseFileScope&) = delete;
  DatabaseFileScope& operator=(const DatabaseFileScope&) = delete;

  // The file of the database opened in the scope; false when none was.
  bool Opened(DbFileIdentity* file) const;

  const DbFileIdentity* required;
  DbFileIdentity opened{};
  bool known = false;

 private:
  DatabaseFileScope* outer_;
};

}  // namespace dblib
