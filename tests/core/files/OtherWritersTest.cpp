// Who besides this user could change a file: those its bits or access list let write it,
// of those who can reach it through every folder above it.
#include "core/files/OtherWriters.h"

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

// An access list as the system stores it, giving the owner, the group and others the
// bits of `mode`, and `user` the bits `userBits` (under a mask of them).
QByteArray AccessList(mode_t mode, uid_t user, quint16 userBits) {
  const struct {
    quint16 tag;
    quint16 permissions;
    quint32 id;
  } entries[] = {{0x01, quint16((mode >> 6) & 7), quint32(-1)},
                 {0x02, userBits, quint32(user)},
                 {0x04, quint16((mode >> 3) & 7), quint32(-1)},
                 {0x10, quint16(userBits | ((mode >> 3) & 7)), quint32(-1)},
                 {0x20, quint16(mode & 7), quint32(-1)}};
  QByteArray bytes(4, '\0');
  const quint32 version = 2;
  std::memcpy(bytes.data(), &version, 4);
  for (const auto& entry : entries) {
    char packed[8];
    std::memcpy(packed, &entry.tag, 2);
    std::memcpy(packed + 2, &entry.permissions, 2);
    std::memcpy(packed + 4, &entry.id, 4);
    bytes.append(packed, 8);
  }
  return bytes;
}

bool SetAccessList(const QString& path, const QByteArray& list) {
  return ::setxattr(QFile::encodeName(path).constData(), "system.posix_acl_access", list.constData(),
                    size_t(list.size()), 0) == 0;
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
    bool accessList = false;  // the file's list gives kAnotherAccount write
  } cases[] = {
      {"0644", 0711, 0755, 0644, std::nullopt, false, {}},
      {"0666 below a home only this user enters", 0700, 0755, 0666, std::nullopt, false, {}},
      {"0666 below a folder only this user enters", 0711, 0700, 0666, std::nullopt, false, {}},
      {"0666 where every user reaches it", 0711, 0755, 0666, std::nullopt, true, {}},
      {"0664 of a group of this user alone", 0711, 0755, 0664, gid_t(::getegid()), false, {}},
      {"0664 of a group of other users", 0711, 0755, 0664, gid_t(kAnotherAccount), false, {kAnotherAccount}},
      {"0644 with an access list giving another user write", 0711, 0755, 0644, std::nullopt, false, {kAnotherAccount}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.group && !root) continue;
    ASSERT_EQ(::chmod(QFile::encodeName(home).constData(), c.homeMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folderMode), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.fileMode), 0);
    if (c.group) {
      ASSERT_EQ(::chown(QFile::encodeName(file).constData(), uid_t(-1), *c.group), 0);
    }
    if (c.accessList && !SetAccessList(file, AccessList(c.fileMode, kAnotherAccount, 06))) {
      std::fprintf(stderr, "skipped: the file system keeps no access lists\n");
      continue;
    }
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    const OtherAccounts writers = OtherWriters().Of(file, info);
    EXPECT_EQ(writers.every, c.every) << OtherAccountsText(writers).toStdString();
    for (const uid_t user : c.some) EXPECT_TRUE(writers.some.count(user)) << OtherAccountsText(writers).toStdString();
    EXPECT_EQ(writers.None(), !c.every && c.some.empty()) << OtherAccountsText(writers).toStdString();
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
  if (!SetAccessList(home, AccessList(0700, kAnotherAccount, 01))) GTEST_SKIP() << "the file system keeps no access lists";
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
  const OtherAccounts writers = OtherWriters().Of(file, info);
  EXPECT_FALSE(writers.every);
  EXPECT_EQ(writers.some, std::set<uid_t>{kAnotherAccount}) << OtherAccountsText(writers).toStdString();
}
