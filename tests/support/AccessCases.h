// Files of many owners, groups, modes and access lists (acl(5)), and accounts of the
// computer for a test run as root to take on, to hold a rule of who may write a file to
// what the system itself lets each account do. Access lists are written as the system
// stores them (the extended attribute "system.posix_acl_access"), without the tools that
// write them.
#pragma once

#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace acltest {

enum : quint16 {
  kOwnerEntry = 0x01,
  kUserEntry = 0x02,
  kGroupEntry = 0x04,
  kNamedGroupEntry = 0x08,
  kMaskEntry = 0x10,
  kOthersEntry = 0x20
};
struct AclEntry {
  quint16 tag;
  quint16 bits;
  quint32 id = quint32(-1);
};

// The access list of `mode` (its owner's, group's and others' bits) with the entries
// `named` for users and groups, under the mask `mask`.
inline std::vector<AclEntry> ModeAnd(mode_t mode, std::vector<AclEntry> named, quint16 mask) {
  named.push_back({kOwnerEntry, quint16((mode >> 6) & 7)});
  named.push_back({kGroupEntry, quint16((mode >> 3) & 7)});
  named.push_back({kMaskEntry, mask});
  named.push_back({kOthersEntry, quint16(mode & 7)});
  return named;
}

// Gives `path` the access list `entries` (the system also sets its mode from them).
inline bool SetAccessList(const QString& path, std::vector<AclEntry> entries) {
  std::sort(entries.begin(), entries.end(),
            [](const AclEntry& a, const AclEntry& b) { return a.tag != b.tag ? a.tag < b.tag : a.id < b.id; });
  QByteArray bytes(4, '\0');
  const quint32 version = 2;
  std::memcpy(bytes.data(), &version, 4);
  for (const AclEntry& entry : entries) {
    char packed[8];
    std::memcpy(packed, &entry.tag, 2);
    std::memcpy(packed + 2, &entry.bits, 2);
    std::memcpy(packed + 4, &entry.id, 4);
    bytes.append(packed, 8);
  }
  return ::setxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", bytes.constData(),
                    size_t(bytes.size()), 0) == 0;
}

// A new folder `name` of the test's home with `mode`, which other users reach through the
// home; empty when it cannot be made.
inline QString FolderOthersReach(const QString& name, mode_t mode) {
  const QString folder = TestHome() + u'/' + name;
  const bool made = QDir().mkpath(folder) && ::chmod(QFile::encodeName(TestHome()).constData(), 0711) == 0 &&
                    ::chmod(QFile::encodeName(folder).constData(), mode) == 0;
  return made ? folder : QString();
}

// Debian's accounts as the tests take them on: with the groups the account files give
// them (nobody, sync and _apt share the group nogroup as their own), or holding groups
// the account files do not give them, as a process may.
struct Account {
  const char* name;
  TestUser user;
  bool asAccountFilesSay;
};
inline const std::vector<Account>& Accounts() {
  static const std::vector<Account> accounts = {
      {"nobody", {65534, 65534, {65534}}, true},
      {"sync", {4, 65534, {65534}}, true},
      {"_apt", {42, 65534, {65534}}, true},
      {"daemon", {1, 1, {1}}, true},
      {"www-data", {33, 33, {33}}, true},
      {"daemon holding nogroup", {1, 1, {1, 65534}}, false},
      {"www-data holding bin", {33, 33, {33, 2}}, false},
      {"nobody holding daemon and www-data", {65534, 65534, {65534, 1, 33}}, false},
  };
  return accounts;
}

// Makes `count` plain files "<folder>/<i>" (i from 0) in the existing `folder`, each of an
// owner, a group and a mode, and about half (where the file system keeps them) with an
// access list for some of the accounts and groups above, all drawn at random from
// `seed`; answers their paths. *accessLists tells whether any has one.
inline std::vector<QString> MakeEntries(const QString& folder, int count, unsigned seed, bool* accessLists) {
  std::mt19937 random(seed);
  const auto pick = [&random](const std::vector<quint32>& from) { return from[random() % from.size()]; };
  const std::vector<quint32> owners = {0, 1, 4, 33, 42, 65534};
  const std::vector<quint32> groups = {0, 1, 2, 33, 65534};
  const std::vector<quint32> users = {1, 4, 33, 42, 65534};
  std::vector<QString> paths;
  *accessLists = true;
  bool anyList = false;
  for (int i = 0; i < count; ++i) {
    const QString path = folder + u'/' + QString::number(i);
    const QByteArray name = QFile::encodeName(path);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.close();
    const mode_t mode = random() & 0777;
    if (::chown(name.constData(), pick(owners), pick(groups)) != 0 || ::chmod(name.constData(), mode) != 0) return {};
    paths.push_back(path);
    if (!*accessLists || random() % 2) continue;
    std::vector<AclEntry> named;
    for (const auto& [tag, from] : {std::pair{kUserEntry, users}, std::pair{kNamedGroupEntry, groups}}) {
      std::vector<quint32> ids = from;
      std::shuffle(ids.begin(), ids.end(), random);
      ids.resize(random() % 3);
      for (const quint32 id : ids) named.push_back({tag, quint16(random() & 7), id});
    }
    if (SetAccessList(path, ModeAnd(mode, named, quint16(random() & 7)))) anyList = true;
    else if (errno == EOPNOTSUPP) *accessLists = false;
    else return {};
  }
  *accessLists = anyList;
  return paths;
}

// Whether the system lets this process open `path` for writing.
inline bool OpensForWriting(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// Whether the system lets `user` open each of `paths` for writing: '1' or '0' a path.
inline std::string SystemLetsWrite(const TestUser& user, const std::vector<QString>& paths) {
  return AsUserAnswering(user, [&paths] {
    std::string answer;
    for (const QString& path : paths) answer += OpensForWriting(path) ? '1' : '0';
    return answer;
  });
}

// A few entries of the list `lines`, to show what a check over many found.
inline std::string FirstOf(const std::vector<std::string>& lines) {
  std::string shown;
  for (size_t i = 0; i < lines.size() && i < 12; ++i) shown += lines[i] + '\n';
  if (lines.size() > 12) shown += "... " + std::to_string(lines.size() - 12) + " more\n";
  return shown;
}

}  // namespace acltest
