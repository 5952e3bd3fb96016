#include "core/files/OtherWriters.h"

#include "core/files/UserAccounts.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include <sys/xattr.h>
#include <unistd.h>

namespace {

// Accounts named one by one; more are counted.
constexpr size_t kAccountsNamed = 5;

// The access list of an entry as the system stores it: a version, then entries of a tag,
// the permissions and the account or group they are for.
constexpr char kAccessListName[] = "system.posix_acl_access";
constexpr quint32 kAccessListVersion = 2;
constexpr qsizetype kLargestAccessList = 64 * 1024;
enum : quint16 { kUserEntry = 0x02, kGroupEntry = 0x04, kNamedGroupEntry = 0x08, kMaskEntry = 0x10, kOthersEntry = 0x20 };
struct AccessEntry {
  quint16 tag;
  quint16 permissions;
  quint32 id;
};

// The entries of an access list (`bytes`); none when it is not one.
std::vector<AccessEntry> AccessEntries(const QByteArray& bytes) {
  std::vector<AccessEntry> entries;
  quint32 version = 0;
  if (bytes.size() < 4 || (bytes.size() - 4) % 8 != 0) return entries;
  std::memcpy(&version, bytes.constData(), 4);
  if (version != kAccessListVersion) return entries;
  for (qsizetype at = 4; at < bytes.size(); at += 8) {
    AccessEntry entry{};
    std::memcpy(&entry.tag, bytes.constData() + at, 2);
    std::memcpy(&entry.permissions, bytes.constData() + at + 2, 2);
    std::memcpy(&entry.id, bytes.constData() + at + 4, 4);
    entries.push_back(entry);
  }
  return entries;
}

// The access list that `read` reads (empty when the entry has none).
QByteArray ReadAccessList(const std::function<ssize_t(char*, size_t)>& read) {
  QByteArray bytes(256, '\0');
  for (;;) {
    const ssize_t size = read(bytes.data(), size_t(bytes.size()));
    if (size >= 0) return bytes.left(size);
    if (errno != ERANGE || bytes.size() >= kLargestAccessList) return {};
    bytes.resize(bytes.size() * 4);
  }
}

// The accounts to which the entry `info` with the access list `accessList` gives
// `permission` (4 read, 2 write, 1 search), `members` the accounts of a group.
OtherAccounts Granted(const struct stat& info, const QByteArray& accessList, mode_t permission,
                      const std::function<const std::vector<uid_t>&(gid_t)>& members) {
  OtherAccounts granted;
  const uid_t self = ::geteuid();
  const auto addUser = [&](uid_t user) {
    if (user != self && user != 0) granted.some.insert(user);
  };
  const auto addGroup = [&](gid_t group) {
    for (const uid_t user : members(group)) addUser(user);
  };
  addUser(info.st_uid);
  const std::vector<AccessEntry> entries = AccessEntries(accessList);
  if (entries.empty()) {
    if (info.st_mode & (permission << 3)) addGroup(info.st_gid);
    if (info.st_mode & permission) granted.every = true;
    return granted;
  }
  // With an access list, the group's bits are the most any named account or group gets.
  quint16 mask = 07;
  for (const AccessEntry& entry : entries)
    if (entry.tag == kMaskEntry) mask = entry.permissions;
  for (const AccessEntry& entry : entries) {
    const bool gives = (entry.permissions & permission) != 0;
    if (entry.tag == kUserEntry && gives && (mask & permission)) addUser(uid_t(entry.id));
    if (entry.tag == kGroupEntry && gives && (mask & permission)) addGroup(info.st_gid);
    if (entry.tag == kNamedGroupEntry && gives && (mask & permission)) addGroup(gid_t(entry.id));
    if (entry.tag == kOthersEntry && gives) granted.every = true;
  }
  return granted;
}

}  // namespace

void OtherAccounts::Keep(const OtherAccounts& other) {
  if (other.every) return;
  if (every) {
    every = false;
    some = other.some;
    return;
  }
  std::erase_if(some, [&](uid_t user) { return !other.some.count(user); });
}

QString OtherAccountsText(const OtherAccounts& accounts) {
  if (accounts.every) return QStringLiteral("every user of the computer");
  QStringList names;
  for (const uid_t user : accounts.some) {
    if (size_t(names.size()) == kAccountsNamed) break;
    names << UserAccountName(user);
  }
  if (accounts.some.size() > kAccountsNamed) names << QStringLiteral("%1 more").arg(accounts.some.size() - kAccountsNamed);
  if (names.isEmpty()) return QStringLiteral("no other user");
  const QString last = names.takeLast();
  return (accounts.some.size() == 1 ? QStringLiteral("the user ") : QStringLiteral("the users ")) +
         (names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last);
}

OtherAccounts OtherWriters::Of(const QString& path, const struct stat& info, int fd) {
  const QByteArray name = QFile::encodeName(path);
  const QByteArray accessList = ReadAccessList([&](char* bytes, size_t size) {
    return fd >= 0 ? ::fgetxattr(fd, kAccessListName, bytes, size)
                   : ::lgetxattr(name.constData(), kAccessListName, bytes, size);
  });
  OtherAccounts writers = Granted(info, accessList, S_IWOTH, [this](gid_t group) -> const auto& { return Members(group); });
  if (!writers.None()) writers.Keep(Reachers(QFileInfo(path).path()));
  return writers;
}

const OtherAccounts& OtherWriters::Reachers(const QString& folder) {
  const auto known = reachers_.find(folder);
  if (known != reachers_.end()) return known->second;
  OtherAccounts reach;
  reach.every = true;
  QString path = QFileInfo(folder).canonicalFilePath();
  for (bool seen = !path.isEmpty(); seen;) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
      reach = OtherAccounts{true, {}};
      break;
    }
    reach.Keep(Granted(info,
                       ReadAccessList([&](char* bytes, size_t size) {
                         return ::getxattr(name.constData(), kAccessListName, bytes, size);
                       }),
                       S_IXOTH, [this](gid_t group) -> const auto& { return Members(group); }));
    seen = !reach.None() && path != QStringLiteral("/");
    path = QFileInfo(path).path();
  }
  return reachers_.emplace(folder, std::move(reach)).first->second;
}

const std::vector<uid_t>& OtherWriters::Members(gid_t group) {
  auto found = members_.find(group);
  if (found == members_.end()) found = members_.emplace(group, GroupAccounts(group)).first;
  return found->second;
}
