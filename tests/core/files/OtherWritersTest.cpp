// Who besides this user could change a file: those its bits or access list let write it,
// of those who can reach it through every folder above it.
#include "core/files/OtherWriters.h"

#include "core/files/UserAccounts.h"
#include "support/AccessCases.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// An account that is not this test's (the tests run as the administrator in CI).
constexpr uid_t kAnotherAccount = 65534;

// The access list of `mode` that also gives `user` the bits `userBits`.
std::vector<acltest::AclEntry> AccessList(mode_t mode, uid_t user, quint16 userBits) {
  const quint16 mask = quint16(userBits | ((mode >> 3) & 7));
  return acltest::ModeAnd(mode, {{acltest::kUserEntry, userBits, quint32(user)}}, mask);
}

}  // namespace

TEST(OtherWriters, AFileOthersMayWriteByItsBitsIsTheUsersAloneWhereNoOtherUserCanReachOrWriteIt) {
  const QString home = TestHome();
  const QString folder = home + QStringLiteral("/farms");
  const QString file = folder + QStringLiteral("/.hill.restoring");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile made(file);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    mode_t homeMode;
    mode_t folderMode;
    mode_t fileMode;
    std::optional<gid_t> group;  // the file's, when root may give it
    bool every;
    std::vector<uid_t> some;
    // Groups any process of which could write: every member the account files list is
    // named too, and none but this user's own group is known to hold no other account.
    std::vector<gid_t> groups = {};
    bool accessList = false;  // the file's list gives kAnotherAccount write
    std::optional<gid_t> folderGroup = std::nullopt;  // the folder's, when root may give it
  } cases[] = {
      {"0644", 0711, 0755, 0644, std::nullopt, false, {}},
      {"0666 below a home only this user enters", 0700, 0755, 0666, std::nullopt, false, {}},
      {"0666 below a folder only this user enters", 0711, 0700, 0666, std::nullopt, false, {}},
      {"0666 where every user reaches it", 0711, 0755, 0666, std::nullopt, true, {}},
      {"0664 of a group of this user alone", 0711, 0755, 0664, gid_t(::getegid()), false, {}},
      {"0664 of a group of other users", 0711, 0755, 0664, gid_t(kAnotherAccount), false, {kAnotherAccount},
       {gid_t(kAnotherAccount)}},
      {"0664 of a group no account file lists", 0711, 0755, 0664, kUnlistedGroup, false, {}, {kUnlistedGroup}},
      {"0666 below a folder only a group no account file lists enters", 0711, 0770, 0666, std::nullopt, false, {},
       {kUnlistedGroup}, false, kUnlistedGroup},
      {"0644 with an access list giving another user write", 0711, 0755, 0644, std::nullopt, false, {kAnotherAccount},
       {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if ((c.group || c.folderGroup) && !root) continue;
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), c.homeMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), c.group.value_or(::getegid())), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), uid_t(-1), c.folderGroup.value_or(::getegid())), 0);
    if (c.accessList && !acltest::SetAccessList(file, AccessList(c.fileMode, kAnotherAccount, 06))) {
      std::fprintf(stderr, "skipped: the file system keeps no access lists\n");
      continue;
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    const OtherAccounts writers = OtherWriters().Of(file, info);
    const QString named = OtherAccountsText(writers);
    EXPECT_EQ(writers.every, c.every) << named.toStdString();
    for (const uid_t user : c.some) EXPECT_TRUE(writers.some.count(user)) << named.toStdString();
    EXPECT_EQ(writers.groups, std::set<gid_t>(c.groups.begin(), c.groups.end())) << named.toStdString();
    for (const gid_t group : c.groups) EXPECT_TRUE(named.contains(GroupAccountName(group))) << named.toStdString();
    EXPECT_EQ(writers.None(), !c.every && c.some.empty() && c.groups.empty()) << named.toStdString();
    if (c.accessList) ::removexattr(QFile::encodeName(file).constData(), "system.posix_acl_access");
  }
}

// A home only this user enters but that an access list lets another user search, as a
// desktop mounts a removable disk for one user: that user reaches the file, no other.
TEST(OtherWriters, AnAccessListThatLetsAnotherUserSearchAFolderLetsThatUserReachIt) {
  const QString home = TestHome();
  const QString file = home + QStringLiteral("/.hill.deleting");
  QFile made(file);
  ASSERT_TRUE(made.open(QIODevice::WriteOnly));
  made.close();
  ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0666), 0);
  if (!acltest::SetAccessList(home, AccessList(0700, kAnotherAccount, 01)))
    GTEST_SKIP() << "the file system keeps no access lists";
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
  const OtherAccounts writers = OtherWriters().Of(file, info);
  EXPECT_FALSE(writers.every);
  EXPECT_EQ(writers.some, std::set<uid_t>{kAnotherAccount}) << OtherAccountsText(writers).toStdString();
}

// Files of many owners, groups, modes and access lists that every user reaches: of the
// accounts the tests know, those named are those the system lets open a file for writing
// (or its owner), and any other it lets is among every user.
TEST(OtherWriters, TheAccountsNamedAreThoseTheSystemLetsWrite) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "other users need a test run as root";
  const QString folder = acltest::FolderOthersReach(QStringLiteral("shared"), 0755);
  ASSERT_FALSE(folder.isEmpty());
  bool accessLists = false;
  const std::vector<QString> files = acltest::MakeEntries(folder, 300, 7, &accessLists);
  ASSERT_EQ(files.size(), 300u);
  if (!accessLists) std::fprintf(stderr, "the file system keeps no access lists: modes only\n");
  std::vector<std::string> wrong;
  OtherWriters writers;
  std::vector<std::pair<uid_t, std::string>> lets;
  for (const acltest::Account& account : acltest::Accounts())
    if (account.asAccountFilesSay) lets.emplace_back(account.user.uid, acltest::SystemLetsWrite(account.user, files));
  for (size_t i = 0; i < files.size(); ++i) {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(files[i]).constData(), &info), 0);
    const OtherAccounts named = writers.Of(files[i], info);
    for (const auto& [user, system] : lets) {
      ASSERT_EQ(system.size(), files.size()) << system;
      const bool may = system[i] == '1' || info.st_uid == user;
      const bool isNamed = named.some.count(user) != 0;
      if (isNamed == may || (may && named.every)) continue;
      wrong.push_back(QStringLiteral("%1 (mode %2): user %3 %4")
                          .arg(files[i], QString::number(info.st_mode & 0777, 8), QString::number(user),
                               may ? QStringLiteral("may write it, not named") : QStringLiteral("named, may not"))
                          .toStdString());
    }
  }
  EXPECT_TRUE(wrong.empty()) << acltest::FirstOf(wrong);
}
