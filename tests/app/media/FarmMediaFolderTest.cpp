// What another user or program may put at a farm's media folder "Media/<farm>" before the
// farm has pictures, or in place of its folder: a link to another farm's pictures or to a
// folder outside, a pipe, a plain file, a folder of its own that every user may write
// and reach.
// Every command that writes, sweeps, backs up, restores, renames or deletes the farm's
// pictures refuses such an entry by its path, never waits on it, and leaves everything
// as it was, the other farm's pictures and the folder outside included.
#include "db/AppFolderFarm.h"

#include "core/files/UserAccounts.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "media/MediaCopySweep.h"
#include "media/MediaItems.h"
#include "support/AccessCases.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/ProcessLimits.h"

#include "TWACODBC.h"

#include <functional>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class FarmMediaFolderTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    AppFolderFarmTest::SetUp();
    ASSERT_TRUE(CreateFarm(QStringLiteral("Vale"), 2));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 2));
    WriteMedia(QStringLiteral("Dale/00000001.BMP"), 500, 5);
    WriteMedia(QStringLiteral("Dale/00000002.BMP"), 500, 6);
    outside_ = TestHome() + QStringLiteral("/outside");
    QDir().mkpath(outside_);
    PlantFile(outside_ + QStringLiteral("/00000003.BMP"), "the user's own file");
    source_ = TestHome() + QStringLiteral("/ewe.jpg");
    PlantFile(source_, "a picture");
  }

  QString Vale() const { return app_ + QStringLiteral("Media/Vale"); }

  // Everything a command must leave as it was: the application folder's files, and the
  // folder outside it.
  std::map<QString, QByteArray> State() const {
    std::map<QString, QByteArray> state = AllFiles();
    for (const auto& [name, hash] : Files(outside_)) state[QStringLiteral("outside/") + name] = hash;
    return state;
  }

  // Vale's database, opened as the program opens a farm.
  DbHandle OpenVale() {
    DbHandle db = 0;
    const std::u16string path = FarmDatabasePath(QStringLiteral("Vale")).toStdU16String();
    EXPECT_EQ(fnODBCGetHandle(&db, 0), 1);
    EXPECT_EQ(fnODBCOpenDatabase(db, kDatabaseSqlite, path.c_str(), 0, u"test", __LINE__), 1);
    return db;
  }
  static void Close(DbHandle db) {
    fnODBCCloseDatabase(db, u"test", __LINE__);
    fnODBCReleaseHandle(db);
  }

  QString outside_;
  QString source_;
};

struct Planted {
  const char* what;
  std::function<bool(const QString& at, const QString& dale, const QString& outside)> plant;
  bool otherUser = false;
};

const Planted kPlanted[] = {
    {"another user's link to another farm's media folder",
     [](const QString& at, const QString& dale, const QString&) { return PlantOthersLink(at, dale); }, true},
    {"another user's link to a folder outside",
     [](const QString& at, const QString&, const QString& outside) { return PlantOthersLink(at, outside); }, true},
    {"a pipe", [](const QString& at, const QString&, const QString&) {
       return ::mkfifo(QFile::encodeName(at).constData(), 0666) == 0;
     }},
    {"a plain file",
     [](const QString& at, const QString&, const QString&) {
       QFile file(at);
       return file.open(QIODevice::WriteOnly) && file.write("x") == 1;
     }},
    {"a folder every user may write, where every user reaches it",
     [](const QString& at, const QString&, const QString&) {
       return QDir().mkpath(at) && ::chmod(QFile::encodeName(at).constData(), 0777) == 0 &&
              ::chmod(QFile::encodeName(TestHome()).constData(), 0711) == 0;
     }},
    {"another user's folder",
     [](const QString& at, const QString&, const QString&) {
       return QDir().mkpath(at) && ::chown(QFile::encodeName(at).constData(), kOtherUser, kOtherUser) == 0;
     },
     true},
};

TEST_F(FarmMediaFolderTest, EveryCommandRefusesAnEntryThatMayNotHoldTheFarmsPictures) {
  const QString archive = [&] {
    JobProgress progress;
    QString path, error;
    EXPECT_EQ(BackupFarm(QStringLiteral("Vale"), QString(), progress, &path, &error), ArchiveResult::Ok);
    return path;
  }();
  for (const Planted& planted : kPlanted) {
    if (planted.otherUser && !CanBeOtherUser()) continue;
    SCOPED_TRACE(planted.what);
    ASSERT_TRUE(planted.plant(Vale(), app_ + QStringLiteral("Media/Dale"), outside_));
    const auto before = State();
    const auto refused = [&](const QString& said) {
      EXPECT_TRUE(said.contains(Vale())) << said.toStdString();
      EXPECT_EQ(State(), before);
    };

    const QString copy = GetMediaCopyPath(QStringLiteral("Vale"), 3, QStringLiteral("jpg"));
    refused(WriteMediaCopy(QStringLiteral("Vale"), source_, copy));

    // The copies an item's or an animal's delete removes.
    RemoveFarmMediaFiles({Vale() + QStringLiteral("/00000001.BMP"), Vale() + QStringLiteral("/00000003.BMP")});
    EXPECT_EQ(State(), before);

    DbHandle db = OpenVale();
    EXPECT_EQ(RemoveUnnamedMediaCopies(db, QStringLiteral("Vale")), 0);
    Close(db);
    EXPECT_EQ(State(), before);

    JobProgress progress;
    QString path, error;
    EXPECT_EQ(BackupFarm(QStringLiteral("Vale"), QString(), progress, &path, &error), ArchiveResult::Failed);
    refused(error);
    EXPECT_EQ(RestoreFarm(QStringLiteral("Vale"), archive, progress, &error), ArchiveResult::Failed);
    refused(error);
    EXPECT_FALSE(RenameFarmFiles(QStringLiteral("Vale"), QStringLiteral("Zed"), false, &error));
    refused(error);
    EXPECT_EQ(DeleteAcrefieldFiles(QStringLiteral("Vale"), &error), 0);
    refused(error);
    EXPECT_TRUE(FinishInterruptedFarmWork().isEmpty());
    EXPECT_EQ(State(), before);

    // A new farm of the name, once the farm is gone.
    ASSERT_TRUE(QFile::rename(FarmDatabasePath(QStringLiteral("Vale")), TestHome() + QStringLiteral("/Vale.db")));
    const QString obstacle = NewFarmObstacle(QStringLiteral("Vale"));
    EXPECT_TRUE(obstacle.contains(Vale())) << obstacle.toStdString();
    ASSERT_TRUE(QFile::rename(TestHome() + QStringLiteral("/Vale.db"), FarmDatabasePath(QStringLiteral("Vale"))));

    ASSERT_EQ(::unlink(QFile::encodeName(Vale()).constData()) == 0 || QDir(Vale()).removeRecursively(), true);
    ASSERT_EQ(::chmod(QFile::encodeName(app_ + QStringLiteral("Media")).constData(), 0755), 0);
  }
}

// The farm's own folder, and one made for the farm: a picture goes in, no more open than
// the farm, and what the farm's work sets aside beside it is removed without following
// a link planted there.
TEST_F(FarmMediaFolderTest, TheFarmsOwnFolderTakesItsPicturesNoMoreOpenThanTheFarm) {
  ASSERT_EQ(::chmod(QFile::encodeName(FarmDatabasePath(QStringLiteral("Vale"))).constData(), 0600), 0);
  const QString copy = GetMediaCopyPath(QStringLiteral("Vale"), 3, QStringLiteral("jpg"));
  EXPECT_EQ(WriteMediaCopy(QStringLiteral("Vale"), source_, copy), QString());
  EXPECT_EQ(QFileInfo(copy).size(), 9);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(Vale()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);
  EXPECT_EQ(MediaFolderFlaw(info, nullptr, Vale()), QString());
}

// A farm whose access list lets a user write it, and its group only read it (its mode shows
// the mask, which lets write): the folder made for its pictures lets the group only read
// it too, under a umask that lets the group write, and takes the picture.
TEST_F(FarmMediaFolderTest, AFolderMadeForAFarmWithAnAccessListIsNoMoreOpenToItsGroupThanTheFarm) {
  const QString database = FarmDatabasePath(QStringLiteral("Vale"));
  ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0644), 0);
  if (!acltest::SetAccessList(database, acltest::ModeAnd(0644, {{acltest::kUserEntry, 6, 33}}, 6)))
    GTEST_SKIP() << "the file system keeps no access lists";
  const ScopedUmask umask(002);
  const QString copy = GetMediaCopyPath(QStringLiteral("Vale"), 3, QStringLiteral("jpg"));
  EXPECT_EQ(WriteMediaCopy(QStringLiteral("Vale"), source_, copy), QString());
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(Vale()).constData(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

// A group folder's media folder, writable by the group: taken when the farm is the
// group's to change, refused when its members may not change the farm. (The group's
// members reach the folder, as in a folder shared with them.)
TEST_F(FarmMediaFolderTest, AGroupMayWriteTheMediaFolderOnlyWhereItMayChangeTheFarm) {
  ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
  FarmDatabaseLook database;
  ASSERT_EQ(::stat(QFile::encodeName(FarmDatabasePath(QStringLiteral("Vale"))).constData(), &database.info), 0);
  struct stat folder = database.info;
  folder.st_mode = S_IFDIR | 02775;
  folder.st_uid = ::geteuid();
  folder.st_gid = gid_t(kOtherUser);
  database.info.st_gid = gid_t(kOtherUser);
  database.info.st_mode = S_IFREG | 0664;
  EXPECT_EQ(MediaFolderFlaw(folder, &database, Vale()), QString());
  database.info.st_mode = S_IFREG | 0644;
  EXPECT_TRUE(MediaFolderFlaw(folder, &database, Vale()).contains(QStringLiteral("group")));
  folder.st_mode = S_IFDIR | 0755;
  EXPECT_EQ(MediaFolderFlaw(folder, &database, Vale()), QString());
  folder.st_uid = kOtherUser;
  EXPECT_TRUE(MediaFolderFlaw(folder, &database, Vale()).contains(UserAccountName(kOtherUser)));
  database.info.st_mode = S_IFREG | 0666;
  EXPECT_EQ(MediaFolderFlaw(folder, &database, Vale()), QString());
  // Every user may write the folder, not every user the farm: the members of its group
  // may only read it, whatever the others' bits let others do.
  folder.st_uid = ::geteuid();
  folder.st_mode = S_IFDIR | 0777;
  EXPECT_EQ(MediaFolderFlaw(folder, &database, Vale()), QString());
  database.info.st_mode = S_IFREG | 0646;
  EXPECT_TRUE(MediaFolderFlaw(folder, &database, Vale()).contains(QStringLiteral("every user")));
  // A group no account file lists, which any user's program may hold: taken where every
  // holder may change the farm, as the farm's group may, and refused where a holder may
  // not, naming the group.
  folder.st_mode = S_IFDIR | 02775;
  folder.st_gid = kUnlistedGroup;
  database.info.st_mode = S_IFREG | 0664;
  database.info.st_gid = kUnlistedGroup;
  EXPECT_EQ(MediaFolderFlaw(folder, &database, Vale()), QString());
  database.info.st_gid = gid_t(kOtherUser);
  EXPECT_TRUE(MediaFolderFlaw(folder, &database, Vale()).contains(GroupAccountName(kUnlistedGroup)));
}

// A media folder whose access list lets another user or group write it: taken only where
// the farm's database lets them change the farm too (its own access list included), else
// refused naming the user or the group the entry is for, and a farm's picture neither goes
// in nor is backed up from it.
TEST_F(FarmMediaFolderTest, AnAccessListLettingOthersWriteTheFolderIsTakenOnlyWhereTheyMayChangeTheFarm) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
  using namespace acltest;
  ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
  const QString database = FarmDatabasePath(QStringLiteral("Vale"));
  const QString wwwData = UserAccountName(33);
  const QString group = GroupAccountName(33);
  ASSERT_TRUE(QDir().mkpath(Vale()));
  const struct {
    const char* what;
    std::vector<AclEntry> folder;    // entries of the folder's access list
    std::vector<AclEntry> database;  // and of the database's, when any
    QString said;                    // empty: taken
  } cases[] = {
      {"a user", {{kUserEntry, 7, 33}}, {}, wwwData + QStringLiteral(", who may not change the farm")},
      {"a group", {{kNamedGroupEntry, 7, 33}}, {}, QStringLiteral("the members of the group ") + group},
      {"a user the farm's list lets change it", {{kUserEntry, 7, 33}}, {{kUserEntry, 6, 33}}, {}},
      {"a group the farm's list lets change it", {{kNamedGroupEntry, 7, 33}}, {{kNamedGroupEntry, 6, 33}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::removexattr(QFile::encodeName(database).constData(), "system.posix_acl_access");
    ASSERT_EQ(::chmod(QFile::encodeName(database).constData(), 0644), 0);
    if (!SetAccessList(Vale(), ModeAnd(0755, c.folder, 7)) ||
        (!c.database.empty() && !SetAccessList(database, ModeAnd(0644, c.database, 6))))
      GTEST_SKIP() << "the file system keeps no access lists";
    const auto before = State();
    const QString copy = GetMediaCopyPath(QStringLiteral("Vale"), 3, QStringLiteral("jpg"));
    const QString written = WriteMediaCopy(QStringLiteral("Vale"), source_, copy);
    JobProgress progress;
    QString archive, error;
    const ArchiveResult backup = BackupFarm(QStringLiteral("Vale"), QString(), progress, &archive, &error);
    if (c.said.isEmpty()) {
      EXPECT_EQ(written, QString());
      EXPECT_EQ(backup, ArchiveResult::Ok) << error.toStdString();
      continue;
    }
    for (const QString& said : {written, error}) {
      EXPECT_TRUE(said.contains(Vale() + QStringLiteral(" may be written by "))) << said.toStdString();
      EXPECT_TRUE(said.contains(c.said)) << said.toStdString();
    }
    EXPECT_EQ(backup, ArchiveResult::Failed);
    EXPECT_EQ(State(), before);
  }
}

}  // namespace
