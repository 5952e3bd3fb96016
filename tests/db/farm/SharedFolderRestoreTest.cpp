// Two users of one application folder, each with the program: the farm's owner and
// another member of its group. Restores of one user, killed or failed part way, and the
// other user's next start: nothing of the farm is lost, and what is not this user's to
// finish is left to its writer and said.
#include "db/AppFolderFarm.h"

#include "core/dates/Clock.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/UserAccounts.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmBackup.h"
#include "support/OtherUser.h"

#include <QDirIterator>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The farm's owner, and a second user who belongs to the owner's group.
const TestUser kOwner{kOtherUser, kOtherUser, {}};
const TestUser kSecond{kOtherUser - 1, kOtherUser - 1, {kOtherUser}};
// A user of the computer in no group of the folder's.
const TestUser kStranger{kOtherUser - 2, kOtherUser - 2, {}};

class SharedFolderRestoreTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
    AppFolderFarmTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(LetOtherUsersFindTheFolder());
  }

  // Makes the application folder the owner's: its folders of `folderMode`, its files of
  // `fileMode`, the owner's group on all of them; the backups readable by the group, and
  // the farms' lock files as the program makes them, for every user. The farm's media
  // folders are as open as its files, as the program makes them.
  void GiveToOwner(mode_t folderMode, mode_t fileMode) {
    QStringList paths{app_};
    QDirIterator it(app_, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (!path.endsWith(QStringLiteral(".lock"))) paths << path;
    }
    for (const QString& path : paths) {
      const QByteArray name = QFile::encodeName(path);
      ASSERT_EQ(::lchown(name.constData(), kOwner.uid, kOwner.group), 0) << name.constData();
      const bool media = path.startsWith(app_ + QStringLiteral("Media/"));
      const mode_t mediaFolderMode = (folderMode & S_ISGID) | fileMode | ((fileMode & 0444) >> 2);
      const mode_t mode = QFileInfo(path).isDir()             ? (media ? mediaFolderMode : folderMode)
                          : path.endsWith(QStringLiteral(".bdb")) ? mode_t(fileMode | 0040)
                                                                  : fileMode;
      ASSERT_EQ(::chmod(name.constData(), mode), 0) << name.constData();
    }
  }

  // The farm as it is now, unlike the backup.
  void ChangeTheFarm() {
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively();
    WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
    WriteMedia(QStringLiteral("Hill/thumbs/now.jpg"), 500, 22);
  }

  // A backup of the farm as it is, with its media or without.
  QString Backup(bool withMedia) {
    if (!withMedia) QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively();
    JobProgress progress;
    QString path, error;
    EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error), ArchiveResult::Ok)
        << error.toStdString();
    return path;
  }

  QString Database() const { return FarmDatabasePath(QStringLiteral("Hill")); }
  // The farm's media but Thumbs.db, which backups leave out.
  std::map<QString, QByteArray> Media() const {
    auto media = Files(app_ + QStringLiteral("Media/Hill"));
    media.erase(QStringLiteral("Thumbs.db"));
    return media;
  }
  QStringList Markers() const {
    return QDir(app_ + QStringLiteral("Databases")).entryList({QStringLiteral(".*.restoring")}, QDir::Files | QDir::Hidden);
  }
};

// In a child: shows what a restore said, for the test's output; answers 1.
int Said(const QString& text) {
  std::fprintf(stderr, "said: %s\n", qPrintable(text));
  return 1;
}

// A start of `user`: answers 0 when it finished `finished` restores and said `said`
// lines, each naming `named`.
int Start(const TestUser& user, int finished, int said, const QString& named) {
  return AsUser(user, [&] {
    int done = -1;
    const QStringList left = FinishInterruptedRestores(&done);
    RemoveAbandonedScratch();
    if (done != finished || left.size() != said) return Said(left.join(u'\n'));
    for (const QString& line : left)
      if (!line.contains(named)) return 2;
    return 0;
  });
}

// The second user's restore of `archive`: answers 0 when it failed saying `reason`.
int RefusedRestore(const QString& archive, const QString& reason) {
  return AsUser(kSecond, [&] {
    JobProgress progress;
    QString error;
    const ArchiveResult result = RestoreFarm(QStringLiteral("Hill"), archive, progress, &error, {}, kOwner.uid);
    return result == ArchiveResult::Failed && error.contains(reason) ? 0 : Said(error);
  });
}

TEST_F(SharedFolderRestoreTest, ARestoreKilledByOneUserIsLeftToThatUserAndNamedAtTheOthersStart) {
  for (const bool withMedia : {true, false}) {
    const QString archive = Backup(withMedia);
    const QStringList restoredRows = Rows(Database());
    const auto restoredMedia = Media();
    for (RestoreStep killAt :
         {RestoreStep::Marked, RestoreStep::DatabaseSwapped, RestoreStep::MediaSwapped, RestoreStep::SetAsideRemoved}) {
      SCOPED_TRACE(QStringLiteral("media %1, killed at %2").arg(withMedia).arg(int(killAt)).toStdString());
      ChangeTheFarm();
      // A group folder: new files take its group, and both users write with umask 002.
      GiveToOwner(02775, 0660);
      EXPECT_EQ(AsUser(kSecond,
                       [&] {
                         ::umask(002);
                         JobProgress progress;
                         QString error;
                         RestoreFarm(
                             QStringLiteral("Hill"), archive, progress, &error,
                             [killAt](RestoreStep step) {
                               if (step == killAt) ::raise(SIGKILL);
                             },
                             kOwner.uid);
                         return Said(error);
                       }),
                102);
      ASSERT_EQ(Markers().size(), 1);
      const auto killed = AllFiles();

      // The owner's start touches nothing of it, and says whose it is.
      EXPECT_EQ(Start(kOwner, 0, 1, QString::number(kSecond.uid)), 0);
      EXPECT_EQ(AllFiles(), killed);

      // Its writer's start finishes it, and the owner opens the restored farm.
      EXPECT_EQ(Start(kSecond, 1, 0, QString()), 0);
      EXPECT_TRUE(Markers().isEmpty());
      // Whoever finished it, the farm is still the group's to write.
      struct stat farm {};
      ASSERT_EQ(::stat(QFile::encodeName(Database()).constData(), &farm), 0);
      EXPECT_EQ(farm.st_mode & 0777, 0660u);
      EXPECT_EQ(farm.st_gid, gid_t(kOwner.group));
      EXPECT_EQ(Rows(Database()), restoredRows);
      EXPECT_EQ(Media(), restoredMedia);
      EXPECT_EQ(AsUser(kOwner, [&] { return Rows(Database()) == restoredRows ? 0 : 1; }), 0);
    }
  }
}

// Another user's restore killed part way, and work on the farm since by a program that
// does not wait for the restore: that user's next start does not finish the restore over
// the farm's later work, and says so. Killed before its database was moved in, the farm
// stays as worked on; after, the restored database that was worked on is the farm kept,
// whole with the backup's pictures, never half of each.
TEST_F(SharedFolderRestoreTest, AnotherUsersPendingRestoreIsNotFinishedOverTheOwnersLaterWork) {
  const QString archive = Backup(true);
  const auto backupMedia = Media();
  for (RestoreStep killAt : {RestoreStep::Marked, RestoreStep::DatabaseSwapped}) {
    SCOPED_TRACE(int(killAt));
    ChangeTheFarm();
    GiveToOwner(02775, 0660);
    ASSERT_EQ(AsUser(kSecond,
                     [&] {
                       ::umask(002);
                       JobProgress progress;
                       QString error;
                       RestoreFarm(
                           QStringLiteral("Hill"), archive, progress, &error,
                           [killAt](RestoreStep step) {
                             if (step == killAt) ::raise(SIGKILL);
                           },
                           kOwner.uid);
                       return Said(error);
                     }),
              102);
    ASSERT_EQ(Markers().size(), 1);
    // The owner's work: an animal, and a picture.
    ASSERT_EQ(AsUser(kOwner,
                     [&] {
                       ::umask(002);
                       QFile picture(app_ + QStringLiteral("Media/Hill/lamb.jpg"));
                       if (!picture.open(QIODevice::WriteOnly) || picture.write("the owner's lamb") < 0) return 1;
                       picture.close();
                       const QString error = SqliteExec(
                           Database(), "INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME) VALUES (900, 0, 'Lamb')");
                       return error.isEmpty() ? 0 : Said(error);
                     }),
              0);
    const QStringList worked = Rows(Database());
    const auto workedMedia = Media();
    ASSERT_TRUE(worked.join(u'\n').contains(QStringLiteral("Lamb")));

    const bool databaseIn = killAt == RestoreStep::DatabaseSwapped;
    EXPECT_EQ(Start(kSecond, databaseIn ? 1 : 0, 1, QStringLiteral("changed after the restore began")), 0);
    EXPECT_EQ(Rows(Database()), worked);
    EXPECT_EQ(Media(), databaseIn ? backupMedia : workedMedia);
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Databases")).entryList({QStringLiteral("*.replaced")}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(app_ + QStringLiteral("Media/.Hill.replaced")));
    EXPECT_TRUE(Markers().isEmpty());
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Temp")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    // Said once: the next starts have nothing left to do.
    EXPECT_EQ(Start(kSecond, 0, 0, QString()), 0);
    EXPECT_EQ(Start(kOwner, 0, 0, QString()), 0);
  }
}

TEST_F(SharedFolderRestoreTest, ARestoreThatCannotReplaceTheFarmLeavesItAsItWas) {
  for (const bool withMedia : {true, false}) {
    SCOPED_TRACE(withMedia ? "with media" : "without media");
    const QString archive = Backup(withMedia);
    ChangeTheFarm();
    // A folder every user may write, where only a file's owner may move it.
    GiveToOwner(01777, 0660);
    const auto before = AllFiles();
    EXPECT_EQ(RefusedRestore(archive, QStringLiteral("cannot be replaced")), 0);
    EXPECT_TRUE(Markers().isEmpty());
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Temp")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(AllFiles(), before);
    for (int start = 0; start < 2; ++start) EXPECT_EQ(Start(kOwner, 0, 0, QString()), 0);
    EXPECT_EQ(AllFiles(), before);
  }
}

TEST_F(SharedFolderRestoreTest, ARestoreThatWouldTakeTheFarmFromItsOwnerIsRefused) {
  const QString archive = Backup(true);
  ChangeTheFarm();
  // The owner's farm, kept to the owner (umask 077).
  GiveToOwner(01777, 0600);
  const auto before = AllFiles();
  EXPECT_EQ(RefusedRestore(archive, QStringLiteral("cannot be opened for writing")), 0);
  EXPECT_EQ(AllFiles(), before);
  EXPECT_TRUE(Markers().isEmpty());
}

// Whether `user` can open each of `paths` for reading: 0 when every open gives
// `opens`, else 1 after saying which did not.
int OpensEach(const TestUser& user, const QStringList& paths, bool opens) {
  return AsUser(user, [&] {
    for (const QString& path : paths) {
      const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      if ((fd >= 0) != opens) return Said(path + (opens ? QStringLiteral(": not opened") : QStringLiteral(": opened")));
    }
    return 0;
  });
}

// A restore puts the pictures back no more open than the farm (0660), as the database
// keeps its access: a user outside the farm's group opens none of them, and the farm's
// other user opens them all, whoever restored them under whatever umask, also where
// the folder they were unpacked in gives new files that user's own group.
TEST_F(SharedFolderRestoreTest, RestoredPicturesAreNoMoreOpenThanTheFarm) {
  const struct {
    const char* what;
    const TestUser* restorer;
    const TestUser* other;
    mode_t umask;
    mode_t folders;      // of the application folder and its sub-folders
    mode_t mediaFolder;  // the farm's media folder and its sub-folder, its pictures the same less search
  } cases[] = {
      {"the owner, umask 022, its pictures kept from the others", &kOwner, &kSecond, 022, 02775, 02750},
      {"the owner, umask 002", &kOwner, &kSecond, 002, 02775, 02770},
      {"the member, umask 007, in folders whose new files take the member's own group", &kSecond, &kOwner, 007, 0775,
       0770},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GiveToOwner(c.folders, 0660);
    QStringList pictures;
    QDirIterator it(app_ + QStringLiteral("Media/Hill"), QDir::AllEntries | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const bool folder = QFileInfo(path).isDir();
      if (!folder && !path.endsWith(QStringLiteral("Thumbs.db"))) pictures << path;
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), folder ? c.mediaFolder : c.mediaFolder & 0666), 0);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(app_ + QStringLiteral("Media/Hill")).constData(), c.mediaFolder), 0);
    const auto media = Media();
    const std::string backup = AsUserAnswering(kOwner, [&] {
      ::umask(c.umask);
      JobProgress progress;
      QString path, error;
      const ArchiveResult result = BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error);
      return QFile::encodeName(result == ArchiveResult::Ok ? path : QString()).toStdString();
    });
    ASSERT_FALSE(backup.empty());
    ASSERT_EQ(AsUser(*c.restorer,
                     [&] {
                       ::umask(c.umask);
                       JobProgress progress;
                       QString error;
                       const ArchiveResult result = RestoreFarm(QStringLiteral("Hill"), QFile::decodeName(backup.c_str()),
                                                                progress, &error, {}, kOwner.uid);
                       return result == ArchiveResult::Ok ? 0 : Said(error);
                     }),
              0);
    EXPECT_EQ(Media(), media);
    EXPECT_EQ(OpensEach(kStranger, pictures, false), 0);
    EXPECT_EQ(OpensEach(*c.other, pictures, true), 0);
    ASSERT_TRUE(QFile::remove(QFile::decodeName(backup.c_str())));
  }
}

// A file of the farm that a member may not read (a private picture of the owner's) fails
// that member's backup, naming the file and the reason.
TEST_F(SharedFolderRestoreTest, ABackupThatCannotReadAFileNamesIt) {
  GiveToOwner(02775, 0660);
  const QString picture = app_ + QStringLiteral("Media/Hill/1.jpg");
  ASSERT_EQ(::chmod(QFile::encodeName(picture).constData(), 0600), 0);
  EXPECT_EQ(AsUser(kSecond,
                   [&] {
                     JobProgress progress;
                     QString path, error;
                     const ArchiveResult result = BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error);
                     return result == ArchiveResult::Failed &&
                                    error == picture + QStringLiteral(": ") + SystemErrorText(EACCES)
                                ? 0
                                : Said(error);
                   }),
            0);
  EXPECT_TRUE(QDir(app_ + QStringLiteral("Backups")).isEmpty(QDir::Files | QDir::Hidden));
}

// A member of the group moves the owner's private farm (0600) among the pictures of the
// shared farm; the owner's backup of that farm must not hand the member a copy of it: the
// archive is no more open than its most private file.
TEST_F(SharedFolderRestoreTest, ABackupLetsNobodyReadWhatTheyCouldNotReadBefore) {
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 2));
  GiveToOwner(02775, 0660);
  ASSERT_EQ(::chmod(QFile::encodeName(FarmDatabasePath(QStringLiteral("Dale"))).constData(), 0600), 0);
  const QString moved = app_ + QStringLiteral("Media/Hill/dale.jpg");
  ASSERT_EQ(AsUser(kSecond,
                   [&] {
                     return ::rename(QFile::encodeName(FarmDatabasePath(QStringLiteral("Dale"))).constData(),
                                     QFile::encodeName(moved).constData()) == 0
                                ? 0
                                : Said(SystemErrorText(errno));
                   }),
            0);
  // The owner's backup, as the owner writes in a group folder: "ok" or "failed", a line
  // break, and the archive's path or why it failed.
  const auto backup = [&] {
    return QString::fromStdString(AsUserAnswering(kOwner, [&] {
      ::umask(002);
      JobProgress progress;
      QString path, error;
      const ArchiveResult result = BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error);
      return (result == ArchiveResult::Ok ? "ok\n" + path : "failed\n" + error).toStdString();
    }));
  };
  const QString said = backup();
  ASSERT_EQ(said.section(u'\n', 0, 0), QStringLiteral("ok")) << said.toStdString();
  const QString archive = said.section(u'\n', 1);
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
  EXPECT_EQ(info.st_uid, kOwner.uid);
  EXPECT_EQ(info.st_mode & 0077, 0u) << std::oct << info.st_mode;
  EXPECT_EQ(AsUser(kSecond,
                   [&] {
                     const int fd = ::open(QFile::encodeName(archive).constData(), O_RDONLY | O_CLOEXEC);
                     if (fd >= 0) ::close(fd);
                     return fd < 0 && errno == EACCES ? 0 : 1;
                   }),
            0);
  ASSERT_EQ(::unlink(QFile::encodeName(archive).constData()), 0);
}

// A picture of a user who has left the farm's group (one the account files give no group
// of the folder's) is no file of the farm's: whoever that user is could have written it.
// A backup is made without it and names it, its owner and who may remove it as the
// system lets them: whoever may write its folder, and of them in a sticky folder only the
// file's owner and the folder's. A restore of that backup brings back the rest.
TEST_F(SharedFolderRestoreTest, AFileOfAFormerMemberIsLeftOutOfTheBackupAndNamed) {
  const struct {
    const char* what;
    const TestUser* backer;
    mode_t mediaFolder;
    QString remover;
  } cases[] = {
      {"the owner's backup, from a group folder", &kOwner, 02770, Text(kTextThisUserMayRemoveIt)},
      {"the member's backup, from a sticky group folder of the owner's", &kSecond, 03770,
       FillPlaceholders(Text(kTextOnlyUserMayRemoveIt), {UserAccountName(kOwner.uid)})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GiveToOwner(02775, 0660);
    ASSERT_EQ(::chmod(QFile::encodeName(app_ + QStringLiteral("Media/Hill")).constData(), c.mediaFolder), 0);
    const auto media = Media();
    const QString former = app_ + QStringLiteral("Media/Hill/lamb.jpg");
    PlantFile(former, "a picture of a former member's");
    ASSERT_EQ(::chown(QFile::encodeName(former).constData(), kStranger.uid, kOwner.group), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(former).constData(), 0664), 0);
    // "ok" or "failed", then the archive's path or why it failed, then what was left out.
    const QStringList said = QString::fromStdString(AsUserAnswering(*c.backer, [&] {
                               JobProgress progress;
                               QString path, error;
                               QStringList leftOut;
                               const ArchiveResult result =
                                   BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error, nullptr, &leftOut);
                               return (QStringList{result == ArchiveResult::Ok ? QStringLiteral("ok") : QStringLiteral("failed"),
                                                   result == ArchiveResult::Ok ? path : error} +
                                       leftOut)
                                   .join(u'\n')
                                   .toStdString();
                             })).split(u'\n');
    ASSERT_EQ(said.value(0), QStringLiteral("ok")) << said.join(u'\n').toStdString();
    EXPECT_EQ(said.mid(2), QStringList{FillPlaceholders(Text(kTextFileOfAnotherUserLeftOutOfTheBackup),
                                                        {former, UserAccountName(kStranger.uid), c.remover})})
        << said.join(u'\n').toStdString();
    const QString archive = said.value(1);
    OpenedArchive opened;
    std::vector<QString> names;
    QString error;
    ASSERT_TRUE(opened.Open(archive, &error)) << error.toStdString();
    ASSERT_EQ(ReadArchiveNames(opened, &names, &error), ArchiveResult::Ok) << error.toStdString();
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("lamb.jpg")), 0);
    EXPECT_EQ(names.size(), media.size() + 1);

    ASSERT_EQ(AsUser(kOwner,
                     [&] {
                       JobProgress progress;
                       QString why;
                       const ArchiveResult result =
                           RestoreFarm(QStringLiteral("Hill"), archive, progress, &why, {}, c.backer->uid);
                       return result == ArchiveResult::Ok ? 0 : Said(why);
                     }),
              0);
    EXPECT_EQ(Media(), media);
    ASSERT_EQ(::unlink(QFile::encodeName(archive).constData()), 0);
  }
}

// In a backups folder every user may write (sticky, as the temporary folder), another
// user's empty file, pipe and link at the names the next backups take: they are left as
// they are, and the backup takes the first free name after them. Where every name it may
// take is held, it fails naming the entry and its owner.
TEST_F(SharedFolderRestoreTest, AnotherUsersEntriesAtTheComingArchiveNamesAreLeftAndPassed) {
  GiveToOwner(02775, 0660);
  // The administrator's: the owner of a sticky folder may remove any entry in it.
  const QByteArray backups = QFile::encodeName(app_ + QStringLiteral("Backups"));
  ASSERT_EQ(::chown(backups.constData(), 0, 0), 0);
  ASSERT_EQ(::chmod(backups.constData(), 01777), 0);
  const QDateTime now(QDate(2021, 3, 5), QTime(14, 7, 9));
  SetClockForTests(now);
  const auto name = [&](int later) {
    return QFile::encodeName(app_ + QStringLiteral("Backups/") + BackupFileName(QStringLiteral("Hill"), now.addSecs(later)));
  };
  const auto plant = [&](int from, int to) {
    return AsUser(kSecond, [&] {
      for (int later = from; later < to; ++later) {
        const QByteArray path = name(later);
        const int kind = later % 3;
        const int made = kind == 0   ? ::close(::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644))
                         : kind == 1 ? ::mkfifo(path.constData(), 0644)
                                     : ::symlink(QFile::encodeName(app_ + QStringLiteral("Databases/Hill.db")).constData(),
                                                 path.constData());
        if (made != 0) return Said(QString::fromLocal8Bit(path) + QStringLiteral(": ") + SystemErrorText(errno));
      }
      return 0;
    });
  };
  const auto backup = [&] {
    return AsUserAnswering(kOwner, [&] {
      ::umask(002);
      JobProgress progress;
      QString path, error;
      const ArchiveResult result = BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error);
      return (result == ArchiveResult::Ok ? "ok " + QFile::encodeName(path).toStdString() : "failed " + error.toStdString());
    });
  };
  ASSERT_EQ(plant(0, 3), 0);
  const auto planted = [&](int count) {
    std::vector<struct stat> entries(static_cast<size_t>(count));
    for (int later = 0; later < count; ++later) EXPECT_EQ(::lstat(name(later).constData(), &entries[size_t(later)]), 0);
    return entries;
  };
  const std::vector<struct stat> before = planted(3);
  EXPECT_EQ(backup(), "ok " + name(3).toStdString());
  const std::vector<struct stat> after = planted(3);
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].st_ino, before[i].st_ino);
    EXPECT_EQ(after[i].st_uid, kSecond.uid);
    EXPECT_EQ(after[i].st_size, before[i].st_size);
  }
  // This user's own backup of a second is replaced by the next of that second.
  EXPECT_EQ(backup(), "ok " + name(3).toStdString());

  // Every name the backup may take is held.
  ASSERT_EQ(::unlink(name(3).constData()), 0);
  ASSERT_EQ(plant(3, 61), 0);
  const std::string failed = backup();
  EXPECT_EQ(failed, "failed " + name(0).toStdString() + " is a plain file of the user " +
                        UserAccountName(kSecond.uid).toStdString() +
                        ", which the backup does not replace; only " + UserAccountName(kSecond.uid).toStdString() +
                        " or an administrator may remove it");
  // An entry put at the name after the backup chose it is met as the archive takes the
  // name: left as it is, and named the same way.
  EXPECT_EQ(AsUserAnswering(kOwner,
                            [&] {
                              const FolderFd folder(OpenFolderNoLink(QFile::decodeName(backups)));
                              const FolderFd media(OpenFolderNoLink(app_ + QStringLiteral("Media/Hill")));
                              const std::vector<ArchiveFile> files{{media.get(), "1.jpg", QStringLiteral("1.jpg"), "1.jpg"}};
                              JobProgress progress;
                              QString error;
                              const ArchiveResult result = WriteArchive(folder.get(), QFile::decodeName(name(1)), files,
                                                                        QString(), progress, &error);
                              return (result == ArchiveResult::Failed ? "failed " : "written ") + error.toStdString();
                            }),
            "failed " + name(1).toStdString() + " is a named pipe of the user " +
                UserAccountName(kSecond.uid).toStdString() + ", which the backup does not replace; only " +
                UserAccountName(kSecond.uid).toStdString() + " or an administrator may remove it");
  EXPECT_TRUE(QDir(QFile::decodeName(backups)).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden).isEmpty());
  SetClockForTests(std::nullopt);
}

}  // namespace
