// Backups and restores killed part way (SIGKILL, as a crash or a power cut ends them),
// then the start-up clean-up: the farm is whole, either as it was or as restored, every
// earlier backup is intact and no scratch file remains.
#include "db/AppFolderFarm.h"
#include "db/KilledRestore.h"

#include "core/dates/Clock.h"
#include "core/files/ScratchFolder.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmPending.h"
#include "support/KillEveryCall.h"
#include "support/ScratchLeftovers.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class FarmBackupKillTest : public AppFolderFarmTest {
 protected:
  void TearDown() override { SetClockForTests(std::nullopt); }

  QString Backup(const QString& description) {
    JobProgress progress;
    QString path, error;
    EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), description, progress, &path, &error), ArchiveResult::Ok)
        << error.toStdString();
    return path;
  }
  QString Database() const { return FarmDatabasePath(QStringLiteral("Hill")); }
  // Moves the farm's pictures into a folder beside the application folder and puts the
  // user's own link to it at the farm's media folder; answers where the pictures are.
  QString PicturesBehindOwnLink() {
    const QString link = app_ + QStringLiteral("Media/Hill");
    const QString pictures = QFileInfo(app_ + QStringLiteral("../Pictures/Hill")).absoluteFilePath();
    EXPECT_TRUE(QDir().mkpath(QFileInfo(pictures).absolutePath()));
    EXPECT_EQ(::chmod(QFile::encodeName(QFileInfo(pictures).absolutePath()).constData(), 0755), 0);
    EXPECT_TRUE(QDir().rename(link, pictures));
    EXPECT_TRUE(QFile::link(pictures, link));
    return pictures;
  }
  static bool KillRestoreAt(RestoreStep killAt, const QString& archive, const QString& farm = QStringLiteral("Hill")) {
    return ::KillRestoreAt(killAt, archive, farm);
  }
  std::map<QString, QByteArray> Media() const {
    auto media = Files(app_ + QStringLiteral("Media/Hill"));
    media.erase(QStringLiteral("Thumbs.db"));
    return media;
  }
  // Nothing but the farm's own files: no scratch folder, marker, half archive or file
  // set aside.
  void ExpectOnlyTheFarmsFiles(const QStringList& backups) {
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Temp")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    QStringList databases = QDir(app_ + QStringLiteral("Databases")).entryList(QDir::Files | QDir::Hidden);
    databases.removeIf([](const QString& name) { return name.endsWith(QStringLiteral(".lock")); });
    EXPECT_EQ(databases, QStringList{QStringLiteral("Hill.db")});
    EXPECT_EQ(QDir(app_ + QStringLiteral("Media")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Hill")});
    EXPECT_EQ(QDir(app_ + QStringLiteral("Backups")).entryList(QDir::Files | QDir::Hidden), backups);
  }
};

TEST_F(FarmBackupKillTest, ARestoreKilledAtAnyStepEndsAsTheOldFarmOrTheRestoredOne) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QStringList restoredRows = Rows(Database());
  const auto restoredMedia = Media();
  const QStringList backups{QFileInfo(archive).fileName()};

  for (RestoreStep killAt : {RestoreStep::Staged, RestoreStep::Marked, RestoreStep::DatabaseSwapped,
                             RestoreStep::MediaSwapped, RestoreStep::SetAsideRemoved}) {
    SCOPED_TRACE(int(killAt));
    // The farm as it is now, unlike the backup.
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively();
    WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
    WriteMedia(QStringLiteral("Hill/thumbs/now.jpg"), 500, 22);
    const QStringList currentRows = Rows(Database());
    const auto currentMedia = Media();

    ASSERT_TRUE(KillRestoreAt(killAt, archive));

    // The next start.
    int finished = 0;
    EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
    EXPECT_EQ(finished, killAt == RestoreStep::Staged ? 0 : 1);
    RemoveAbandonedScratch();
    const bool restored = killAt != RestoreStep::Staged;
    EXPECT_EQ(Rows(Database()), restored ? restoredRows : currentRows);
    EXPECT_EQ(Media(), restored ? restoredMedia : currentMedia);
    ExpectOnlyTheFarmsFiles(backups);
    FarmLock lock;
    EXPECT_EQ(TryLockFarm(DatabasesFolder(), QStringLiteral("Hill"), &lock), FarmLockResult::Taken);
    lock.Release();
  }
}

// A restore killed between the two renames of one move: the farm's file is set aside
// under its hidden name and the restored one not yet in its place. That is the farm
// unchanged since the marker, as the restore itself left it: the next start finishes
// the restore, and the one after has nothing left to do.
TEST_F(FarmBackupKillTest, ARestoreKilledBetweenTheTwoRenamesOfAMoveIsFinished) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QStringList restoredRows = Rows(Database());
  const auto restoredMedia = Media();
  const QString media = app_ + QStringLiteral("Media/Hill");
  // Killed before the database moved in, or before the media did; the first rename of
  // that move made by hand.
  for (const auto& [killAt, setAside] : {std::pair{RestoreStep::Marked, Database()},
                                         std::pair{RestoreStep::DatabaseSwapped, media}}) {
    SCOPED_TRACE(setAside.toStdString());
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    QDir(media).removeRecursively();
    WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
    ASSERT_TRUE(KillRestoreAt(killAt, archive));
    ASSERT_TRUE(QDir().rename(setAside, ReplacedFilePath(setAside)));

    for (int start = 0; start < 2; ++start) {
      int finished = -1;
      EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
      EXPECT_EQ(finished, start == 0 ? 1 : 0);
      RemoveAbandonedScratch();
    }
    EXPECT_EQ(Rows(Database()), restoredRows);
    EXPECT_EQ(Media(), restoredMedia);
    ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
  }
}

// A restore killed once its database was in, and the farm's media folder changed since by
// a program that does not wait for the restore: the farm is not left split (the backup's
// database with the pictures of before). The database is put back, every file the restore
// set aside in its place, and the user told which farm was kept.
TEST_F(FarmBackupKillTest, ARestoreDroppedAfterItsDatabaseMovedInPutsBackWhatItSetAside) {
  const QString archive = Backup(QStringLiteral("spring"));
  ASSERT_TRUE(QFile::remove(Database()));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
  WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
  const QStringList currentRows = Rows(Database());
  ASSERT_TRUE(KillRestoreAt(RestoreStep::DatabaseSwapped, archive));
  WriteMedia(QStringLiteral("Hill/later.jpg"), 700, 23);
  const auto changedMedia = Media();

  int finished = -1;
  const QStringList said = FinishInterruptedRestores(&finished);
  RemoveAbandonedScratch();
  EXPECT_EQ(finished, 0);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral("kept as it was before the restore"))) << said[0].toStdString();
  EXPECT_EQ(Rows(Database()), currentRows);
  EXPECT_EQ(Media(), changedMedia);
  ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
  EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
}

// The same where the farm's pictures are kept behind the user's own link at its media
// folder: a restore killed before its database moved in, and a picture added behind the
// link since, is dropped, the farm as it was with that picture, the link kept, and
// nothing of the restore left in the folder it leads to.
TEST_F(FarmBackupKillTest, ARestoreThroughALinkIsDroppedWhereThePicturesBehindItChanged) {
  const QString archive = Backup(QStringLiteral("spring"));
  ASSERT_TRUE(QFile::remove(Database()));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
  WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
  const QStringList currentRows = Rows(Database());
  const QString link = app_ + QStringLiteral("Media/Hill");
  const QString pictures = PicturesBehindOwnLink();

  ASSERT_TRUE(KillRestoreAt(RestoreStep::Marked, archive));
  WriteMedia(QStringLiteral("Hill/later.jpg"), 700, 23);
  // The pictures, but the restore's scratch folder, which waits among them.
  auto changedMedia = Media();
  ASSERT_EQ(std::erase_if(changedMedia, [](const auto& file) { return file.first.startsWith(u'.'); }), 4u);

  int finished = -1;
  const QStringList said = FinishInterruptedRestores(&finished);
  RemoveAbandonedScratch();
  EXPECT_EQ(finished, 0);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral("kept as it was before the restore"))) << said[0].toStdString();
  EXPECT_EQ(Rows(Database()), currentRows);
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(Media(), changedMedia);
  EXPECT_EQ(Files(pictures), Files(link));
  EXPECT_EQ(QDir(pictures).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QDir(pictures).entryList(QDir::AllEntries | QDir::NoDotAndDotDot));
  ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
  EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
}

// A restore through the farm's own link killed once its database was in, and the link
// pointed elsewhere before the next start: the start cannot find what the restore keeps
// behind the link, and leaves the restore as it is, saying so, rather than end it with
// the farm's pictures out of sight. Once the link is put back, the next start finishes it.
TEST_F(FarmBackupKillTest, ARestoreThroughALinkChangedSinceWaitsUntilTheLinkIsPutBack) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QStringList restoredRows = Rows(Database());
  const auto restoredMedia = Media();
  ASSERT_TRUE(QFile::remove(Database()));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
  WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
  const QString link = app_ + QStringLiteral("Media/Hill");
  const QString pictures = PicturesBehindOwnLink();
  const QString elsewhere = QFileInfo(app_ + QStringLiteral("../Pictures/Elsewhere")).absoluteFilePath();
  ASSERT_TRUE(QDir().mkpath(elsewhere));

  ASSERT_TRUE(KillRestoreAt(RestoreStep::DatabaseSwapped, archive));
  ASSERT_TRUE(QFile::remove(link));
  ASSERT_TRUE(QFile::link(elsewhere, link));
  int finished = -1;
  const QStringList said = FinishInterruptedRestores(&finished);
  RemoveAbandonedScratch();
  EXPECT_EQ(finished, 0);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].contains(QStringLiteral("cannot be found"))) << said[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(RestoreMarkerPath(QStringLiteral("Hill"))));
  EXPECT_TRUE(QDir(elsewhere).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

  ASSERT_TRUE(QFile::remove(link));
  ASSERT_TRUE(QFile::link(pictures, link));
  EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
  RemoveAbandonedScratch();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Rows(Database()), restoredRows);
  EXPECT_EQ(Media(), restoredMedia);
  ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
}

// A restore killed at a step (or between the two renames of the next move, the first
// made by hand), then the application folder copied and the copy put in its place (a
// move to another disk, a home folder brought back from a file-level backup): every file
// has a new inode number. The next start still finishes the restore. A marker of the
// program before, which recorded inode numbers alone, is finished as before where they
// match and, where they do not, told by sizes and times: a restore whose farm pictures
// it cannot tell apart is dropped, every file it set aside back in place.
TEST_F(FarmBackupKillTest, ARestoreKilledAtAStepIsSettledOnceTheFolderWasCopied) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QStringList restoredRows = Rows(Database());
  const auto restoredMedia = Media();
  const QString media = app_ + QStringLiteral("Media/Hill");
  const QString marker = RestoreMarkerPath(QStringLiteral("Hill"));
  const struct {
    RestoreStep killAt;
    QString setAside;
    bool copied;
    bool earlierMarker;
    bool restored;
  } cases[] = {
      {RestoreStep::Marked, {}, true, false, true},
      {RestoreStep::Marked, Database(), true, false, true},
      {RestoreStep::DatabaseSwapped, {}, true, false, true},
      {RestoreStep::DatabaseSwapped, media, true, false, true},
      {RestoreStep::MediaSwapped, {}, true, false, true},
      {RestoreStep::SetAsideRemoved, {}, true, false, true},
      {RestoreStep::DatabaseSwapped, media, false, true, true},
      {RestoreStep::Marked, Database(), true, true, false},
      {RestoreStep::DatabaseSwapped, {}, true, true, false},
      {RestoreStep::DatabaseSwapped, media, true, true, false},
      {RestoreStep::MediaSwapped, {}, true, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("killed at step %1%2%3%4")
                     .arg(int(c.killAt))
                     .arg(c.setAside.isEmpty() ? QString() : QStringLiteral(", then ") + c.setAside + " set aside")
                     .arg(c.copied ? QStringLiteral(", the folder copied") : QString())
                     .arg(c.earlierMarker ? QStringLiteral(", an earlier program's marker") : QString())
                     .toStdString());
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    QDir(media).removeRecursively();
    WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
    WriteMedia(QStringLiteral("Hill/thumbs/now.jpg"), 500, 22);
    const QStringList currentRows = Rows(Database());
    const auto currentMedia = Media();

    ASSERT_TRUE(KillRestoreAt(c.killAt, archive));
    if (!c.setAside.isEmpty()) {
      ASSERT_TRUE(QDir().rename(c.setAside, ReplacedFilePath(c.setAside)));
    }
    if (c.earlierMarker) {
      // What the program before wrote: the same without what tells the files by content.
      QFile file(marker);
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
      for (const char* key : {"farmDatabaseContent", "restoredDatabaseContent", "farmMediaListing", "farmMediaContent"})
        ASSERT_TRUE(object.contains(QLatin1String(key))) << key;
      for (const char* key : {"farmDatabaseContent", "restoredDatabaseContent", "farmMediaListing", "farmMediaContent"})
        object.remove(QLatin1String(key));
      ASSERT_TRUE(file.resize(0));
      file.write(QJsonDocument(object).toJson());
    }
    if (c.copied) {
      ASSERT_TRUE(CopyFolderIntoPlace(app_));
    }

    for (int start = 0; start < 2; ++start) {
      int finished = -1;
      const QStringList said = FinishInterruptedRestores(&finished);
      RemoveAbandonedScratch();
      EXPECT_EQ(finished, start == 0 && c.restored ? 1 : 0);
      if (start == 1 || c.restored) {
        EXPECT_EQ(said, QStringList());
      } else {
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(QStringLiteral("kept as it was before the restore"))) << said[0].toStdString();
      }
    }
    EXPECT_EQ(Rows(Database()), c.restored ? restoredRows : currentRows);
    EXPECT_EQ(Media(), c.restored ? restoredMedia : currentMedia);
    ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
  }
}

// A restore killed at a step, then the farm changed by another program that does not wait
// for the restore, and the application folder copied by a copy that keeps no times: the
// copy changes every inode and time, and only what the files hold tells the farm's from
// the restored ones. The restore is dropped, the farm whole as the other program left
// it, every file the restore set aside back in place, and the start names what changed.
// So it is with a marker of the program before, which recorded the pictures by their
// times: it cannot tell them from changed ones, and says so.
TEST_F(FarmBackupKillTest, ARestoreOverAFarmChangedSinceIsDroppedWithWhatChangedOnceCopiedWithNewTimes) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QString media = app_ + QStringLiteral("Media/Hill");
  const QString changed = QStringLiteral(" changed after the restore began");
  enum class Change { Nothing, Pictures, Database };
  const struct {
    const char* what;
    RestoreStep killAt;
    QString setAside;  // the first rename of the next move, made by hand
    Change change;     // by the other program, of the farm's files under their own names
    bool earlierMarker;
    QString said;
  } cases[] = {
      {"a picture added, the database set aside", RestoreStep::Marked, Database(), Change::Pictures, false,
       media + changed + u'.'},
      {"a picture added, the restored database in", RestoreStep::DatabaseSwapped, {}, Change::Pictures, false,
       media + changed + u'.'},
      {"the database written", RestoreStep::Marked, {}, Change::Database, false, Database() + changed + u'.'},
      {"nothing, but the marker is the program before's", RestoreStep::DatabaseSwapped, media, Change::Nothing, true,
       media + changed +
           QStringLiteral(" (or was copied with new file times since, which this restore's marker cannot tell apart)")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    QDir(media).removeRecursively();
    WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
    WriteMedia(QStringLiteral("Hill/thumbs/now.jpg"), 500, 22);
    QStringList farmRows = Rows(Database());
    auto farmMedia = Media();
    ASSERT_TRUE(KillRestoreAt(c.killAt, archive));
    if (!c.setAside.isEmpty()) {
      ASSERT_TRUE(QDir().rename(c.setAside, ReplacedFilePath(c.setAside)));
    }
    if (c.earlierMarker) {
      QFile file(RestoreMarkerPath(QStringLiteral("Hill")));
      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
      QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
      ASSERT_TRUE(object.contains(QStringLiteral("farmMediaContent")));
      object.remove(QStringLiteral("farmMediaContent"));
      ASSERT_TRUE(file.resize(0));
      file.write(QJsonDocument(object).toJson());
    }
    if (c.change == Change::Pictures) {
      WriteMedia(QStringLiteral("Hill/later.jpg"), 700, 23);
      farmMedia = Media();
    }
    if (c.change == Change::Database) {
      ASSERT_EQ(SqliteExec(Database(), "INSERT INTO dbObjects (AFID_OBJ, AFID_XXX, TARGET, MODIFIED, ORIGINAL) "
                                       "VALUES (900, 1, 1, 0, '/photos/later.jpg')"),
                QString());
      farmRows = Rows(Database());
    }
    ASSERT_TRUE(CopyFolderWithNewTimesIntoPlace(app_));

    for (int start = 0; start < 2; ++start) {
      int finished = -1;
      const QStringList said = FinishInterruptedRestores(&finished);
      RemoveAbandonedScratch();
      EXPECT_EQ(finished, 0);
      if (start == 1) {
        EXPECT_EQ(said, QStringList());
        continue;
      }
      ASSERT_EQ(said.size(), 1);
      EXPECT_TRUE(said[0].contains(c.said) && said[0].contains(QStringLiteral("kept as it was before the restore")))
          << said[0].toStdString();
    }
    EXPECT_EQ(Rows(Database()), farmRows);
    EXPECT_EQ(Media(), farmMedia);
    ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
  }
}

// A restore killed at a step, then the application folder copied to another path and the
// setting pointed at the copy, as when the farms move to another disk; the first folder
// stays as it was. The marker names the staged files by the paths they had: the start in
// the new folder settles the restore from the new folder's Temp, removes no scratch
// folder the marker names before, and touches nothing of the first folder. So it does
// with a marker of the program before, which drops the restore, the farm whole as it
// was, where it cannot tell the copied pictures from changed ones.
TEST_F(FarmBackupKillTest, ARestoreKilledAtAStepIsFinishedOnceTheFolderMovedElsewhere) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QStringList restoredRows = Rows(Database());
  const auto restoredMedia = Media();
  const QString first = app_;
  const QString moved = TestHome() + QStringLiteral("/Farms on another disk/");
  const auto useFolder = [&](const QString& folder) {
    app_ = folder;
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, folder.toStdU16String().c_str());
  };
  for (const bool earlierMarker : {false, true}) {
    for (const RestoreStep killAt : {RestoreStep::Staged, RestoreStep::Marked, RestoreStep::DatabaseSwapped,
                                     RestoreStep::MediaSwapped, RestoreStep::SetAsideRemoved}) {
      SCOPED_TRACE(QStringLiteral("killed at step %1%2")
                       .arg(int(killAt))
                       .arg(earlierMarker ? QStringLiteral(", the program before's marker") : QString())
                       .toStdString());
      useFolder(first);
      ASSERT_TRUE(QFile::remove(Database()));
      ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
      QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively();
      WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
      const QStringList currentRows = Rows(Database());
      const auto currentMedia = Media();
      ASSERT_TRUE(KillRestoreAt(killAt, archive));
      const QString marker = RestoreMarkerPath(QStringLiteral("Hill"));
      if (earlierMarker && QFileInfo::exists(marker)) {
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (const char* key : {"farmDatabaseContent", "restoredDatabaseContent", "farmMediaListing",
                                "farmMediaContent"})
          object.remove(QLatin1String(key));
        ASSERT_TRUE(file.resize(0));
        file.write(QJsonDocument(object).toJson());
      }
      const auto firstFolder = Files(first);
      QDir(moved).removeRecursively();
      ASSERT_TRUE(CopyFolderKeepingTimes(first, moved));
      useFolder(moved);

      const bool dropped =
          earlierMarker && (killAt == RestoreStep::Marked || killAt == RestoreStep::DatabaseSwapped);
      const bool restored = killAt != RestoreStep::Staged && !dropped;
      for (int start = 0; start < 2; ++start) {
        const QString said = FinishInterruptedFarmWork().join(u'\n');
        if (dropped && start == 0) {
          EXPECT_TRUE(said.contains(QStringLiteral("kept as it was before the restore"))) << said.toStdString();
        } else {
          EXPECT_EQ(said.toStdString(), "") << "start " << start;
        }
      }
      EXPECT_TRUE(Rows(Database()) == (restored ? restoredRows : currentRows));
      EXPECT_TRUE(Media() == (restored ? restoredMedia : currentMedia));
      ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
      EXPECT_EQ(Files(first), firstFolder);
      // The first folder's own start finishes its copy of the work, for the next round.
      useFolder(first);
      (void)FinishInterruptedFarmWork();
    }
  }
}

// A restore killed once it set the farm's pictures aside, then another program puts
// something at Media/Hill. A folder holding a file, a file or a link holds the restore:
// the start and the open name it as what it is and say what to do, and nothing is
// moved; once the user moved it away, the next start finishes the restore. An empty
// folder holds nothing, and goes.
TEST_F(FarmBackupKillTest, SomethingInTheWayOfTheRestoredPicturesHoldsTheRestoreUntilMovedAway) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QStringList restoredRows = Rows(Database());
  const auto restoredMedia = Media();
  const QString media = app_ + QStringLiteral("Media/Hill");
  const QString movedAway = TestHome() + QStringLiteral("/moved away");
  const struct {
    const char* what;
    const char* named;  // how the messages name it; none: it holds nothing
    std::function<void()> make;
  } entries[] = {
      {"a folder holding a file", "a folder",
       [&] {
         ASSERT_TRUE(QDir().mkpath(media));
         WriteMedia(QStringLiteral("Hill/other.txt"), 100, 7);
       }},
      {"an empty folder", nullptr, [&] { ASSERT_TRUE(QDir().mkpath(media)); }},
      {"a file", "a file", [&] { WriteMedia(QStringLiteral("Hill"), 100, 8); }},
      {"a symbolic link", "a symbolic link",
       [&] { ASSERT_TRUE(QFile::link(TestHome() + QStringLiteral("/elsewhere"), media)); }},
  };
  for (const auto& entry : entries) {
    SCOPED_TRACE(entry.what);
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    QDir(media).removeRecursively();
    WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
    ASSERT_TRUE(KillRestoreAt(RestoreStep::DatabaseSwapped, archive));
    ASSERT_TRUE(QDir().rename(media, ReplacedFilePath(media)));
    ASSERT_NO_FATAL_FAILURE(entry.make());
    if (entry.named) {
      const QString inTheWay = media + QStringLiteral(" is in the way, %1 the restore did not make").arg(entry.named);
      const auto before = AllFiles();
      for (int start = 0; start < 2; ++start) {
        int finished = -1;
        const QStringList said = FinishInterruptedRestores(&finished);
        RemoveAbandonedScratch();
        EXPECT_EQ(finished, 0);
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said[0].contains(inTheWay) && said[0].contains(QStringLiteral("Move ") + media))
            << said[0].toStdString();
        EXPECT_EQ(AllFiles(), before);
      }
      const FarmObstacle open = FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill"));
      EXPECT_EQ(open.kind, FarmObstacle::PendingRestore);
      EXPECT_TRUE(open.reason.contains(inTheWay) && open.reason.contains(QStringLiteral("move it out")))
          << open.reason.toStdString();
      QFile::remove(movedAway);
      QDir(movedAway).removeRecursively();
      ASSERT_TRUE(QDir().rename(media, movedAway));
    }
    int finished = -1;
    EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
    EXPECT_EQ(finished, 1);
    RemoveAbandonedScratch();
    EXPECT_EQ(Rows(Database()), restoredRows);
    EXPECT_EQ(Media(), restoredMedia);
    ExpectOnlyTheFarmsFiles({QFileInfo(archive).fileName()});
    if (entry.named) {
      EXPECT_TRUE(QFileInfo(movedAway).isSymLink() || QFileInfo::exists(movedAway)) << "what was in the way is kept";
    }
  }
}

// A killed restore of a farm that another program holds open is left for a later start,
// which the start says; once the farm is free, the next start finishes it.
TEST_F(FarmBackupKillTest, ARestoreOfAFarmInUseIsLeftForALaterStartAndSaidSo) {
  const QString archive = Backup(QStringLiteral("spring"));
  const QStringList restoredRows = Rows(Database());
  ASSERT_TRUE(QFile::remove(Database()));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
  ASSERT_TRUE(KillRestoreAt(RestoreStep::DatabaseSwapped, archive));
  FarmLock held;
  ASSERT_EQ(TryLockFarm(DatabasesFolder(), QStringLiteral("Hill"), &held), FarmLockResult::Taken);
  const auto before = AllFiles();
  int finished = -1;
  const QStringList said = FinishInterruptedRestores(&finished);
  EXPECT_EQ(finished, 0);
  ASSERT_EQ(said.size(), 1);
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("The restore of Hill is left for a later start"))) << said[0].toStdString();
  EXPECT_EQ(AllFiles(), before);
  held.Release();
  EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Rows(Database()), restoredRows);
}

TEST_F(FarmBackupKillTest, AMarkerActsOnlyForTheFarmOfItsName) {
  // A restore of farm Other killed once marked, its marker then under Hill's name (as
  // the other user of a shared folder could put it there).
  ASSERT_TRUE(CreateFarm(QStringLiteral("Other"), 2));
  WriteMedia(QStringLiteral("Other/a.jpg"), 3000, 31);
  JobProgress progress;
  QString archive, error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Other"), QString(), progress, &archive, &error), ArchiveResult::Ok);
  const QString other = FarmDatabasePath(QStringLiteral("Other"));
  ASSERT_TRUE(QFile::remove(other));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Other"), 4));
  QDir(app_ + QStringLiteral("Media/Other")).removeRecursively();
  ASSERT_TRUE(KillRestoreAt(RestoreStep::Marked, archive, QStringLiteral("Other")));
  const QString planted = DatabasesFolder() + QStringLiteral(".hill.restoring");
  ASSERT_TRUE(QFile::rename(RestoreMarkerPath(QStringLiteral("Other")), planted));
  const auto before = AllFiles();

  for (int start = 0; start < 2; ++start) {
    int finished = -1;
    const QStringList left = FinishInterruptedRestores(&finished);
    RemoveAbandonedScratch();
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(planted) && left[0].contains(QStringLiteral("Other"))) << left[0].toStdString();
    EXPECT_EQ(AllFiles(), before);
  }
}

// A marker that names other paths than its restore's own scratch files (the Temp folder,
// the scratch folder itself, or one of them for the other, through "." or "..") acts on
// nothing; the marker as the restore wrote it still finishes the restore.
TEST_F(FarmBackupKillTest, AMarkerNamingOtherPathsThanItsRestoresIsLeftAsItIs) {
  const QString archive = Backup(QString());
  const QStringList restoredRows = Rows(Database());
  ASSERT_TRUE(QFile::remove(Database()));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
  WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
  ASSERT_TRUE(KillRestoreAt(RestoreStep::Marked, archive));
  const QString marker = RestoreMarkerPath(QStringLiteral("Hill"));
  const auto writeMarker = [&](const QJsonObject& object) {
    QFile file(marker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(object).toJson());
  };
  const QJsonObject written = [&] {
    QFile file(marker);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QJsonDocument::fromJson(file.readAll()).object();
  }();
  const QString scratch = written[QStringLiteral("scratchFolder")].toString();
  ASSERT_FALSE(scratch.isEmpty());
  const auto withoutMarker = [&] {
    auto files = AllFiles();
    files.erase(QFileInfo(marker).fileName().prepend(QStringLiteral("Databases/")));
    return files;
  };
  const auto before = withoutMarker();

  const struct {
    const char* key;
    QString path;
  } cases[] = {
      {"stagedMedia", scratch + QStringLiteral("/..")},
      {"stagedMedia", scratch + QStringLiteral("/media/..")},
      {"stagedMedia", scratch + QStringLiteral("/.")},
      {"stagedMedia", scratch},
      {"stagedMedia", scratch + QStringLiteral("/farm.db")},
      {"stagedDatabase", scratch + QStringLiteral("/media/../..")},
      {"stagedDatabase", scratch + QStringLiteral("/farm.db/..")},
      {"stagedDatabase", scratch + QStringLiteral("/media/sub/../../farm.db/..")},
      {"scratchFolder", app_ + QStringLiteral("Temp")},
      {"scratchFolder", scratch + QStringLiteral("/..")},
      {"scratchFolder", app_ + QStringLiteral("Temp/.backup-Ab12Cd")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.path.toStdString());
    QJsonObject planted = written;
    planted[QLatin1String(c.key)] = c.path;
    writeMarker(planted);
    int finished = -1;
    const QStringList left = FinishInterruptedRestores(&finished);
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left[0].startsWith(marker) && left[0].contains(QStringLiteral("not a restore"))) << left[0].toStdString();
    EXPECT_EQ(withoutMarker(), before);
  }

  writeMarker(written);
  int finished = 0;
  EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Rows(Database()), restoredRows);
}

TEST_F(FarmBackupKillTest, ABackupKilledWhileWritingLeavesTheEarlierBackupsAndTheFarm) {
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(14, 7, 9)));
  const QString first = Backup(QStringLiteral("first"));
  const QByteArray firstBytes = [&] {
    QFile file(first);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }();
  // Big enough that the archive is still being written when the child is killed.
  WriteMedia(QStringLiteral("Hill/video.dat"), 64 << 20, 5);
  SetClockForTests(QDateTime(QDate(2021, 3, 5), QTime(15, 0, 0)));
  const QStringList rows = Rows(Database());
  const auto media = Media();

  const auto snapshotTaken = [&] {
    const QStringList scratch =
        QDir(app_ + QStringLiteral("Temp")).entryList({QStringLiteral(".backup-*")}, QDir::Dirs | QDir::Hidden);
    return !scratch.isEmpty() && QFileInfo::exists(app_ + QStringLiteral("Temp/") + scratch[0] + QStringLiteral("/farm.db"));
  };
  const auto archiveScratch = [&] {
    return QDir(app_ + QStringLiteral("Backups")).entryList({QStringLiteral(".part-*")}, QDir::Files | QDir::Hidden);
  };
  const auto archiveBegun = [&] { return !archiveScratch().isEmpty(); };
  for (const std::function<bool()>& killWhen : {std::function<bool()>(snapshotTaken), std::function<bool()>(archiveBegun)}) {
    const pid_t child = RunInChild([&] {
      JobProgress progress;
      QString path, error;
      BackupFarm(QStringLiteral("Hill"), QStringLiteral("second"), progress, &path, &error);
    });
    EXPECT_TRUE(QTest::qWaitFor(killWhen, 20000));
    ::kill(child, SIGKILL);
    ASSERT_TRUE(EndedByKill(child));

    // The next start, once no write can still be using the half-written archive.
    for (const QString& name : archiveScratch()) ASSERT_TRUE(MakeAbandoned(app_ + QStringLiteral("Backups/") + name));
    RemoveAbandonedScratch();
    ExpectOnlyTheFarmsFiles({QFileInfo(first).fileName()});
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), firstBytes);
    EXPECT_EQ(Rows(Database()), rows);
    EXPECT_EQ(Media(), media);
    std::vector<BackupListRow> listed;
    std::vector<UnreadBackup> unread;
    JobProgress progress;
    EXPECT_EQ(ListBackups(QStringLiteral("Hill"), &listed, &unread, progress), ArchiveResult::Ok);
    EXPECT_TRUE(unread.empty());
    EXPECT_EQ(listed.size(), 1u);
  }
}

TEST_F(FarmBackupKillTest, TheCleanUpLeavesARunningJobsScratchAlone) {
  ScratchFolder running(QStringLiteral("backup"));
  ASSERT_TRUE(running.isValid());
  QFile half(NewScratchFilePath(app_ + QStringLiteral("Backups")));
  ASSERT_TRUE(half.open(QIODevice::WriteOnly));
  half.close();
  // Files that only look alike are not the program's scratch.
  const QStringList lookAlikes = {QStringLiteral("Temp/backup-notes"), QStringLiteral("Temp/.backup-Ab12C"),
                                  QStringLiteral("Temp/.restore-Ab12Cd7"), QStringLiteral("Temp/.restore-Ab_2Cd"),
                                  QStringLiteral("Temp/.Backup-Ab12Cd")};
  for (const QString& folder : lookAlikes) QDir().mkpath(app_ + folder);
  QFile lookAlikeArchive(app_ + QStringLiteral("Backups/.bdb.Ab12Cd"));
  ASSERT_TRUE(lookAlikeArchive.open(QIODevice::WriteOnly));
  lookAlikeArchive.close();
  RemoveAbandonedScratch();
  EXPECT_TRUE(QFileInfo(running.path()).isDir());
  EXPECT_TRUE(half.exists());
  for (const QString& folder : lookAlikes) EXPECT_TRUE(QFileInfo(app_ + folder).isDir()) << folder.toStdString();
  EXPECT_TRUE(lookAlikeArchive.exists());
}

}  // namespace
