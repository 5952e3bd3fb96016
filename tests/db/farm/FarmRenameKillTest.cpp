// Renames of a farm killed before each of their steps (SIGKILL, as a crash or a power
// cut ends them), then the next start: the farm ends whole under one name, its database,
// its media and, when asked, its backups together.
#include "db/AppFolderFarm.h"
#include "core/files/FileNames.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "db/farm/FarmSwap.h"
#include "support/KillEveryCall.h"
#include "support/ScratchLeftovers.h"
#include "support/StopAtFile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>

namespace {

class FarmRenameKillTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    // The copy works on the farm its test made.
    if (IsStoppedCopy()) return;
    AppFolderFarmTest::SetUp();
  }

  // The copy's part: the rename of Hill its role names, "<files|backups>:<new name>", as
  // the Rename command runs it.
  static void RenameAsTheCommandDoes() {
    const bool backups = ChildRole().section(u':', 0, 0) == QStringLiteral("backups");
    const QString to = ChildRole().section(u':', 1);
    QString reason;
    if (!RenameFarmFiles(QStringLiteral("Hill"), to, backups, &reason)) return;
    if (backups) {
      JobProgress progress;
      (void)RenameFarmBackups(QStringLiteral("Hill"), to, progress, &reason);
      EndFarmRename(to);
    }
  }

  // The farm Hill afresh, with two backups; answers its files.
  std::map<QString, QByteArray> FreshFarm() {
    for (const char* folder : {"Databases", "Media", "Backups"}) QDir(app_ + folder).removeRecursively();
    AppFolderFarmTest::SetUp();
    for (const char* name : {"Hill_20210305_140709.bdb", "Hill_20220101_000001.bdb"}) {
      QFile file(app_ + QStringLiteral("Backups/") + name);
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write(name);
    }
    return AllFiles();
  }

  // Kills the copy's rename of Hill to `to` at `place`, then makes what it left look as
  // it does to the next start: nothing can still be writing the scratch file of a marker.
  bool KillRenameAt(const StopPlace& place, bool backups, const QString& to) {
    if (!KillCopyAt(place, (backups ? QStringLiteral("backups:") : QStringLiteral("files:")) + to)) return false;
    for (const QString& name : QDir(app_ + QStringLiteral("Databases")).entryList(QDir::Files | QDir::Hidden)) {
      if (IsWholeFileScratchName(name) && !MakeAbandoned(app_ + QStringLiteral("Databases/") + name)) return false;
    }
    return true;
  }

  // The files of the application folder once the rename from Hill to `to` is whole.
  static std::map<QString, QByteArray> Renamed(const std::map<QString, QByteArray>& files, const QString& to,
                                               bool backups) {
    std::map<QString, QByteArray> renamed;
    for (const auto& [name, content] : files) {
      QString moved = name;
      if (name == QStringLiteral("Databases/Hill.db")) moved = QStringLiteral("Databases/") + to + QStringLiteral(".db");
      if (name.startsWith(QStringLiteral("Media/Hill/"))) moved = QStringLiteral("Media/") + to + name.mid(10);
      if (backups && name.startsWith(QStringLiteral("Backups/Hill_")))
        moved = QStringLiteral("Backups/") + to + name.mid(12);
      renamed[moved] = content;
    }
    return renamed;
  }

  QString App() const { return QFileInfo(app_).canonicalFilePath() + u'/'; }
  QString Marker(const QString& to) const { return App() + QStringLiteral("Databases/.") + to.toLower() + ".renaming"; }
};

TEST_F(FarmRenameKillTest, ARenameKilledAtAnyStepIsCompletedAtTheNextStart) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  const QString app = App();
  const QString marker = Marker(QStringLiteral("Dale"));
  const struct {
    const char* step;
    StopPlace place;
    bool backups;
    bool renamed;  // the rename is under way, so the start completes it
    QString to = QStringLiteral("Dale");
  } steps[] = {
      {"marker", {marker, 1}, false, false},
      {"database", {app + QStringLiteral("Databases/Dale.db")}, false, true},
      {"media", {app + QStringLiteral("Media/Dale")}, false, true},
      {"marker's removal", {marker, 2}, false, true},
      {"database", {app + QStringLiteral("Databases/Dale.db")}, true, true},
      {"media", {app + QStringLiteral("Media/Dale")}, true, true},
      {"first backup", {app + QStringLiteral("Backups/Dale_20210305_140709.bdb")}, true, true},
      {"second backup", {app + QStringLiteral("Backups/Dale_20220101_000001.bdb")}, true, true},
      {"marker's removal", {marker, 2}, true, true},
      // A change of case only: a backup already under its new name is done.
      {"database", {app + QStringLiteral("Databases/HILL.db")}, true, true, QStringLiteral("HILL")},
      {"first backup", {app + QStringLiteral("Backups/HILL_20210305_140709.bdb")}, true, true, QStringLiteral("HILL")},
      {"second backup", {app + QStringLiteral("Backups/HILL_20220101_000001.bdb")}, true, true, QStringLiteral("HILL")},
      {"marker's removal", {Marker(QStringLiteral("HILL")), 2}, true, true, QStringLiteral("HILL")},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(std::string(s.step) + " of the rename to " + s.to.toStdString() + (s.backups ? ", with the backups" : ""));
    const auto before = FreshFarm();
    ASSERT_TRUE(KillRenameAt(s.place, s.backups, s.to));
    EXPECT_EQ(FinishInterruptedRenames(), QStringList());
    RemoveAbandonedScratch();
    EXPECT_EQ(AllFiles(), s.renamed ? Renamed(before, s.to, s.backups) : before);
  }
}

// A rename killed once its marker was written, then the application folder copied as a
// copy that keeps no times makes it, or the database only re-timed: the start completes
// the rename as it would have on the folder as it was. A marker of an earlier program,
// which recorded the database's inode, size and time alone, is completed after a re-time;
// after such a copy the rename is undone, saying that the marker cannot tell the copy.
TEST_F(FarmRenameKillTest, ARenameKilledThenCopiedOrRetimedEndsAsItWouldHave) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  const struct {
    const char* what;
    bool earlierMarker;
    bool copied;  // else re-timed
    bool completed;
  } cases[] = {
      {"the folder copied with new times", false, true, true},
      {"the database re-timed", false, false, true},
      {"an earlier program's marker, the folder copied with new times", true, true, false},
      {"an earlier program's marker, the database re-timed", true, false, true},
  };
  const QString marker = Marker(QStringLiteral("Dale"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto before = FreshFarm();
    ASSERT_TRUE(KillRenameAt({App() + QStringLiteral("Databases/Dale.db")}, false, QStringLiteral("Dale")));
    RemoveAbandonedScratch();
    if (c.earlierMarker) {
      QFile file(marker);
      ASSERT_TRUE(file.open(QIODevice::ReadOnly));
      QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
      file.close();
      ASSERT_TRUE(object.contains(QStringLiteral("databaseContent")));
      object.remove(QStringLiteral("databaseContent"));
      PlantFile(marker, QJsonDocument(object).toJson());
      ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0644), 0);
    }
    if (c.copied) {
      ASSERT_TRUE(CopyFolderWithNewTimesIntoPlace(app_));
    } else {
      ASSERT_TRUE(ChangeTimeOf(FarmDatabasePath(QStringLiteral("Hill"))));
    }
    const QStringList said = FinishInterruptedRenames();
    if (c.completed) {
      EXPECT_EQ(said, QStringList());
    } else {
      ASSERT_EQ(said.size(), 1);
      EXPECT_TRUE(said[0].contains(QStringLiteral("was undone")) &&
                  said[0].contains(FarmDatabasePath(QStringLiteral("Hill")) +
                                   QStringLiteral(" cannot be told for the database the rename began with")) &&
                  said[0].contains(QStringLiteral("a copy of the folder with new file times")))
          << said[0].toStdString();
    }
    EXPECT_EQ(AllFiles(), c.completed ? Renamed(before, QStringLiteral("Dale"), false) : before);
    EXPECT_FALSE(QFileInfo::exists(marker));
  }
}

// A rename of Hill to Dale killed once its database moved, its media folder still under
// the old name: the restore of a backup of Hill and the open of Dale settle the rename
// first, so that Dale's pictures (one added since the backup among them) go with Dale and
// are never set aside or swept as Hill's. While the other name's farm is busy the
// restore is refused, naming the rename, and nothing moves.
TEST_F(FarmRenameKillTest, ARestoreOrAnOpenSettlesTheRenamePendingFirst) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  const QString app = App();
  for (const bool restore : {true, false}) {
    SCOPED_TRACE(restore ? "restore of Hill" : "open of Dale");
    FreshFarm();
    JobProgress progress;
    QString archive, error;
    ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok);
    const QStringList backupRows = Rows(FarmDatabasePath(QStringLiteral("Hill")));
    auto backupMedia = Files(app + QStringLiteral("Media/Hill"));
    backupMedia.erase(QStringLiteral("Thumbs.db"));  // backups leave it out
    ASSERT_TRUE(KillRenameAt({app + QStringLiteral("Media/Dale")}, false, QStringLiteral("Dale")));
    WriteMedia(QStringLiteral("Hill/added.jpg"), 900, 41);
    const auto daleMedia = Files(app + QStringLiteral("Media/Hill"));
    const QStringList daleRows = Rows(FarmDatabasePath(QStringLiteral("Dale")));

    FarmLock held;
    if (restore) {
      ASSERT_EQ(TryLockFarm(DatabasesFolder(), QStringLiteral("Dale"), &held), FarmLockResult::Taken);
      const auto before = AllFiles();
      EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Failed);
      EXPECT_TRUE(error.contains(QStringLiteral("rename of Hill to Dale"))) << error.toStdString();
      EXPECT_EQ(AllFiles(), before);
      held.Release();
      EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Ok) << error.toStdString();
      EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Hill"))), backupRows);
      EXPECT_EQ(Files(app + QStringLiteral("Media/Hill")), backupMedia);
    } else {
      // The open holds the farm's lock when it asks.
      ASSERT_EQ(TryLockFarm(DatabasesFolder(), QStringLiteral("Dale"), &held), FarmLockResult::Taken);
      const FarmObstacle obstacle = FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Dale"));
      EXPECT_FALSE(obstacle) << obstacle.reason.toStdString();
      held.Release();
      EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("Media/Hill")));
    }
    EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Dale"))), daleRows);
    EXPECT_EQ(Files(app + QStringLiteral("Media/Dale")), daleMedia);
    EXPECT_FALSE(QFileInfo::exists(Marker(QStringLiteral("Dale"))));
  }
}

TEST_F(FarmRenameKillTest, AMarkerThatCannotBeFollowedIsLeftAndSaid) {
  // The rename's new names are taken by another farm, or the marker names a farm that is
  // not the farm of its name: nothing moves.
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 1));
  const auto plant = [&](const QString& name, const QByteArray& json) {
    QFile file(DatabasesFolder() + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json);
  };
  plant(QStringLiteral(".dale.renaming"), R"({"from": "Hill", "to": "Dale", "backups": false})");
  plant(QStringLiteral(".vale.renaming"), R"({"from": "Hill", "to": "Dale", "backups": false})");
  const auto before = AllFiles();
  const QStringList left = FinishInterruptedRenames();
  ASSERT_EQ(left.size(), 2) << left.join(u'\n').toStdString();
  EXPECT_TRUE(left.filter(QStringLiteral("Dale.db")).size() == 1) << left.join(u'\n').toStdString();
  EXPECT_TRUE(left.filter(QStringLiteral(".vale.renaming")).size() == 1) << left.join(u'\n').toStdString();
  EXPECT_EQ(AllFiles(), before);
}

// A marker an earlier program left for a rename whose media folder could not follow
// (a folder of the new name was in the way): the farm keeps its old name whole, wherever
// the database was when that program ended, and the marker goes.
TEST_F(FarmRenameKillTest, ARenameWhoseMediaCannotFollowIsUndoneAtTheStart) {
  WriteMedia(QStringLiteral("Dale/left.jpg"), 10, 9);
  const auto before = AllFiles();
  for (const bool databaseMoved : {false, true}) {
    SCOPED_TRACE(databaseMoved ? "the database had its new name" : "the database had its old name");
    QFile marker(DatabasesFolder() + QStringLiteral(".dale.renaming"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.write(R"({"from": "Hill", "to": "Dale", "backups": false})");
    marker.close();
    if (databaseMoved) {
      ASSERT_TRUE(RenameNoReplace(FarmDatabasePath("Hill"), FarmDatabasePath("Dale")));
    }

    const QStringList left = FinishInterruptedRenames();
    ASSERT_EQ(left.size(), 1) << left.join(u'\n').toStdString();
    EXPECT_TRUE(left.front().contains(FarmMediaFolder("Dale"))) << left.front().toStdString();
    EXPECT_EQ(AllFiles(), before);
    EXPECT_EQ(FinishInterruptedRenames(), QStringList()) << "said once";
  }
}

// The start that cannot take a lock the rename needs (the reminders program is changing
// the farm) says so, and a later one completes it.
TEST_F(FarmRenameKillTest, ARenameLeftForALaterStartIsSaid) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  for (const char* held : {"Hill", "Dale"}) {
    SCOPED_TRACE(held);
    const auto before = FreshFarm();
    ASSERT_TRUE(KillRenameAt({App() + QStringLiteral("Media/Dale")}, false, QStringLiteral("Dale")));
    const auto killed = AllFiles();
    FarmLock lock;
    ASSERT_EQ(TryLockFarm(DatabasesFolder(), QString::fromLatin1(held), &lock), FarmLockResult::Taken);
    const QStringList left = FinishInterruptedRenames();
    lock.Release();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.front().contains(QStringLiteral("Hill")) && left.front().contains(QStringLiteral("Dale")))
        << left.front().toStdString();
    EXPECT_EQ(AllFiles(), killed);

    EXPECT_EQ(FinishInterruptedRenames(), QStringList());
    RemoveAbandonedScratch();
    EXPECT_EQ(AllFiles(), Renamed(before, QStringLiteral("Dale"), false));
  }
}

// The user renames the farm as the list shows it while a killed rename of it is still
// pending: the new rename is the last word, and no later start undoes it.
TEST_F(FarmRenameKillTest, ANewRenameSettlesTheRenamePendingForTheFarm) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  const QString app = App();
  const struct {
    const char* step;
    StopPlace place;
    bool backups;
    const char* shown;  // the farm's name in the list after the kill
    const char* to;     // the user's new rename
  } cases[] = {
      {"media", {app + QStringLiteral("Media/Dale")}, false, "Dale", "Hill"},
      {"media", {app + QStringLiteral("Media/Dale")}, false, "Dale", "Vale"},
      {"database", {app + QStringLiteral("Databases/Dale.db")}, false, "Hill", "Vale"},
      {"database", {app + QStringLiteral("Databases/Dale.db")}, false, "Hill", "Dale"},
      {"second backup", {app + QStringLiteral("Backups/Dale_20220101_000001.bdb")}, true, "Dale", "Hill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step) + ", then " + c.shown + " renamed " + c.to);
    const auto before = FreshFarm();
    ASSERT_TRUE(KillRenameAt(c.place, c.backups, QStringLiteral("Dale")));
    RemoveAbandonedScratch();
    ASSERT_TRUE(QFile::exists(FarmDatabasePath(QString::fromLatin1(c.shown))));

    const QString shown = QString::fromLatin1(c.shown);
    const QString to = QString::fromLatin1(c.to);
    QString reason;
    ASSERT_TRUE(RenameFarmFiles(shown, to, c.backups, &reason)) << reason.toStdString();
    if (c.backups) {
      JobProgress progress;
      EXPECT_EQ(RenameFarmBackups(shown, to, progress, &reason), kJobSucceeded) << reason.toStdString();
      EndFarmRename(to);
    }
    const auto expected = Renamed(before, to, c.backups);
    EXPECT_EQ(AllFiles(), expected);
    EXPECT_EQ(FinishInterruptedRenames(), QStringList());
    EXPECT_EQ(AllFiles(), expected) << "the next start keeps the user's rename";
  }
}

// A rename killed part way, then a farm made under one of its names by a program that
// did not know: the start moves nothing of that farm and names it as what stands in the
// way, not the renamed farm's own database. Where the database had not moved yet, the
// rename is undone.
TEST_F(FarmRenameKillTest, AFarmMadeUnderOneOfTheNamesIsNamedAsTheObstacle) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  const struct {
    const char* step;
    StopPlace place;
    const char* made;   // the other farm
    const char* other;  // the renamed farm
    bool undone;
  } cases[] = {
      {"media", {App() + QStringLiteral("Media/Dale")}, "Hill", "Dale", false},
      {"database", {App() + QStringLiteral("Databases/Dale.db")}, "Dale", "Hill", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step);
    (void)FreshFarm();
    ASSERT_TRUE(KillRenameAt(c.place, false, QStringLiteral("Dale")));
    RemoveAbandonedScratch();
    ASSERT_TRUE(CreateFarm(QString::fromLatin1(c.made), 1));
    auto expected = AllFiles();
    if (c.undone) expected.erase(QStringLiteral("Databases/.dale.renaming"));
    const QStringList left = FinishInterruptedRenames();
    ASSERT_EQ(left.size(), 1);
    EXPECT_TRUE(left.front().contains(FarmDatabasePath(QString::fromLatin1(c.made)))) << left.front().toStdString();
    EXPECT_FALSE(left.front().contains(FarmDatabasePath(QString::fromLatin1(c.other)))) << left.front().toStdString();
    EXPECT_EQ(AllFiles(), expected);
  }
}

// A restore of the farm under its old name drops a rename killed before its database
// moved, as the user's own command on that name: no note is left to tell it at the next
// start as another program's doing.
TEST_F(FarmRenameKillTest, ARestoreUnderTheOldNameDropsTheRenameWithoutANote) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  const QString app = App();
  (void)FreshFarm();
  JobProgress progress;
  QString archive, error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok);
  ASSERT_TRUE(KillRenameAt({app + QStringLiteral("Databases/Dale.db")}, false, QStringLiteral("Dale")));
  RemoveAbandonedScratch();
  ASSERT_TRUE(QFileInfo::exists(Marker(QStringLiteral("Dale"))));

  EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Ok) << error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Marker(QStringLiteral("Dale"))));
  EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("Databases/.hill.notrenamed")));
  EXPECT_EQ(FinishInterruptedRenames(), QStringList());
}

// A rename killed once its marker was written, before the database moved, then the farm
// opened under its old name by another program of the same user: that open drops the
// rename, and the user's next start says so once, naming both names, and never again.
// A file at the note's name that no program of this user wrote (here this user's own
// link to a note naming another rename) is neither believed nor followed nor removed:
// the note takes another name.
TEST_F(FarmRenameKillTest, ARenameDroppedByAnOpenUnderItsOldNameIsSaidOnceAtTheNextStart) {
  if (IsStoppedCopy()) return RenameAsTheCommandDoes();
  const QString app = App();
  (void)FreshFarm();
  const QString forged = app + QStringLiteral("Other/forged-note");
  ASSERT_TRUE(QDir().mkpath(app + QStringLiteral("Other")));
  PlantFile(forged, R"({"from":"Hill","to":"Forged"})");
  ASSERT_TRUE(QFile::link(forged, app + QStringLiteral("Databases/.hill.notrenamed")));
  const auto before = AllFiles();
  ASSERT_TRUE(KillRenameAt({app + QStringLiteral("Databases/Dale.db")}, false, QStringLiteral("Dale")));
  RemoveAbandonedScratch();
  ASSERT_TRUE(QFileInfo::exists(Marker(QStringLiteral("Dale"))));

  FarmLock held;
  ASSERT_EQ(TryLockFarm(DatabasesFolder(), QStringLiteral("Hill"), &held), FarmLockResult::Taken);
  const FarmObstacle obstacle = FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill"));
  held.Release();
  EXPECT_FALSE(obstacle) << obstacle.reason.toStdString();
  EXPECT_FALSE(QFileInfo::exists(Marker(QStringLiteral("Dale"))));

  EXPECT_EQ(FinishInterruptedRenames(),
            QStringList{"The Acrefield 'Hill' was not renamed to 'Dale': the program that began the rename ended "
                        "before it was done, and another program of yours opened the farm under its old name "
                        "meanwhile. The farm keeps the name 'Hill'; choose Rename again to give it the new name."});
  EXPECT_EQ(FinishInterruptedRenames(), QStringList());
  EXPECT_EQ(AllFiles(), before);
  EXPECT_TRUE(QFileInfo(app + QStringLiteral("Databases/.hill.notrenamed")).isSymLink());
}

}  // namespace
