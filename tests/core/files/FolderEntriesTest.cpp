// Who may remove an entry of a folder, as a message names them: whoever may write the
// folder, and of them in a sticky folder only the entry's owner and the folder's.
#include "core/files/FolderEntries.h"

#include "core/files/UserAccounts.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The group a shared folder is given, and users of the computer the account files do not
// know: none of them holds a group there, whatever groups a program of theirs holds.
constexpr gid_t kGroup = kOtherUser;
const TestUser kFolderOwner{64101, 64101, {kGroup}};
const TestUser kMember{64102, 64102, {kGroup}};
const TestUser kFormerMember{64103, 64103, {}};
const TestUser kReader{64104, 64104, {}};

TEST(WhoMayRemoveEntry, AreThoseTheSystemLetsRemoveIt) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "other users need a test run as root";
  ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
  const QString owner = UserAccountName(kFolderOwner.uid);
  const QString former = UserAccountName(kFormerMember.uid);
  const struct {
    const char* what;
    mode_t folder;
    uid_t folderOwner;
    const TestUser* asker;
    QString said;
    // As the system judges it: one the text names, who may remove the entry, and one who
    // may not.
    const TestUser* remover;
    const TestUser* keptOut;
  } cases[] = {
      {"a group folder the asker may write", 02775, kFolderOwner.uid, &kMember,
       QStringLiteral("this user may remove it"), &kMember, &kReader},
      {"a group folder the asker may only read", 02775, kFolderOwner.uid, &kReader,
       QStringLiteral("only the members of the group %1, the user %2 who owns the folder it is in, or an "
                      "administrator may remove it")
           .arg(GroupAccountName(kGroup), owner),
       &kMember, &kReader},
      {"a folder only its owner may write", 0755, kFolderOwner.uid, &kReader,
       QStringLiteral("only %1 or an administrator may remove it").arg(owner), &kFolderOwner, &kReader},
      {"a sticky group folder, which the entry's owner may no longer write", 03775, kFolderOwner.uid, &kMember,
       QStringLiteral("only %1 or an administrator may remove it").arg(owner), &kFolderOwner, &kFormerMember},
      {"a sticky folder every user may write", 01777, kFolderOwner.uid, &kMember,
       QStringLiteral("only the user %1, the user %2 who owns the folder it is in, or an administrator may remove it")
           .arg(former, owner),
       &kFormerMember, &kMember},
      {"a sticky folder of the administrator's every user may write", 01777, 0, &kMember,
       QStringLiteral("only %1 or an administrator may remove it").arg(former), &kFormerMember, &kMember},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString folder = TestHome() + QStringLiteral("/shared-%1").arg(++n);
    const QString entry = folder + QStringLiteral("/lamb.jpg");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile made(entry);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    ASSERT_EQ(::chown(QFile::encodeName(entry).constData(), kFormerMember.uid, kGroup), 0);
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), c.folderOwner, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.folder), 0);
    const std::string said = AsUserAnswering(*c.asker, [&] {
      const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      struct stat info {};
      if (fd < 0 || ::fstatat(fd, "lamb.jpg", &info, AT_SYMLINK_NOFOLLOW) != 0) return std::string("not reached");
      const QString who = WhoMayRemoveEntry(info, fd);
      ::close(fd);
      return who.toStdString();
    });
    EXPECT_EQ(said, c.said.toStdString());
    const auto removes = [&](const TestUser& user) {
      return AsUser(user, [&] { return ::unlink(QFile::encodeName(entry).constData()) == 0 ? 0 : 1; }) == 0;
    };
    EXPECT_FALSE(removes(*c.keptOut));
    EXPECT_TRUE(removes(*c.remover));
  }
}

}  // namespace
