/*
 * Works out which other accounts can write an entry and puts the answer into words. Of asks
 * Granted who has the right on the entry itself, then has Keep cut that set down to the accounts
 * Reachers finds able to search the folders above it. Where it cannot be known who holds a group,
 * Keep leaves too many accounts rather than too few. What is learnt of folders, groups and
 * accounts stays in the object's maps and is not read again during its life.
 */
#include "core/files/OtherWriters.h"

#include "core/files/UserAccounts.h"

#include "Permissions.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include <unistd.h>

namespace {

// Accounts named one by one; more are counted.
constexpr size_t kAccountsNamed = 5;

}  // namespace

void OtherAccounts::Keep(const OtherAccounts& other) {
  if (other.every) return;
  if (every) {
    *this = other;
    return;
  }
  // Any account may hold a group of `other`'s: each of these may be among those.
  if (!other.groups.empty()) return;
  // Any account of `other`'s may hold a group of these.
  if (!groups.empty()) {
    // Nobody outside other.some can be in both sets, so it bounds the result: group 50 here
    // against users 1001 and 1002 there leaves 1001 and 1002.
    some = other.some;
    groups.clear();
    return;
  }
  std::erase_if(some, [&](uid_t user) { return !other.some.count(user); });
}

namespace {

// "a, b and c"; "a" alone.
QString Listed(QStringList names) {
  // takeLast needs a name to take; both callers first check that their set is not empty.
  const QString last = names.takeLast();
  return names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
}

}  // namespace

QString OtherAccountsText(const OtherAccounts& accounts) {
  if (accounts.every) return QStringLiteral("every user of the computer");
  QStringList parts;
  if (!accounts.some.empty()) {
    QStringList names;
    for (const uid_t user : accounts.some) {
      if (size_t(names.size()) == kAccountsNamed) break;
      names << UserAccountName(user);
    }
    // Seven accounts give five names and "2 more", which Listed joins like a sixth name.
    if (accounts.some.size() > kAccountsNamed)
      names << QStringLiteral("%1 more").arg(accounts.some.size() - kAccountsNamed);
    parts << (accounts.some.size() == 1 ? QStringLiteral("the user ") : QStringLiteral("the users ")) + Listed(names);
  }
  if (!accounts.groups.empty()) {
    QStringList names;
    for (const gid_t group : accounts.groups) names << GroupAccountName(group);
    parts << (accounts.groups.size() == 1 ? QStringLiteral("every user whose program holds the group ")
                                          : QStringLiteral("every user whose program holds one of the groups ")) +
                 Listed(names);
  }
  if (parts.isEmpty()) return QStringLiteral("no other user");
  return parts.join(QStringLiteral(", and "));
}

bool GroupIsThisUsersOwn(gid_t group) {
  const uid_t self = ::geteuid();
  const permissions::Credentials account = permissions::AccountCredentials(self);
  const gid_t own = account.group != gid_t(-1) ? account.group : ::getegid();
  if (group != own) return false;
  bool complete = false;
  const std::vector<uid_t> accounts = GroupAccounts(group, &complete);
  // A list not reported complete may lack another account, so the group then does not count as
  // this user's own.
  return complete && std::all_of(accounts.begin(), accounts.end(), [self](uid_t user) { return user == self; });
}

permissions::AccessList AccessListOf(const QString& path, int fd) {
  if (fd >= 0) return permissions::ReadAccessList(fd);
  return permissions::ReadAccessList(QFile::encodeName(path).constData(), false);
}

OtherAccounts OtherWriters::Of(const QString& path, const struct stat& info, int fd) {
  OtherAccounts writers = Granted(info, AccessListOf(path, fd), permissions::kWrite);
  // With no writers there is nothing to cut down, and the walk up the folders is spared.
  if (!writers.None()) writers.Keep(Reachers(QFileInfo(path).path()));
  return writers;
}

const OtherAccounts& OtherWriters::Reachers(const QString& folder) {
  const auto known = reachers_.find(folder);
  if (known != reachers_.end()) return known->second;
  OtherAccounts reach;
  reach.every = true;
  // The canonical path holds no links, so each step up is the real parent folder. It is empty when
  // the folder cannot be resolved; the loop is then skipped and `reach` stays at every account.
  QString path = QFileInfo(folder).canonicalFilePath();
  for (bool seen = !path.isEmpty(); seen;) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
      reach = OtherAccounts{true, {}, {}};
      break;
    }
    reach.Keep(Granted(info, permissions::ReadAccessList(name.constData(), true), permissions::kSearch));
    // The root is judged before the walk ends. An empty set stays empty under Keep, so the walk
    // can stop early.
    seen = !reach.None() && path != QStringLiteral("/");
    path = QFileInfo(path).path();
  }
  return reachers_.emplace(folder, std::move(reach)).first->second;
}

OtherAccounts OtherWriters::Granted(const struct stat& info, const permissions::AccessList& list, mode_t rights) {
  OtherAccounts granted;
  const uid_t self = ::geteuid();
  const auto consider = [&](uid_t user) {
    if (user == self || user == 0 || granted.some.count(user)) return;
    // The owner may give itself any right.
    if (user == info.st_uid || permissions::Grants(info, list, Account(user), rights)) granted.some.insert(user);
  };
  // A group's members are judged where its entry gives the rights: elsewhere each gets
  // them only by another entry, whose users are judged there.
  const auto considerMembers = [&](gid_t group, mode_t bits) {
    // Every right asked for must be there: for rights of 2, bits of 6 pass and bits of 5 do not.
    if ((bits & rights) != rights) return;
    for (const uid_t user : Members(group)) consider(user);
    if (!IsOwnGroup(group)) granted.groups.insert(group);
  };
  consider(info.st_uid);
  if (!permissions::AccessListApplies(info, list)) {
    // For mode 0664 the shift brings the group's 6 into the lowest three bits; the others' 4 is
    // there already, so the next line needs no shift.
    considerMembers(info.st_gid, (info.st_mode >> 3) & 07);
    granted.every = (info.st_mode & rights) == rights;
    return granted;
  }
  // The mask is found in a pass of its own, so the order of the list does not matter. A group
  // entry of 7 under a mask of 5 gives only 5; without a mask, 07 changes nothing.
  mode_t mask = 07;
  for (const permissions::Entry& entry : list)
    if (entry.tag == permissions::kMask) mask = entry.bits;
  for (const permissions::Entry& entry : list) {
    if (entry.tag == permissions::kUser) consider(uid_t(entry.id));
    if (entry.tag == permissions::kOwningGroup) considerMembers(info.st_gid, entry.bits & mask);
    if (entry.tag == permissions::kGroup) considerMembers(gid_t(entry.id), entry.bits & mask);
    if (entry.tag == permissions::kOthers) granted.every = (entry.bits & rights) == rights;
  }
  return granted;
}

// Entries of a std::map do not move when others are added, so the returned reference stays good
// for the life of this object.
const std::vector<uid_t>& OtherWriters::Members(gid_t group) {
  auto found = members_.find(group);
  if (found == members_.end()) found = members_.emplace(group, GroupAccounts(group)).first;
  return found->second;
}

bool OtherWriters::IsOwnGroup(gid_t group) {
  auto found = ownGroups_.find(group);
  if (found == ownGroups_.end()) found = ownGroups_.emplace(group, GroupIsThisUsersOwn(group)).first;
  return found->second;
}

const permissions::Credentials& OtherWriters::Account(uid_t user) {
  auto found = accounts_.find(user);
  if (found == accounts_.end()) found = accounts_.emplace(user, permissions::AccountCredentials(user)).first;
  return found->second;
}
