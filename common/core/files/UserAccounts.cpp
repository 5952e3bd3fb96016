/*
 * Turns user and group ids into names and gathers the accounts of a group through the reentrant
 * lookups of the system's user database. Each lookup writes its strings into a buffer owned by the
 * call, so names are copied out before it goes. Group membership is joined from two sources, the
 * group's member list and the primary group in each account.
 */
#include "core/files/UserAccounts.h"

#include <QByteArray>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

#include <grp.h>
#include <pwd.h>

namespace {

constexpr size_t kEntryBuffer = 4096;

}  // namespace

QString UserAccountName(uid_t user) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(kEntryBuffer);
  // An unknown id also returns 0, with `found` left null, so both are tested.
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(user);
}

QString GroupAccountName(gid_t group) {
  struct group entry {};
  struct group* found = nullptr;
  std::vector<char> buffer(kEntryBuffer);
  int error;
  // Doubles from 4096 while the entry does not fit; the ninth and last try has 1048576 bytes, and
  // ERANGE there ends in the number.
  while ((error = ::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < 1024 * 1024)
    buffer.resize(buffer.size() * 2);
  if (error == 0 && found && found->gr_name) return QString::fromLocal8Bit(found->gr_name);
  return QString::number(group);
}

std::vector<uid_t> GroupAccounts(gid_t group, bool* complete) {
  std::vector<uid_t> accounts;
  bool whole = true;
  std::vector<char> buffer(kEntryBuffer);
  struct group entry {};
  struct group* found = nullptr;
  int error;
  while ((error = ::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < 1024 * 1024)
    buffer.resize(buffer.size() * 2);
  // A group the files do not know lists no member; one that could not be read may.
  if (error != 0 && error != ENOENT && error != ESRCH) whole = false;
  std::vector<QByteArray> members;
  if (found)
    for (char** member = found->gr_mem; member && *member; ++member) members.emplace_back(*member);
  std::vector<char> userBuffer(kEntryBuffer);
  for (const QByteArray& member : members) {
    struct passwd user {};
    struct passwd* known = nullptr;
    if (::getpwnam_r(member.constData(), &user, userBuffer.data(), userBuffer.size(), &known) == 0 && known)
      accounts.push_back(known->pw_uid);
    else
      whole = false;  // a member named, whoever that is
  }
  {
    // The walk over every account shares one position among all its callers.
    static std::mutex walk;
    // Held from setpwent to endpwent, as a second walk in between would move the position and make
    // this one skip accounts.
    const std::lock_guard<std::mutex> held(walk);
    ::setpwent();
    for (;;) {
      struct passwd user {};
      struct passwd* next = nullptr;
      const int walked = ::getpwent_r(&user, userBuffer.data(), userBuffer.size(), &next);
      if (walked == ERANGE) {
        userBuffer.resize(userBuffer.size() * 2);
        continue;
      }
      // ENOENT is the normal end of the walk; another error leaves accounts unseen.
      if (walked != 0 && walked != ENOENT) whole = false;
      if (walked != 0 || !next) break;
      if (next->pw_gid == group) accounts.push_back(next->pw_uid);
    }
    ::endpwent();
  }
  // Sorted first because unique drops only neighbours: 1001, 1000, 1001 becomes 1000, 1001.
  std::sort(accounts.begin(), accounts.end());
  accounts.erase(std::unique(accounts.begin(), accounts.end()), accounts.end());
  if (complete) *complete = whole;
  return accounts;
}
