// Who besides this user could change a file or folder: the accounts of the computer that
// its permission bits and access list let write it, each judged as the system judges its
// opens (Permissions.h) with the groups the account files give it, of those that can
// reach it by searching every folder from the root down to it. A group that lets write
// counts besides its members: a process may hold a group the account files do not give
// its user, so any account may be among those who hold it, unless it is this user's own
// group (GroupIsThisUsersOwn). An entry whose bits let others write it is this user's
// alone all the same where no other account can reach it (below a folder of this user's
// alone, or on a file system mounted for this user only, which shows every file as
// writable by all) or where its group is this user's own. The administrator is not
// counted: it may change anything. The owner of an entry counts always, as it may give
// itself any permission.
#pragma once

#include "Permissions.h"

#include <QString>

#include <map>
#include <optional>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

// Accounts of the computer other than this user and the administrator: every one, or
// these and any whose process holds one of `groups`.
struct OtherAccounts {
  bool every = false;
  std::set<uid_t> some;
  std::set<gid_t> groups;

  bool None() const { return !every && some.empty() && groups.empty(); }
  // Keeps only the accounts `other` holds too; those who may hold a group of either are
  // kept as far as they may be among both.
  void Keep(const OtherAccounts& other);
};

// The accounts as a message names them: "the users sync, _apt and nobody", "every user of
// the computer", "the user nobody and every user whose program holds the group staff".
QString OtherAccountsText(const OtherAccounts& accounts);

// Whether the group `group` can hold no account but this user's: it is the user's own
// group (as the account files give it; for a user they do not know, the group this
// process runs with), no other account has it as its own, and it lists no other member.
// What such a group may write only the user can write. Any other group may be held by a
// process of any user, as the system lets a program hold groups its user's account does
// not give it.
bool GroupIsThisUsersOwn(gid_t group);

// The access list of the entry at `path` (a link's own), read through `fd` when it is
// open (>= 0).
permissions::AccessList AccessListOf(const QString& path, int fd = -1);

// Answers who may write entries, keeping what it learnt of folders and groups for the
// next question: one for each command that asks about many entries.
class OtherWriters {
 public:
  // Of the entry `info` at `path`; its access list is read through `fd` when it is open
  // (>= 0), else through the path.
  OtherAccounts Of(const QString& path, const struct stat& info, int fd = -1);

 private:
  // The accounts that get `rights` on the entry `info` with the access list `list`: its
  // owner, and those of the users and groups its entries name whom permissions::Decide
  // lets in with the groups the account files give them; every account where the
  // others' entry gives the rights.
  OtherAccounts Granted(const struct stat& info, const permissions::AccessList& list, mode_t rights);
  // The accounts that may reach into `folder`; every account when a folder on the way
  // cannot be seen.
  const OtherAccounts& Reachers(const QString& folder);
  const std::vector<uid_t>& Members(gid_t group);
  bool IsOwnGroup(gid_t group);
  const permissions::Credentials& Account(uid_t user);

  std::map<QString, OtherAccounts> reachers_;
  std::map<gid_t, std::vector<uid_t>> members_;
  std::map<gid_t, bool> ownGroups_;
  std::map<uid_t, permissions::Credentials> accounts_;
};
