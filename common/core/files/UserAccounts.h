// The accounts of the computer, as the system's user database knows them: for saying
// whose a file is, and who belongs to a group.
#pragma once

#include <QString>

#include <vector>

#include <sys/types.h>

// The account's login name; its number when the system knows no name for it.
QString UserAccountName(uid_t user);

// The group's name; its number when the system knows no name for it.
QString GroupAccountName(gid_t group);

// The accounts that belong to `group`: those whose own group it is and those it lists as
// its members, each once. `complete` (when given) tells whether the account files could
// be read whole: where not, there may be more.
std::vector<uid_t> GroupAccounts(gid_t group, bool* complete = nullptr);
