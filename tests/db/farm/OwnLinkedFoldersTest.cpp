// A user's own links at Media and Backups, and at a farm's media folder, that keep the
// pictures and the backups on another disk. The farm's user (kFarmUser, acting) starts,
// adds a picture, reads it and backs the farm up through them where no other user could
// have made the link or changed its way; where another could (a folder a group may write
// that is not the user's own, whose members the account files list or not, or another
// user's link) the link is refused, named, and nothing is made or written where it
// leads. An entry of another user's at a farm's media folder in a sticky Media is named
// with its owner and who may remove it.
#include "core/files/ApplicationFolder.h"
#include "core/files/PlainFile.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmArchive.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/FarmUserFolder.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "support/ActingUser.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where the link stands, and what it leads to (absolute, or relative with steps up past
// the folder that holds it).
enum class At { Media, Backups, FarmMedia };
constexpr struct {
  const char* name;
  At at;
} kAt[] = {{"Media", At::Media}, {"Backups", At::Backups}, {"Media/Hill", At::FarmMedia}};

// The folder that holds the link, and whose the link is.
enum class Holder {
  OnlyThisUser,
  OwnGroupMayWrite,
  GroupMayWrite,
  UnlistedGroupMayWrite,
  OthersLinkInOwnFolder,
  StickyOwnLink,
  StickyOthersLink
};
constexpr struct {
  const char* name;
  Holder holder;
  bool followed;
} kHolders[] = {{"in a folder only this user may write", Holder::OnlyThisUser, true},
                {"in a folder its group of no other user may write (umask 002)", Holder::OwnGroupMayWrite, true},
                {"in a folder its group may write (2775)", Holder::GroupMayWrite, false},
                {"in a folder a group no account file lists may write (2775)", Holder::UnlistedGroupMayWrite, false},
                {"of another user's in a folder only this user may write", Holder::OthersLinkInOwnFolder, false},
                {"of this user's in a sticky folder", Holder::StickyOwnLink, true},
                {"of another user's in a sticky folder", Holder::StickyOthersLink, false}};

// Who a refusal names as who could have made the link: the group's name where only a
// program holding it could have.
QString WhoCouldHaveMadeIt(Holder holder) {
  return holder == Holder::UnlistedGroupMayWrite ? GroupAccountName(kUnlistedGroup) : UserAccountName(kOtherUser);
}

class OwnLinkedFolders : public FarmUserFolderTest {
 protected:
  // A fresh application folder, and no other disk.
  QString MakeApplicationFolder() { return FarmUserFolderTest::MakeApplicationFolder({QStringLiteral("disk")}); }

  // Makes `folder` one of `holder`'s kind; the link in it at `link` another user's where
  // it says so.
  void MakeHolder(const QString& folder, const QString& link, Holder holder) {
    const QByteArray name = QFile::encodeName(folder);
    switch (holder) {
      case Holder::OnlyThisUser: break;
      case Holder::OwnGroupMayWrite: ASSERT_EQ(::chmod(name.constData(), 02775), 0); break;
      case Holder::GroupMayWrite:
        // The group of kOtherUser, whose members the account files list.
        AsAdministrator([&] { ASSERT_EQ(::chown(name.constData(), kFarmUser.uid, kOtherUser), 0); });
        ASSERT_EQ(::chmod(name.constData(), 02775), 0);
        break;
      case Holder::UnlistedGroupMayWrite:
        AsAdministrator([&] { ASSERT_EQ(::chown(name.constData(), kFarmUser.uid, kUnlistedGroup), 0); });
        ASSERT_EQ(::chmod(name.constData(), 02775), 0);
        break;
      case Holder::OthersLinkInOwnFolder:
        // Made while the other user could write the folder, which no longer lets it.
        AsAdministrator([&] { ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0); });
        break;
      case Holder::StickyOwnLink: ASSERT_EQ(::chmod(name.constData(), 01777), 0); break;
      case Holder::StickyOthersLink:
        ASSERT_EQ(::chmod(name.constData(), 01777), 0);
        AsAdministrator([&] { ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), kOtherUser, kOtherUser), 0); });
        break;
    }
  }

  static bool WriteFileAt(int folder, const char* name, const QByteArray& content) {
    const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    ::close(fd);
    return written;
  }

  static QStringList EntriesBelow(const QString& folder) {
    QStringList names;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) names << entries.next().mid(folder.size() + 1);
    return names;
  }
};

TEST_F(OwnLinkedFolders, AUsersOwnLinkIsFollowedWhereNoOtherUserCouldHaveMadeIt) {
  for (const auto& at : kAt) {
    for (const auto& holder : kHolders) {
      SCOPED_TRACE(std::string(at.name) + ": a link " + holder.name);
      const QString app = MakeApplicationFolder();
      const QString disk =
          TestHome() + QStringLiteral("/disk/") + QLatin1String(at.at == At::Backups ? "backups" : "pictures");
      ASSERT_TRUE(QDir().mkpath(disk));
      const QString link = app + QLatin1String(at.name);
      const QString holderFolder = QFileInfo(link).path();
      // The pictures or the backups are moved to the other disk once the farm is there.
      QString refusal;
      ASSERT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Ready) << refusal.toStdString();
      ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Hill")).result, FarmCreateResult::Created);
      ASSERT_TRUE(QDir(link).removeRecursively());
      const QByteArray target = at.at == At::Media     ? QFile::encodeName(disk)
                                : at.at == At::Backups ? QByteArrayLiteral("../../disk/backups")
                                                       : QByteArrayLiteral("../../../disk/pictures");
      ASSERT_EQ(::symlink(target.constData(), QFile::encodeName(link).constData()), 0);
      MakeHolder(holderFolder, link, holder.holder);
      const EntryState planted = StateOf(link);

      // A link at Media or Backups that is not followed is a part missing, named: the
      // start goes on.
      QStringList missing;
      const ApplicationFolderResult start = PrepareApplicationFolder({}, {}, &refusal, &missing);
      ASSERT_EQ(start, ApplicationFolderResult::Ready) << refusal.toStdString();
      if (at.at != At::FarmMedia && !holder.followed) {
        ASSERT_EQ(missing.size(), 1) << missing.join(u'\n').toStdString();
        EXPECT_TRUE(missing[0].contains(link)) << missing[0].toStdString();
        EXPECT_TRUE(missing[0].contains(WhoCouldHaveMadeIt(holder.holder))) << missing[0].toStdString();
      } else {
        EXPECT_EQ(missing, QStringList());
      }

      // A picture added, as the media list adds one.
      const FarmMediaFolderAccess media = OpenFarmMediaFolder(QStringLiteral("Hill"), true);
      JobProgress progress;
      QString archive;
      QString error;
      if (!holder.followed) {
        const ArchiveResult backup = BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error);
        if (at.at != At::Backups) {
          EXPECT_FALSE(media.folder.valid());
          EXPECT_TRUE(media.notFollowed);
          EXPECT_TRUE(media.refusal.contains(link)) << media.refusal.toStdString();
          EXPECT_TRUE(media.refusal.contains(WhoCouldHaveMadeIt(holder.holder))) << media.refusal.toStdString();
        }
        EXPECT_EQ(backup, ArchiveResult::Failed);
        EXPECT_TRUE(error.contains(link)) << error.toStdString();
        EXPECT_EQ(StateOf(link), planted);
        EXPECT_EQ(EntriesBelow(disk), QStringList());
        continue;
      }
      ASSERT_TRUE(media.folder.valid()) << media.refusal.toStdString();
      ASSERT_TRUE(WriteFileAt(media.folder.get(), "cow.jpg", "the cow's picture"));
      const QString picture = app + QStringLiteral("Media/Hill/cow.jpg");
      const QString written = at.at == At::Media     ? disk + QStringLiteral("/Hill/cow.jpg")
                              : at.at == At::Backups ? picture
                                                     : disk + QStringLiteral("/cow.jpg");
      EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString();
      // Read back as the pictures are read.
      PlainFile read = PlainFile::Open(picture);
      QByteArray bytes;
      EXPECT_TRUE(read.ReadAll(&bytes)) << read.why().toStdString();
      EXPECT_EQ(bytes, "the cow's picture");

      ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok)
          << error.toStdString();
      if (at.at == At::Backups) {
        EXPECT_TRUE(QFileInfo::exists(disk + u'/' + QFileInfo(archive).fileName())) << archive.toStdString();
      }
      OpenedArchive opened;
      ASSERT_TRUE(opened.Open(archive, &error)) << error.toStdString();
      std::vector<QString> names;
      ASSERT_EQ(ReadArchiveNames(opened, &names, &error), ArchiveResult::Ok) << error.toStdString();
      EXPECT_TRUE(
          std::any_of(names.begin(), names.end(), [](const QString& name) { return name.endsWith(u"cow.jpg"); }));
      std::vector<BackupListRow> rows;
      std::vector<UnreadBackup> unread;
      EXPECT_EQ(ListBackups(QStringLiteral("Hill"), &rows, &unread, progress, &error), ArchiveResult::Ok)
          << error.toStdString();
      EXPECT_EQ(rows.size(), 1u);
      EXPECT_EQ(StateOf(link), planted);
    }
  }
}

// Another user who may write Media, as a member of its group by the account files or
// only through a group its program holds that no account file lists, makes a farm's
// media folder a link to another farm's: the farm's open follows it in neither case, and
// the other farm's pictures stay as they were.
TEST_F(OwnLinkedFolders, AnotherUsersLinkAtAFarmsMediaFolderIsNeverFollowed) {
  const struct {
    const char* name;
    gid_t group;  // Media's
    TestUser other;
  } cases[] = {
      {"a member of Media's group by the account files", kOtherUser, {kOtherUser, kOtherUser, {kOtherUser}}},
      {"a member only through a group its program holds", kUnlistedGroup, {kOtherUser, kOtherUser, {kUnlistedGroup}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString app = MakeApplicationFolder();
    QString refusal;
    ASSERT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Ready) << refusal.toStdString();
    for (const char* farm : {"Dale", "Vale"})
      ASSERT_EQ(CreateFarmDatabase(QLatin1String(farm)).result, FarmCreateResult::Created);
    {
      const FarmMediaFolderAccess dale = OpenFarmMediaFolder(QStringLiteral("Dale"), true);
      ASSERT_TRUE(dale.folder.valid()) << dale.refusal.toStdString();
      ASSERT_TRUE(WriteFileAt(dale.folder.get(), "00000004.BMP", "Dale's picture"));
    }
    const QString media = app + QStringLiteral("Media");
    const QString link = media + QStringLiteral("/Vale");
    const QString picture = media + QStringLiteral("/Dale/00000004.BMP");
    AsAdministrator([&] { ASSERT_EQ(::chown(QFile::encodeName(media).constData(), kFarmUser.uid, c.group), 0); });
    ASSERT_EQ(::chmod(QFile::encodeName(media).constData(), 02775), 0);
    AsAdministrator([&] {
      ASSERT_EQ(AsUser(c.other,
                       [&] {
                         const QByteArray at = QFile::encodeName(link);
                         if (::rmdir(at.constData()) != 0 && errno != ENOENT) return 1;
                         return ::symlink("Dale", at.constData()) == 0 ? 0 : 2;
                       }),
                0);
    });
    const EntryState before = StateOf(picture);

    const FarmMediaFolderAccess vale = OpenFarmMediaFolder(QStringLiteral("Vale"), false);
    EXPECT_FALSE(vale.folder.valid());
    EXPECT_TRUE(vale.refusal.contains(link)) << vale.refusal.toStdString();
    EXPECT_TRUE(vale.refusal.contains(UserAccountName(kOtherUser))) << vale.refusal.toStdString();
    EXPECT_EQ(StateOf(picture), before);
  }
}

// The disk a user's own link leads to is not there (not mounted, its folder gone with
// it): the farm's pictures are not taken for none. Its backup fails naming the link and
// where the link leads, as the link says it, rather than leaving them out, and the media
// folder is refused with why, and so is a restore, before its database moves.
TEST_F(OwnLinkedFolders, ALinkToADiskThatIsNotThereHoldsTheBackupBack) {
  for (const auto& at : kAt) {
    if (at.at == At::Backups) continue;
    SCOPED_TRACE(at.name);
    const QString app = MakeApplicationFolder();
    const QString mount = TestHome() + QStringLiteral("/disk");
    const QString disk = mount + QStringLiteral("/farm/pictures");
    ASSERT_TRUE(QDir().mkpath(disk));
    QString refusal;
    ASSERT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Ready) << refusal.toStdString();
    ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Hill")).result, FarmCreateResult::Created);
    const QString link = app + QLatin1String(at.name);
    ASSERT_TRUE(QDir(link).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(disk).constData(), QFile::encodeName(link).constData()), 0);
    {
      const FarmMediaFolderAccess media = OpenFarmMediaFolder(QStringLiteral("Hill"), true);
      ASSERT_TRUE(media.folder.valid()) << media.refusal.toStdString();
      ASSERT_TRUE(WriteFileAt(media.folder.get(), "cow.jpg", "the cow's picture"));
    }
    JobProgress progress;
    QString archive, error;
    ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok)
        << error.toStdString();
    const EntryState database = StateOf(FarmDatabasePath(QStringLiteral("Hill")));
    ASSERT_TRUE(QDir().rename(mount, mount + QStringLiteral("-unmounted")));

    const QString said = link + QStringLiteral(" is a symbolic link to ") + disk + QStringLiteral(", which cannot be opened");
    const FarmMediaFolderAccess media = OpenFarmMediaFolder(QStringLiteral("Hill"), false);
    EXPECT_FALSE(media.folder.valid());
    EXPECT_TRUE(media.refusal.contains(said)) << media.refusal.toStdString();
    QString another;
    EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &another, &error), ArchiveResult::Failed);
    EXPECT_TRUE(error.contains(said)) << error.toStdString();
    EXPECT_EQ(QDir(app + QStringLiteral("Backups")).entryList(QDir::Files), QStringList{QFileInfo(archive).fileName()});
    error.clear();
    EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Failed);
    EXPECT_TRUE(error.contains(said)) << error.toStdString();
    EXPECT_EQ(StateOf(FarmDatabasePath(QStringLiteral("Hill"))), database);
    ASSERT_TRUE(QDir().rename(mount + QStringLiteral("-unmounted"), mount));
  }
}

// A user's own link to a disk that is not there (a folder that is not there stands for
// it) is a part of the application folder missing, not a folder refused: the start goes
// on, naming the link at Media or Backups, and leaves it as it is. What needs that part
// is refused, naming the link: the farm's backups, a rename that takes them along, and
// for the pictures their folder (marked as not there rather than refused) and what would
// move or delete them (a rename, a delete, a restore), which a missing backups folder
// lets go on.
TEST_F(OwnLinkedFolders, ALinkToADiskThatIsNotThereIsAPartMissing) {
  for (const auto& at : kAt) {
    SCOPED_TRACE(at.name);
    const QString app = MakeApplicationFolder();
    QString refusal;
    ASSERT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Ready) << refusal.toStdString();
    ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Hill")).result, FarmCreateResult::Created);
    const QString link = app + QLatin1String(at.name);
    ASSERT_TRUE(QDir(link).removeRecursively());
    const QString disk = TestHome() + QStringLiteral("/disk/not-mounted");
    ASSERT_EQ(::symlink(QFile::encodeName(disk).constData(), QFile::encodeName(link).constData()), 0);
    const EntryState planted = StateOf(link);
    const bool pictures = at.at != At::Backups;

    QStringList missing;
    EXPECT_EQ(PrepareApplicationFolder({}, {}, &refusal, &missing), ApplicationFolderResult::Ready)
        << refusal.toStdString();
    if (at.at == At::FarmMedia) {
      EXPECT_EQ(missing, QStringList());  // the start looks at no farm's folder
    } else {
      ASSERT_EQ(missing.size(), 1);
      EXPECT_TRUE(missing[0].startsWith(link + QStringLiteral(" is a symbolic link to "))) << missing[0].toStdString();
    }

    const FarmMediaFolderAccess media = OpenFarmMediaFolder(QStringLiteral("Hill"), true);
    EXPECT_EQ(media.unreachable, pictures);
    EXPECT_EQ(media.folder.valid(), !pictures);
    JobProgress progress;
    QString error;
    EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, nullptr, &error), ArchiveResult::Failed);
    EXPECT_TRUE(error.contains(link)) << error.toStdString();
    error.clear();
    EXPECT_FALSE(RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), true, &error));
    EXPECT_TRUE(error.contains(link)) << error.toStdString();
    EXPECT_TRUE(QFileInfo::exists(FarmDatabasePath(QStringLiteral("Hill"))));
    for (const FarmCommand command : {FarmCommand::Delete, FarmCommand::Restore}) {
      const FarmObstacle obstacle = FarmCommandObstacle(command, QStringLiteral("Hill"));
      EXPECT_EQ(bool(obstacle), pictures) << int(command);
      if (pictures) {
        EXPECT_TRUE(obstacle.reason.contains(link)) << obstacle.reason.toStdString();
      }
    }
    EXPECT_EQ(StateOf(link), planted);
    EXPECT_FALSE(QFileInfo::exists(disk));
  }
}

// The user's own link at Media, to the folder of another disk that holds the farm's
// pictures, in an application folder the user then shares with a farm hand (kOtherUser)
// through the hand's group, as `chgrp -R` and `chmod -R g+w` leave it: the hand could
// now change where the link leads, and it is followed no more, but neither user's start
// stops. Each is told the link and why (the user also how to have it followed again);
// the farm's pictures and its backup are refused naming the link, as with a disk away,
// and nothing where it leads changes.
TEST_F(OwnLinkedFolders, SharingTheFolderOfAUsersOwnLinkStopsNeitherUsersStart) {
  const QString app = MakeApplicationFolder();
  QString refusal;
  ASSERT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Ready) << refusal.toStdString();
  ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Hill")).result, FarmCreateResult::Created);
  const QString disk = TestHome() + QStringLiteral("/disk/pictures");
  ASSERT_TRUE(QDir().mkpath(disk));
  const QString link = app + QStringLiteral("Media");
  ASSERT_TRUE(QDir(link).removeRecursively());
  ASSERT_EQ(::symlink(QFile::encodeName(disk).constData(), QFile::encodeName(link).constData()), 0);
  {
    const FarmMediaFolderAccess media = OpenFarmMediaFolder(QStringLiteral("Hill"), true);
    ASSERT_TRUE(media.folder.valid()) << media.refusal.toStdString();
    ASSERT_TRUE(WriteFileAt(media.folder.get(), "cow.jpg", "the cow's picture"));
  }
  // Shared as the user shares it; the link itself keeps its owner and leads on.
  QStringList entries{app};
  QDirIterator below(app, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                     QDirIterator::Subdirectories);
  while (below.hasNext()) entries << below.next();
  for (const QString& entry : entries) {
    const QByteArray name = QFile::encodeName(entry);
    struct stat info {};
    ASSERT_EQ(::lstat(name.constData(), &info), 0);
    ASSERT_EQ(::lchown(name.constData(), uid_t(-1), kOtherUser), 0) << entry.toStdString();
    if (!S_ISLNK(info.st_mode)) {
      ASSERT_EQ(::chmod(name.constData(), (info.st_mode & 07777) | S_IWGRP), 0);
    }
  }
  const EntryState planted = StateOf(link);
  const QStringList pictures = EntriesBelow(disk);

  // What a user's start and the farm's pictures and backup answer; empty when as said.
  const auto startAndUse = [&](bool ownLink) {
    QStringList wrong;
    QString refused;
    QStringList missing;
    if (PrepareApplicationFolder({}, {}, &refused, &missing) != ApplicationFolderResult::Ready)
      wrong << QStringLiteral("the start stopped: ") + refused;
    // The user is told who may write the folder that holds the link, the hand whose link it is.
    const QString named = UserAccountName(ownLink ? kOtherUser : kFarmUser.uid);
    if (missing.size() != 1 || !missing[0].contains(link) || !missing[0].contains(named)) {
      wrong << QStringLiteral("the start named: ") + missing.join(u'|');
    } else if (ownLink && !missing[0].contains(QStringLiteral("make that folder writable by you alone"))) {
      wrong << QStringLiteral("no way on: ") + missing[0];
    }
    const FarmMediaFolderAccess media = OpenFarmMediaFolder(QStringLiteral("Hill"), false);
    if (media.folder.valid() || !media.notFollowed || !media.refusal.contains(link))
      wrong << QStringLiteral("the pictures: ") + media.refusal;
    JobProgress progress;
    QString error;
    if (BackupFarm(QStringLiteral("Hill"), QString(), progress, nullptr, &error) != ArchiveResult::Failed ||
        !error.contains(link))
      wrong << QStringLiteral("the backup: ") + error;
    return wrong.join(u'\n');
  };
  EXPECT_EQ(startAndUse(true), QString());
  // The hand's program, with settings of the hand's own that name the shared folder.
  const QString handSettings = TestHome() + QStringLiteral("/hand-settings");
  std::string hand;
  AsAdministrator([&] {
    ASSERT_TRUE(QDir().mkpath(handSettings));
    ASSERT_EQ(::chown(QFile::encodeName(handSettings).constData(), kOtherUser, kOtherUser), 0);
    hand = AsUserAnswering({kOtherUser, kOtherUser, {}}, [&] {
      ::setenv("XDG_CONFIG_HOME", QFile::encodeName(handSettings).constData(), 1);
      WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app.toStdU16String().c_str());
      return startAndUse(false).toStdString();
    });
    QDir(handSettings).removeRecursively();
  });
  EXPECT_EQ(hand, "");
  EXPECT_EQ(StateOf(link), planted);
  EXPECT_EQ(EntriesBelow(disk), pictures);
}

// Another user's plain file, pipe or socket at a farm's media folder in a sticky Media
// holds back the farm's backups and pictures until its owner, the owner of Media or an
// administrator removes it: the refusal names them, and what the entry is.
TEST_F(OwnLinkedFolders, AnotherUsersEntryAtAFarmsMediaFolderIsNamedWithWhoMayRemoveIt) {
  constexpr struct {
    const char* name;
    mode_t kind;
  } kKinds[] = {{"a plain file", S_IFREG}, {"a named pipe", S_IFIFO}, {"a socket", S_IFSOCK}};
  constexpr uid_t kDaemon = 1;
  for (const uid_t folderOwner : {uid_t(0), kDaemon}) {
    for (const auto& kind : kKinds) {
      SCOPED_TRACE(std::string(kind.name) + " in a sticky Media of the user " +
                   UserAccountName(folderOwner).toStdString());
      const QString app = MakeApplicationFolder();
      const QString media = app + QStringLiteral("Media");
      const QString entry = media + QStringLiteral("/Hill");
      QString refusal;
      ASSERT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Ready) << refusal.toStdString();
      ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Hill")).result, FarmCreateResult::Created);
      AsAdministrator([&] {
        for (const QString& folder : {app, media}) {
          ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), folderOwner, folderOwner), 0);
          ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 01777), 0);
        }
        ASSERT_EQ(::mknod(QFile::encodeName(entry).constData(), kind.kind | 0666, 0), 0);
        ASSERT_EQ(::lchown(QFile::encodeName(entry).constData(), kOtherUser, kOtherUser), 0);
      });
      const EntryState planted = StateOf(entry);

      JobProgress progress;
      QString error;
      EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, nullptr, &error), ArchiveResult::Failed);
      const FarmMediaFolderAccess opened = OpenFarmMediaFolder(QStringLiteral("Hill"), true);
      EXPECT_FALSE(opened.folder.valid());
      for (const QString& said : {error, opened.refusal}) {
        EXPECT_TRUE(said.contains(entry + QStringLiteral(" is ") + QLatin1String(kind.name))) << said.toStdString();
        EXPECT_TRUE(said.contains(UserAccountName(kOtherUser))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("administrator"))) << said.toStdString();
        if (folderOwner != 0) {
          EXPECT_TRUE(said.contains(UserAccountName(folderOwner))) << said.toStdString();
        }
      }
      EXPECT_EQ(StateOf(entry), planted);
    }
  }
}

}  // namespace
