#include "core/files/UserAccounts.h"

#include <algorithm>
#include <cerrno>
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
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name)
    return QString::fromLocal8Bit(found->pw_name);
  return QString::number(user);
}

QString GroupAccountName(gid_t group) {
  struct group entry {};
  struct group* found = nullptr;
  std::vector<char> buffer(kEntryBuffer);
  int error;
  while ((error = ::getgrgid_r(group, &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < 1024 * 1024)
    buffer.resize(buffer.size() * 2);
  if (error == 0 && found && found->gr_name) return QString::fromLocal8Bit(found->gr_name);
  return QString::number(group);
}

bool UserInGroup(uid_t user, gid_t group) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(kEntryBuffer);
  if (::getpwuid_r(user, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
  if (found->pw_gid == group) return true;
  int count = 64;
  std::vector<gid_t> groups(64);
  while (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) groups.resize(size_t(count));
  groups.resize(size_t(count));
  return std::find(groups.begin(), groups.end(), group) != groups.end();
}
