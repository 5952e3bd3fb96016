// How the engine ends a rollback journal in a folder the family or the office shares. The
// engine removes a database's journal when a transaction ends (or a killed writer's
// change is rolled back); in a sticky folder (mode 1777) only the journal's owner may
// remove it, so a journal another user's program left there would fail every later read
// and write of the farm with "disk I/O error" until its owner opened the farm again.
// Where the journal cannot be removed it is emptied instead: an empty journal is no
// journal to the engine (the way its own truncating journal mode ends a transaction), and
// the file stays for its owner to remove.
// The engine's removal is one call of the whole process, which every connection's
// removals go through, this library's and any other's alike; so inside a call of the
// library's VFS (PlainFileVfs.h) it removes only what that call lets it (RemovalScope),
// and outside one it is the engine's own, unchanged.
#pragma once

#include "SqliteApi.h"

namespace dblib {

// Puts the removal above in place of the engine's for every connection of the process
// (once; later calls do nothing). False when the engine lacks what it needs.
bool EmptyJournalsThatCannotBeRemoved(const SqliteApi& api);

// For its length, a call of the library's VFS on the calling thread: the engine's
// removals there reach only `path` (null: nothing), a side file the VFS was asked to
// remove, and only such a journal is emptied when it cannot be removed. The string must
// outlive the scope.
class RemovalScope {
 public:
  explicit RemovalScope(const char* path);
  ~RemovalScope();
  RemovalScope(const RemovalScope&) = delete;
  RemovalScope& operator=(const RemovalScope&) = delete;

  // Inside a scope of nothing: lets the engine remove `path`, the temporary file the call
  // just made (the engine removes one at once, so that it is gone when closed).
  static void Allow(const char* path);

 private:
  bool outerInside_;
  const char* outerPath_;
};

}  // namespace dblib
