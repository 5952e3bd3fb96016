// The accounts of the computer, as the system's user database knows them: for saying
// whose a file is, and whether its owner reaches it through its group.
#pragma once

#include <QString>

#include <sys/types.h>

// The account's login name; its number when the system knows no name for it.
QString UserAccountName(uid_t user);

// The group's name; its number when the system knows no name for it.
QString GroupAccountName(gid_t group);

// Whether the account belongs to `group`, as its own group or as one of its others;
// false for an account the system does not know.
bool UserInGroup(uid_t user, gid_t group);
