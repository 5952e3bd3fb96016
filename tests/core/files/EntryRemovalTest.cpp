// The one judgement of what the programs may remove at a name: an entry goes only as the
// remover means it (its kind, its place, its owner, the program's record of it), judged
// and emptied through the descriptor it was opened as; what another user renames in at
// the name at the last instant stays whole.
#include "core/files/EntryRemoval.h"

#include "core/files/UserAccounts.h"
#include "support/OtherUser.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What stands at the name when the remover comes.
enum class AtTheName { Folder, Link, OthersFolder };

void WriteRemovalFile(const QString& path, const QByteArray& content) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(content), content.size());
}

TEST(EntryRemoval, AnEntryGoesOnlyAsTheRemoverMeansItAndAsItWasJudged) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user's entry needs a test run as root";
  const QString base = TestHome() + QStringLiteral("/removal");
  const QString kept = base + QStringLiteral("/kept.txt");  // what a link leads to
  const QString other = base + QStringLiteral("/other");    // renamed in at the last instant
  const QString at = base + QStringLiteral("/entry");
  const auto tells = [](int, const struct stat&) { return QString(); };
  const auto tellsNot = [&at](int, const struct stat&) { return at + QStringLiteral(" is not the one recorded"); };
  enum class Swap { None, InRecord };
  const struct {
    const char* what;
    AtTheName atTheName;
    RemovalAsk ask;
    Swap swap;
    bool removed;
    const char* why;  // in the answer, when it stays
  } cases[] = {
      {"a folder of this user's in a folder no other user may write", AtTheName::Folder,
       {at, S_IFDIR, true, {}, true}, Swap::None, true, nullptr},
      {"a folder where a plain file is meant", AtTheName::Folder, {at, S_IFREG, false, {}, true}, Swap::None, false,
       "is not a plain file"},
      {"another user's folder where this user's own is meant", AtTheName::OthersFolder,
       {at, S_IFDIR, true, {}, true}, Swap::None, false, "belongs to the user"},
      {"another user's folder the record tells", AtTheName::OthersFolder, {at, S_IFDIR, true, tells, true},
       Swap::None, true, nullptr},
      {"a folder only a record may tell, which it does not", AtTheName::Folder, {at, S_IFDIR, true, tellsNot, false},
       Swap::None, false, "not the one recorded"},
      {"a folder only a record may tell, which it does", AtTheName::Folder, {at, S_IFDIR, true, tells, false},
       Swap::None, true, nullptr},
      {"a link, removed as a link", AtTheName::Link, {at, 0, true, {}, true}, Swap::None, true, nullptr},
      {"a folder another is renamed in for once it was judged", AtTheName::Folder,
       {at, S_IFDIR, true, {}, false}, Swap::InRecord, false, "another entry took its place"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(base).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(base));
    ASSERT_EQ(::chmod(QFile::encodeName(base).constData(), 0755), 0);
    ASSERT_NO_FATAL_FAILURE(WriteRemovalFile(kept, "kept"));
    switch (c.atTheName) {
      case AtTheName::Folder:
      case AtTheName::OthersFolder:
        ASSERT_TRUE(QDir().mkpath(at + QStringLiteral("/inner")));
        ASSERT_NO_FATAL_FAILURE(WriteRemovalFile(at + QStringLiteral("/inner/picture.jpg"), "a picture"));
        if (c.atTheName == AtTheName::OthersFolder) {
          ASSERT_EQ(::chown(QFile::encodeName(at).constData(), kOtherUser, kOtherUser), 0);
        }
        break;
      case AtTheName::Link:
        ASSERT_EQ(::symlink(QFile::encodeName(kept).constData(), QFile::encodeName(at).constData()), 0);
        break;
    }
    ASSERT_TRUE(QDir().mkpath(other));
    ASSERT_NO_FATAL_FAILURE(WriteRemovalFile(other + QStringLiteral("/notes.txt"), "another folder's"));
    RemovalAsk ask = c.ask;
    if (c.swap == Swap::InRecord) {
      // The judged folder is renamed away and another put at its name, as another user
      // who may write the folder can at any instant.
      ask.record = [&](int, const struct stat&) {
        EXPECT_EQ(::rename(QFile::encodeName(at).constData(), QFile::encodeName(base + "/moved").constData()), 0);
        EXPECT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(at).constData()), 0);
        return QString();
      };
    }
    const FolderFd folder(OpenFolderNoLink(base));
    ASSERT_TRUE(folder.valid());
    QString why;
    EXPECT_EQ(RemoveEntryIfMayAt(folder.get(), base, "entry", ask, &why), c.removed) << why.toStdString();
    EXPECT_EQ(QFile::exists(kept), true) << "what a link leads to is never followed";
    if (c.removed) {
      EXPECT_FALSE(QFileInfo(at).exists() || QFileInfo(at).isSymLink());
      continue;
    }
    EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    EXPECT_TRUE(why.contains(at)) << why.toStdString();
    if (c.swap == Swap::InRecord) {
      EXPECT_TRUE(QFile::exists(at + QStringLiteral("/notes.txt"))) << "the folder renamed in stays whole";
      continue;
    }
    EXPECT_TRUE(QFile::exists(at + QStringLiteral("/inner/picture.jpg")));
  }
  QDir(base).removeRecursively();
}

}  // namespace
