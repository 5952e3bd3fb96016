// Two users of one application folder, each with the program: the farm's owner and
// another member of its group. Restores of one user, killed or failed part way, and the
// other user's next start: nothing of the farm is lost, and what is not this user's to
// finish is left to its writer and said.
#include "db/AppFolderFarm.h"

#include "core/files/FileNames.h"
#include "db/farm/FarmBackup.h"
#include "support/OtherUser.h"

#include <QDirIterator>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The farm's owner, and a second user who belongs to the owner's group.
const TestUser kOwner{kOtherUser, kOtherUser, {}};
const TestUser kSecond{kOtherUser - 1, kOtherUser - 1, {kOtherUser}};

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
  EXPECT_EQ(RefusedRestore(archive, QStringLiteral("nobody")), 0);
  EXPECT_EQ(AllFiles(), before);
  EXPECT_TRUE(Markers().isEmpty());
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

}  // namespace
