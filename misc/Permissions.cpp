/*
 * Decides who may read, write or search a file from its stat data, its POSIX access list and the
 * asker's credentials, without opening it. Access lists come from an extended attribute as bytes
 * and are parsed into entries; credentials come from the running process or from a cache over the
 * account files. Both feed Decide, whose answer the grant and group questions reuse, while the
 * questions about every account or every holder walk the mode and entries themselves. The cache
 * behind AccountCredentials is the only state shared between calls, and a mutex guards it.
 * KernelChangeRefusal stands apart: it asks the kernel about open descriptors and uses none of
 * these rules.
 */
#include "Permissions.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace permissions {
namespace {

constexpr char kAccessListName[] = "system.posix_acl_access";
constexpr uint32_t kAccessListVersion = 2;
constexpr size_t kLargestAccessList = 64 * 1024;
constexpr size_t kEntryBytes = 8;

template <typename Read>
AccessList ReadWith(const Read& read) {
  // The first 256 bytes hold a list of up to 31 entries (4 + 31 * 8 = 252). On ERANGE the buffer
  // grows fourfold, 1024, 4096, 16384, then 65536, where the limit stops the loop. Any other
  // error, such as a missing attribute, gives an empty list, so callers then judge by the mode
  // alone.
  std::vector<char> bytes(256);
  for (;;) {
    const ssize_t size = read(bytes.data(), bytes.size());
    if (size >= 0) return ParseAccessList(bytes.data(), size_t(size));
    if (errno != ERANGE || bytes.size() >= kLargestAccessList) return {};
    bytes.resize(bytes.size() * 4);
  }
}

// Every right asked for must be present, so asking for none is granted. Higher bits left over from
// a shifted mode do no harm: for mode 0640, 0640 >> 3 is 064, and masking with kRead leaves 4.
bool Has(mode_t bits, mode_t rights) { return (bits & rights) == rights; }

// The kernel's reason why this process may not use the open file `fd` as `mode` asks
// (W_OK ...), or 0.
int AccessRefusal(int fd, int mode) {
  // AT_EACCESS asks for the effective user and group; without it the real ones would be checked.
  return ::faccessat(fd, "", mode, AT_EACCESS | AT_EMPTY_PATH) == 0 ? 0 : errno;
}

uid_t OwnerOf(int fd) {
  struct stat info {};
  // A failed fstat gives uid_t(-1), not 0, which would name the administrator as owner.
  return ::fstat(fd, &info) == 0 ? info.st_uid : uid_t(-1);
}

}  // namespace

AccessList ParseAccessList(const void* bytes, size_t size) {
  AccessList entries;
  const auto* at = static_cast<const char*>(bytes);
  uint32_t version = 0;
  // The size is tested against 4 first because size - 4 is unsigned and would wrap. After the
  // 4-byte version come whole entries of 8 bytes: 28 bytes hold three entries, while 30 bytes are
  // rejected altogether.
  if (size < 4 || (size - 4) % kEntryBytes != 0) return entries;
  std::memcpy(&version, at, 4);
  if (version != kAccessListVersion) return entries;
  for (size_t offset = 4; offset < size; offset += kEntryBytes) {
    Entry entry{};
    // An entry is a 2-byte tag, 2 bytes of rights and a 4-byte id. memcpy is used since `bytes`
    // carries no promise of alignment.
    std::memcpy(&entry.tag, at + offset, 2);
    std::memcpy(&entry.bits, at + offset + 2, 2);
    std::memcpy(&entry.id, at + offset + 4, 4);
    entries.push_back(entry);
  }
  return entries;
}

AccessList ReadAccessList(int fd) {
  return ReadWith([fd](char* bytes, size_t size) { return ::fgetxattr(fd, kAccessListName, bytes, size); });
}

AccessList ReadAccessList(const char* path, bool followLink) {
  return ReadWith([path, followLink](char* bytes, size_t size) {
    return followLink ? ::getxattr(path, kAccessListName, bytes, size)
                      : ::lgetxattr(path, kAccessListName, bytes, size);
  });
}

Credentials ProcessCredentials() {
  Credentials who;
  who.user = ::geteuid();
  who.group = ::getegid();
  for (;;) {
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) break;
    who.groups.resize(size_t(count));
    const int got = ::getgroups(count, who.groups.data());
    if (got >= 0) {
      // The list may have shrunk since it was counted. The unused tail is zero-filled and would
      // otherwise read as membership of group 0.
      who.groups.resize(size_t(got));
      break;
    }
    if (errno != EINVAL) {  // EINVAL: a group was added between the two calls
      who.groups.clear();
      break;
    }
  }
  return who;
}

namespace {

// What tells that the account files changed: each one's entry, size and times.
struct AccountFilesState {
  struct stat files[2]{};
  // 1 when stat succeeded, else the negated errno. 0 occurs only in a state never filled in, so
  // the first comparison in AccountCredentials differs and stores the real state.
  int found[2]{};
  bool operator==(const AccountFilesState& other) const {
    for (int i = 0; i < 2; ++i) {
      const struct stat& a = files[i];
      const struct stat& b = other.files[i];
      if (found[i] != other.found[i] || a.st_dev != b.st_dev || a.st_ino != b.st_ino || a.st_size != b.st_size ||
          a.st_mtim.tv_sec != b.st_mtim.tv_sec || a.st_mtim.tv_nsec != b.st_mtim.tv_nsec ||
          a.st_ctim.tv_sec != b.st_ctim.tv_sec || a.st_ctim.tv_nsec != b.st_ctim.tv_nsec)
        return false;
    }
    return true;
  }
};

AccountFilesState AccountFilesNow() {
  AccountFilesState state;
  const char* const paths[] = {"/etc/passwd", "/etc/group"};
  for (int i = 0; i < 2; ++i) state.found[i] = ::stat(paths[i], &state.files[i]) == 0 ? 1 : -errno;
  return state;
}

Credentials ReadAccountCredentials(uid_t user) {
  Credentials who;
  who.user = user;
  // Stands for no group: the default of 0 would make an unknown account a member of group 0.
  who.group = gid_t(-1);
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(4096);
  while (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == ERANGE) buffer.resize(buffer.size() * 2);
  // `found` points to `entry`, whose strings lie in `buffer`, so the buffer must stay untouched
  // until the group look-up below is done.
  if (!found) return who;
  who.group = found->pw_gid;
  // When 64 places are too few, getgrouplist fails and sets `count` to the number needed: for 100
  // groups the second call gets room for 100. On success `count` is the number written, and the
  // vector is cut to it.
  std::vector<gid_t> groups(64);
  int count = int(groups.size());
  while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) groups.resize(size_t(count));
  groups.resize(size_t(count));
  who.groups = std::move(groups);
  return who;
}

}  // namespace

Credentials AccountCredentials(uid_t user) {
  static std::mutex mutex;
  static AccountFilesState state;
  static std::unordered_map<uid_t, Credentials> known;
  // Taken before the accounts are read. If the files change during the look-up, the result is
  // stored under the older state, and the next call sees the difference and drops it.
  const AccountFilesState now = AccountFilesNow();
  {
    const std::lock_guard<std::mutex> lock(mutex);
    if (!(now == state)) {
      known.clear();
      state = now;
    }
    if (const auto it = known.find(user); it != known.end()) return it->second;
  }
  // Read unlocked: a look-up may take long, and two threads asking at once only read twice.
  Credentials who = ReadAccountCredentials(user);
  const std::lock_guard<std::mutex> lock(mutex);
  // Another thread may have recorded a different file state meanwhile; then this result is
  // returned but not kept. If another thread stored the same user first, emplace leaves that entry
  // in place.
  if (now == state) known.emplace(user, who);
  return who;
}

Credentials CredentialsOf(uid_t user) { return user == ::geteuid() ? ProcessCredentials() : AccountCredentials(user); }

bool AccessListApplies(const struct stat& info, const AccessList& list) {
  return !list.empty() && (info.st_mode & S_IRWXG) != 0;
}

Decision Decide(const struct stat& info, const AccessList& list, const Credentials& who, mode_t rights) {
  // Other bits are dropped, since Has would fail on a bit that no entry can carry.
  rights &= kRead | kWrite | kSearch;
  if (who.user == 0) {
    // A file is run by the administrator only where someone may run it; a folder is
    // searched, and anything read or written, always.
    const bool runs = (rights & kSearch) && !S_ISDIR(info.st_mode);
    return {!runs || (info.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0, DecidedBy::Administrator, 0};
  }
  if (!AccessListApplies(info, list)) {
    if (who.user == info.st_uid) return {Has(info.st_mode >> 6, rights), DecidedBy::Owner, uint32_t(info.st_uid)};
    // A group member is never passed on to the others' bits: with mode 0604 a member asking to
    // read is refused, though a stranger is granted.
    if (who.Holds(info.st_gid)) return {Has(info.st_mode >> 3, rights), DecidedBy::Group, uint32_t(info.st_gid)};
    return {Has(info.st_mode, rights), DecidedBy::Others, 0};
  }
  // The entries of an access list stand for the owner's, group's and others' bits; the
  // mode's group bits are its mask.
  mode_t owner = (info.st_mode >> 6) & 07;
  mode_t others = info.st_mode & 07;
  // Full rights until a mask entry is found, so a list without one limits nothing. The owner's and
  // others' entries are used without the mask.
  mode_t mask = 07;
  for (const Entry& entry : list) {
    if (entry.tag == kOwner) owner = entry.bits;
    if (entry.tag == kOthers) others = entry.bits;
    if (entry.tag == kMask) mask = entry.bits;
  }
  if (who.user == info.st_uid) return {Has(owner, rights), DecidedBy::Owner, uint32_t(info.st_uid)};
  for (const Entry& entry : list)
    if (entry.tag == kUser && entry.id == who.user) return {Has(entry.bits & mask, rights), DecidedBy::User, entry.id};
  // `by` stays Others until an entry for a held group is met, which is how the end of the function
  // tells a refusing group from no group at all.
  Decision group{false, DecidedBy::Others, 0};
  for (const uint16_t tag : {kOwningGroup, kGroup}) {
    for (const Entry& entry : list) {
      if (entry.tag != tag) continue;
      const gid_t id = tag == kOwningGroup ? info.st_gid : gid_t(entry.id);
      if (!who.Holds(id)) continue;
      // One entry must grant all the rights by itself; they are not added up over several groups.
      // With mask 4, an entry of 6 gives 6 & 4 = 4, so reading is granted and writing refused.
      if (Has(entry.bits & mask, rights)) return {true, DecidedBy::Group, uint32_t(id)};
      if (group.by == DecidedBy::Others) group = {false, DecidedBy::Group, uint32_t(id)};
    }
  }
  if (group.by == DecidedBy::Group) return group;
  return {Has(others, rights), DecidedBy::Others, 0};
}

std::vector<gid_t> GroupsThatWouldGrant(const struct stat& info, const AccessList& list, const Credentials& who,
                                        mode_t rights) {
  // Only groups the mode or a counting list entry refers to can alter the decision, so no others
  // are tried.
  std::vector<gid_t> candidates{info.st_gid};
  if (AccessListApplies(info, list))
    for (const Entry& entry : list)
      if (entry.tag == kGroup) candidates.push_back(gid_t(entry.id));
  std::vector<gid_t> granting;
  for (const gid_t group : candidates) {
    if (who.Holds(group) || std::find(granting.begin(), granting.end(), group) != granting.end()) continue;
    Credentials holding = who;
    holding.groups.push_back(group);
    if (Grants(info, list, holding, rights)) granting.push_back(group);
  }
  return granting;
}

bool GroupsCanDecide(const struct stat& info, const AccessList& list, uid_t user, mode_t rights) {
  rights &= kRead | kWrite | kSearch;
  if (user == 0 || user == info.st_uid) return false;
  // With mode 0644 and kRead both sides grant, so membership is irrelevant; with 0664 and kWrite
  // only the group grants, so it matters.
  if (!AccessListApplies(info, list)) return Has(info.st_mode >> 3, rights) != Has(info.st_mode, rights);
  mode_t others = info.st_mode & 07;
  mode_t mask = 07;
  for (const Entry& entry : list) {
    if (entry.tag == kOthers) others = entry.bits;
    if (entry.tag == kMask) mask = entry.bits;
  }
  // This pass must finish before the group entries are looked at: a named user's entry settles the
  // matter wherever it stands in the list.
  for (const Entry& entry : list) {
    if (entry.tag == kUser && entry.id == user) return false;
  }
  for (const Entry& entry : list) {
    if ((entry.tag == kOwningGroup || entry.tag == kGroup) && Has(entry.bits & mask, rights) != Has(others, rights))
      return true;
  }
  return false;
}

bool GrantsFor(const struct stat& info, const AccessList& list, uid_t user, mode_t rights) {
  if (GroupsCanDecide(info, list, user, rights)) return Grants(info, list, CredentialsOf(user), rights);
  // The groups cannot change the answer: none is looked up, and none held.
  Credentials who;
  who.user = user;
  who.group = gid_t(-1);
  return Grants(info, list, who, rights);
}

mode_t OwningGroupRights(const struct stat& info, const AccessList& list) {
  mode_t group = (info.st_mode >> 3) & 07;
  if (!AccessListApplies(info, list)) return group;
  mode_t mask = 07;
  for (const Entry& entry : list) {
    // Where the list counts, the mode's group bits are the mask and not the group's own rights, so
    // the entry replaces them. An entry of 6 under mask 4 yields 4.
    if (entry.tag == kOwningGroup) group = entry.bits;
    if (entry.tag == kMask) mask = entry.bits;
  }
  return group & mask;
}

bool MayChange(const struct stat& info, const AccessList& list, const Credentials& who) {
  return who.user == info.st_uid || Grants(info, list, who, kWrite);
}

bool EveryAccountMayChange(const struct stat& info, const AccessList& list) {
  // Both sets are needed because group members are judged by the group bits alone: 0666 passes,
  // 0606 does not. The owner's bits are not consulted, as an owner may change the entry anyway.
  if (!AccessListApplies(info, list)) return Has(info.st_mode, kWrite) && Has(info.st_mode >> 3, kWrite);
  mode_t others = info.st_mode & 07;
  mode_t mask = 07;
  for (const Entry& entry : list) {
    if (entry.tag == kOthers) others = entry.bits;
    if (entry.tag == kMask) mask = entry.bits;
  }
  if (!Has(others, kWrite)) return false;
  for (const Entry& entry : list) {
    // The owner may change it as its owner, the administrator anything.
    if (entry.tag == kUser && (entry.id == info.st_uid || entry.id == 0)) continue;
    // Tags are single bits, so one test picks out the three kinds that the mask limits.
    if ((entry.tag & (kUser | kOwningGroup | kGroup)) && !Has(entry.bits & mask, kWrite)) return false;
  }
  return true;
}

bool EveryHolderMayChange(const struct stat& info, const AccessList& list, gid_t group) {
  if (!AccessListApplies(info, list)) {
    const bool members = Has(info.st_mode >> 3, kWrite);
    // A holder of another group is judged by the others' bits, or by the group's bits
    // where it holds the entry's group too.
    return group == info.st_gid ? members : members && Has(info.st_mode, kWrite);
  }
  mode_t others = info.st_mode & 07;
  mode_t mask = 07;
  for (const Entry& entry : list) {
    if (entry.tag == kOthers) others = entry.bits;
    if (entry.tag == kMask) mask = entry.bits;
  }
  bool groupGrants = false;
  bool anyGroupWithholds = false;
  for (const Entry& entry : list) {
    const bool grants = Has(entry.bits & mask, kWrite);
    // The owner may change it as its owner, the administrator anything.
    if (entry.tag == kUser && entry.id != info.st_uid && entry.id != 0 && !grants) return false;
    if (entry.tag != kOwningGroup && entry.tag != kGroup) continue;
    const gid_t id = entry.tag == kOwningGroup ? info.st_gid : gid_t(entry.id);
    if (id == group && grants) groupGrants = true;
    if (!grants) anyGroupWithholds = true;
  }
  // A granting entry for `group` suffices, because Decide accepts any held group that grants.
  // Otherwise the holder may also belong to a group that withholds: if group 100 has 6 and group
  // 200 has 4, holders of 100 pass, but for group 300 the entry of 200 makes the answer false even
  // when others may write.
  return groupGrants || (!anyGroupWithholds && Has(others, kWrite));
}

ChangeRefusal KernelChangeRefusal(int file, int folder) {
  ChangeRefusal refusal;
  // The file's refusal takes precedence in `error`, with the folder's kept apart in `folderError`.
  // If the file is writable, the next branch reuses `error` for the folder and leaves it 0 when
  // that agrees too. Making or removing a file needs both write and search rights on the folder,
  // hence W_OK | X_OK.
  if ((refusal.error = AccessRefusal(file, W_OK)) != 0) {
    refusal.owner = OwnerOf(file);
    if (folder >= 0 && (refusal.folderError = AccessRefusal(folder, W_OK | X_OK)) != 0)
      refusal.folderOwner = OwnerOf(folder);
  } else if (folder >= 0 && (refusal.error = AccessRefusal(folder, W_OK | X_OK)) != 0) {
    refusal.inFolder = true;
    refusal.owner = OwnerOf(folder);
  }
  return refusal;
}

}  // namespace permissions
