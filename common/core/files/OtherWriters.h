// Who besides this user could change a file or folder: the accounts of the computer that
// its permission bits and access list let write it, each judged as the system judges its
// opens (Permissions.h) with the groups the account files give it, of those that can
// reach it by searching every folder from the root down to it. An entry whose bits let
// others write it is this user's alone all the same where no other account can reach it
// (below a folder of this user's alone, or on a file system mounted for this user only,
// which shows every file as writable by all) or where its group has no other member. The
// administrator is not counted: it may change anything. The owner of an entry counts
// always, as it may give itself any permission.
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
// these.
struct OtherAccounts {
  bool every = false;
  std::set<uid_t> some;

  bool None() const { return !every && some.empty(); }
  // Keeps only the accounts `other` holds too.
  void Keep(const OtherAccounts& other);
};

// The accounts as a message names them: "the users sync, _apt and nobody", "every user of
// the computer".
QString OtherAccountsText(const OtherAccounts& accounts);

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
  const permissions::Credentials& Account(uid_t user);

  std::map<QString, OtherAccounts> reachers_;
  std::map<gid_t, std::vector<uid_t>> members_;
  std::map<uid_t, permissions::Credentials> accounts_;
};
