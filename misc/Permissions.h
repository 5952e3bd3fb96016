// Whether an account may read, write or search a file or folder, judged as the kernel
// judges an open (acl(5), "access check algorithm"): the owner by the owner's bits; a user
// an access list names by that entry under the mask; a member of the file's group or of
// a group an entry names by those group entries alone (under the mask; the others' bits
// never stand in for a group that withholds a right); everyone else by the others' bits.
// An access list counts only where its mask leaves some right (AccessListApplies). The
// administrator may read and write anything. One rule for the database library (who
// may write a database beside which a side file lies) and the programs (who may change a
// farm, who besides this user could change an entry).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

#if defined(TWACMISC_BUILD)
#define TWACMISC_CPP_API __attribute__((visibility("default")))
#else
#define TWACMISC_CPP_API
#endif

namespace permissions {

// Rights, as the others' bits of a mode spell them.
enum : mode_t { kRead = S_IROTH, kWrite = S_IWOTH, kSearch = S_IXOTH };

// One entry of an access list: whom it is for (its tag, with the user or group of kUser
// and kGroup) and the rights it gives (kRead | kWrite | kSearch).
enum Tag : uint16_t { kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08, kMask = 0x10, kOthers = 0x20 };
struct Entry {
  uint16_t tag;
  uint16_t bits;
  uint32_t id;
};
// The access list of a file or folder; empty when it has none (its mode alone decides).
using AccessList = std::vector<Entry>;

// The entries of an access list as the system stores it (the extended attribute
// "system.posix_acl_access"); none when `bytes` are not one.
TWACMISC_CPP_API AccessList ParseAccessList(const void* bytes, size_t size);
// The access list of the open file `fd`; of `path`, or of the link itself at `path`
// unless `followLink`. None when it has none or it cannot be read.
TWACMISC_CPP_API AccessList ReadAccessList(int fd);
TWACMISC_CPP_API AccessList ReadAccessList(const char* path, bool followLink);

// Whether the system reads the access list `list` of the entry `info`: only where its
// mask (the mode's group bits) leaves some right. Under an empty mask the entries for
// users and groups are void: a user an entry names is judged as any other, by the
// others' bits, and the file's group by its bits.
TWACMISC_CPP_API bool AccessListApplies(const struct stat& info, const AccessList& list);

// Who asks: a user, its own group and the other groups it holds.
struct Credentials {
  uid_t user = 0;
  gid_t group = 0;
  std::vector<gid_t> groups;

  bool Holds(gid_t other) const {
    if (other == group) return true;
    for (const gid_t held : groups)
      if (held == other) return true;
    return false;
  }
};
// This process's: its effective user and group and the groups it holds, also those the
// account files do not give its user.
TWACMISC_CPP_API Credentials ProcessCredentials();
// The account's, as the account files give them; an account they do not know holds no
// group. Each account's are looked up once and kept while the account files stay as they
// were: a start judges thousands of files of a few accounts, and with many groups one
// look-up reads much of the files.
TWACMISC_CPP_API Credentials AccountCredentials(uid_t user);
// This process's for its own effective user, the account's for any other.
TWACMISC_CPP_API Credentials CredentialsOf(uid_t user);

// Which entry decides for an account, and what it decides.
enum class DecidedBy { Administrator, Owner, User, Group, Others };
struct Decision {
  bool granted = false;
  DecidedBy by = DecidedBy::Others;
  uint32_t id = 0;  // the user (Owner, User) or group (Group) the deciding entry is for
};

// Whether `who` gets every right of `rights` on the entry `info` with the access list
// `list`, and by which entry. Of several group entries that apply, the first that grants
// decides, else the first.
TWACMISC_CPP_API Decision Decide(const struct stat& info, const AccessList& list, const Credentials& who,
                                 mode_t rights);
inline bool Grants(const struct stat& info, const AccessList& list, const Credentials& who, mode_t rights) {
  return Decide(info, list, who, rights).granted;
}

// The groups `who` does not hold that would get it every right of `rights` on the entry:
// those through which alone a process of its user could have them, holding a group the
// account files do not give it. Each once.
TWACMISC_CPP_API std::vector<gid_t> GroupsThatWouldGrant(const struct stat& info, const AccessList& list,
                                                         const Credentials& who, mode_t rights);

// Whether the groups `user` holds can change what Decide answers for its `rights` on the
// entry: not for the administrator, the owner or a user an access-list entry names, nor
// where every group entry that could apply grants just what the others' entry does.
TWACMISC_CPP_API bool GroupsCanDecide(const struct stat& info, const AccessList& list, uid_t user, mode_t rights);
// Grants for `user` as CredentialsOf gives it, its groups looked up only where they can
// decide.
TWACMISC_CPP_API bool GrantsFor(const struct stat& info, const AccessList& list, uid_t user, mode_t rights);

// The rights of the members of the entry's group (kRead | kWrite | kSearch): its entry
// under the mask where the access list counts, else the mode's group bits.
TWACMISC_CPP_API mode_t OwningGroupRights(const struct stat& info, const AccessList& list);

// Whether `who` may change the entry: write it, or own it (an owner may give itself the
// right at any time).
TWACMISC_CPP_API bool MayChange(const struct stat& info, const AccessList& list, const Credentials& who);

// Whether every account may change the entry: the others' entry lets them write it, and
// no entry for a user or a group withholds that from those it is for.
TWACMISC_CPP_API bool EveryAccountMayChange(const struct stat& info, const AccessList& list);

// Whether every process that holds the group `group` may change the entry, whatever its
// user and whatever other groups it holds: the user an access-list entry names is judged
// by that entry, any other by the group's entry, or, where the group has none, by the
// others' entry and every group entry it may hold besides.
TWACMISC_CPP_API bool EveryHolderMayChange(const struct stat& info, const AccessList& list, gid_t group);

// What stands in the way of this process changing a file now, as the kernel itself
// answers (access(2) with the process's effective ids, asked of the open files, never
// worked out from their modes): writing the file open as `file`, and making and removing
// a file beside it in the folder open as `folder` (a database's journal; -1: not asked).
// The kernel's answer holds what no mode tells: a file system mounted read-only (EROFS),
// a file marked immutable (EPERM), a network or user-space file system that decides
// itself. `error` is 0 when the process may change the file, else the kernel's reason
// (EACCES, EPERM, EROFS ...); `inFolder` tells that the folder refused, the file itself
// being writable; `owner` owns what refused. Where the file refused, the folder is asked
// too, so that both can be said at once: `folderError` is its reason (0 when it may be
// changed, or was not asked) and `folderOwner` its owner.
struct ChangeRefusal {
  int error = 0;
  bool inFolder = false;
  uid_t owner = 0;
  int folderError = 0;
  uid_t folderOwner = 0;
};
TWACMISC_CPP_API ChangeRefusal KernelChangeRefusal(int file, int folder);

}  // namespace permissions
