// How the engine ends a rollback journal in a folder the family or the office shares. The
// engine removes a database's journal when a transaction ends (or a killed writer's
// change is rolled back); in a sticky folder (mode 1777) only the journal's owner may
// remove it, so a journal another user's program left there would fail every later read
// and write of the farm with "disk I/O error" until its owner opened the farm again.
// Where the journal cannot be removed it is emptied instead: an empty journal is no
// journal to the engine (the way its own truncating journal mode ends a transaction), and
// the file stays for its owner to remove.
#pragma once

#include "SqliteApi.h"

namespace dblib {

// Puts the removal above in place of the engine's for every connection of the process
// (once; later calls do nothing). False when the engine lacks what it needs.
bool EmptyJournalsThatCannotBeRemoved(const SqliteApi& api);

}  // namespace dblib
