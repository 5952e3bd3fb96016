// Work a killed program left pending on a farm (a restore, a rename, a delete part way)
// and the commands on the farm's files: every one of them is held off by it, and a
// killed delete is finished at the next start, so that the name is free again.
#include "db/AppFolderFarm.h"

#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "support/KillEveryCall.h"
#include "support/StopAtFile.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

#include <sys/stat.h>

namespace {

class FarmPendingTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    // The copy works on the farm its test made.
    if (IsStoppedCopy()) return;
    AppFolderFarmTest::SetUp();
  }
  QString App() const { return QFileInfo(app_).canonicalFilePath() + u'/'; }
};

TEST_F(FarmPendingTest, PendingWorkOnEitherNameHoldsOffEveryCommandOnTheFarm) {
  JobProgress progress;
  QString archive, error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok);
  const QString hill = QStringLiteral("Hill");
  const QString dale = QStringLiteral("Dale");
  // Markers as the program writes them, of work no start of this user has finished yet
  // (a rename of this user's that names the farm is settled by the command itself).
  const auto restore = [&](const QString& farm) {
    const QString scratch = App() + QStringLiteral("Temp/.restore-Ab12Cd");
    return QStringLiteral(R"({"farm": "%1", "scratchFolder": "%2", "stagedDatabase": "%2/farm.db",
                             "stagedMedia": "%2/media", "hasMedia": true})")
        .arg(farm, scratch);
  };
  const struct {
    const char* suffix;
    QStringList named;
    std::function<QString(const QString&)> content;
    const char* says;
  } kinds[] = {
      {".restoring", {hill, dale}, restore, "a restore of it is not finished"},
      {".deleting", {hill, dale},
       [](const QString& farm) { return QStringLiteral(R"({"farm": "%1", "database": "1:1"})").arg(farm); },
       "a delete of it is not finished"},
      {".renaming", {dale},
       [](const QString& farm) { return QStringLiteral(R"({"from": "Vale", "to": "%1"})").arg(farm); },
       "the rename of Vale to Dale"},
  };
  for (const auto& kind : kinds) {
    for (const QString& named : kind.named) {
      SCOPED_TRACE(named.toStdString() + kind.suffix);
      const QString marker = DatabasesFolder() + u'.' + named.toLower() + QLatin1String(kind.suffix);
      PlantFile(marker, kind.content(named).toUtf8());
      ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0644), 0);
      const auto before = AllFiles();
      const auto refused = [&](const QString& reason) {
        return reason.contains(QLatin1String(kind.says)) && reason.contains(marker)
                   ? testing::AssertionSuccess()
                   : testing::AssertionFailure() << reason.toStdString();
      };
      QString reason;
      EXPECT_FALSE(RenameFarmFiles(hill, dale, false, &reason));
      EXPECT_TRUE(refused(reason));
      EXPECT_TRUE(refused(NewFarmObstacle(named)));
      if (named == hill) {
        EXPECT_TRUE(refused(FarmCommandObstacle(FarmCommand::Open, hill).reason));
        EXPECT_EQ(DeleteAcrefieldFiles(hill, &reason), 0);
        EXPECT_TRUE(refused(reason));
        EXPECT_EQ(RestoreFarm(hill, archive, progress, &error), ArchiveResult::Failed);
        EXPECT_TRUE(refused(error));
      }
      EXPECT_EQ(AllFiles(), before);
      ASSERT_TRUE(QFile::remove(marker));
    }
  }
}

// A restore that makes the farm takes a media folder of its name that holds only empty
// folders, and is refused by one holding a file anywhere below it, naming the folder.
TEST_F(FarmPendingTest, ARestoreTakesAMediaFolderOfEmptyFoldersButNotOneHoldingFiles) {
  JobProgress progress;
  QString archive, error;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok);
  ASSERT_TRUE(QFile::remove(FarmDatabasePath(QStringLiteral("Hill"))));
  const QString media = app_ + QStringLiteral("Media/Hill");
  ASSERT_TRUE(QDir(media).removeRecursively());
  ASSERT_TRUE(QDir().mkpath(media + QStringLiteral("/thumbs/old")));
  PlantFile(media + QStringLiteral("/thumbs/old/1.jpg"), "a picture");
  const auto before = AllFiles();
  EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Failed);
  EXPECT_TRUE(error.contains(media) && error.contains(QStringLiteral("not empty"))) << error.toStdString();
  EXPECT_EQ(AllFiles(), before);

  ASSERT_TRUE(QFile::remove(media + QStringLiteral("/thumbs/old/1.jpg")));
  EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Ok) << error.toStdString();
  EXPECT_TRUE(QFileInfo::exists(FarmDatabasePath(QStringLiteral("Hill"))));
  EXPECT_TRUE(QFileInfo::exists(media + QStringLiteral("/1.jpg")));
}

// A delete killed once the farm's database was gone, and one killed before: the next
// start finishes the first (the media folder goes too) and keeps the second farm whole,
// saying so; either way no marker stays, and after the first a new farm may take the name.
TEST_F(FarmPendingTest, AKilledDeleteIsFinishedOrTheFarmKeptWholeAtTheNextStart) {
  if (IsStoppedCopy()) return (void)DeleteAcrefieldFiles(QStringLiteral("Hill"));
  const QString app = App();
  const auto before = AllFiles();
  for (const bool databaseGone : {false, true}) {
    SCOPED_TRACE(databaseGone ? "killed deleting the pictures" : "killed before the database went");
    const QString stopAt = app + (databaseGone ? QStringLiteral("Media/Hill/1.jpg") : QStringLiteral("Databases/Hill.db"));
    ASSERT_TRUE(KillCopyAt(stopAt, QStringLiteral("delete")));
    ASSERT_TRUE(QFileInfo::exists(DeleteMarkerPath(QStringLiteral("Hill"))));
    const QStringList said = FinishInterruptedFarmWork();
    if (databaseGone) {
      EXPECT_EQ(said, QStringList());
      EXPECT_FALSE(QFileInfo::exists(app + QStringLiteral("Media/Hill")));
      EXPECT_EQ(NewFarmObstacle(QStringLiteral("Hill")), QString());
      EXPECT_EQ(CreateFarmDatabase(QStringLiteral("Hill")).result, FarmCreateResult::Created);
    } else {
      ASSERT_EQ(said.size(), 1);
      EXPECT_TRUE(said[0].contains(QStringLiteral("the farm is kept whole"))) << said[0].toStdString();
      EXPECT_EQ(AllFiles(), before);
    }
    EXPECT_FALSE(QFileInfo::exists(DeleteMarkerPath(QStringLiteral("Hill"))));
    EXPECT_EQ(FinishInterruptedFarmWork(), QStringList());
  }
}

// A delete killed before its database went, or once it had gone, then the application
// folder copied as "cp -r" copies it (new inodes, new times) or a database put at the
// farm's name by hand: the start keeps whatever is there and says which database it is.
// The one the delete began with, copied, is the farm kept whole; once the delete had
// removed it, a database of the name, the very bytes put back included, is not; one of
// another size is not either. A marker of the program before, which recorded what the
// database held, is settled by that as before.
TEST_F(FarmPendingTest, AKilledDeleteTellsTheFarmsDatabaseFromOnePutThereAfter) {
  if (IsStoppedCopy()) return (void)DeleteAcrefieldFiles(QStringLiteral("Hill"));
  const QString app = App();
  const QString hill = FarmDatabasePath(QStringLiteral("Hill"));
  const QString marker = DeleteMarkerPath(QStringLiteral("Hill"));
  const auto bytesOf = [](const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  };
  const QByteArray original = bytesOf(hill);
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 400));
  const QByteArray another = bytesOf(FarmDatabasePath(QStringLiteral("Dale")));
  ASSERT_TRUE(!original.isEmpty() && !another.isEmpty() && another.size() != original.size());
  const auto putAtHill = [&](const QByteArray& bytes) {
    QFile::remove(hill);
    PlantFile(hill, bytes);
  };
  const char* const keptWhole = "before anything of the farm was deleted: the farm is kept whole";
  const char* const notIt = "is not the database the delete began with";
  const struct {
    const char* what;
    bool databaseGone;  // killed deleting the pictures, else before the database went
    std::function<void()> after;
    const char* says;
    const char* why;
  } cases[] = {
      {"the folder copied", false, [&] { ASSERT_TRUE(CopyFolderWithNewTimesIntoPlace(app)); }, keptWhole, ""},
      {"the deleted database put back, the folder copied", true,
       [&] {
         putAtHill(original);
         ASSERT_TRUE(CopyFolderWithNewTimesIntoPlace(app));
       },
       notIt, "the delete had removed that one before the program ended"},
      {"another farm's database put in its place", false, [&] { putAtHill(another); }, notIt,
       "what it holds differs"},
      {"a marker of the program before, the folder copied", false,
       [&] {
         QJsonObject object{{"farm", "Hill"}};
         MarkedDatabase::Take(QStringLiteral("Hill")).WriteTo(&object);
         PlantFile(marker, QJsonDocument(object).toJson());
         ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0644), 0);
         ASSERT_TRUE(CopyFolderWithNewTimesIntoPlace(app));
       },
       keptWhole, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    putAtHill(original);
    const QString stopAt = c.databaseGone ? app + QStringLiteral("Media/Hill/1.jpg") : hill;
    ASSERT_TRUE(KillCopyAt(stopAt, QStringLiteral("delete")));
    ASSERT_TRUE(QFileInfo::exists(marker));
    c.after();
    if (HasFatalFailure()) return;
    const auto before = AllFiles();
    const QStringList said = FinishInterruptedFarmWork();
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("The delete of Hill was not finished")) &&
                said[0].contains(QLatin1String(c.says)) && said[0].contains(QLatin1String(c.why)))
        << said[0].toStdString();
    if (c.says == notIt) {
      EXPECT_TRUE(said[0].contains(hill) && said[0].contains(QStringLiteral("left as they are")))
          << said[0].toStdString();
    }
    auto left = before;
    std::erase_if(left, [](const auto& file) { return file.first.endsWith(QStringLiteral(".deleting")); });
    EXPECT_EQ(AllFiles(), left);
    EXPECT_EQ(FinishInterruptedFarmWork(), QStringList());
  }
}

// A marker of this user's whose first 64 KiB record a rename or a delete of Hill, and
// whose whole text is no marker the program wrote: the start acts on no part of it and
// says why, leaving the farm and the marker as they are.
TEST_F(FarmPendingTest, AMarkerLongerThanAnyTheProgramWritesHoldsNothing) {
  QJsonObject deleted{{"farm", "Hill"}};
  MarkedDatabase::Take(QStringLiteral("Hill")).WriteTo(&deleted);
  const struct {
    const char* marker;
    QByteArray start;
  } markers[] = {
      {".dale.renaming", R"({"from": "Hill", "to": "Dale", "backups": false})"},
      {".hill.deleting", QJsonDocument(deleted).toJson()},
  };
  for (const auto& m : markers) {
    SCOPED_TRACE(m.marker);
    const QString marker = DatabasesFolder() + QLatin1String(m.marker);
    PlantFile(marker, m.start + QByteArray(64 * 1024, ' ') + "and more");
    ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0644), 0);
    const auto before = AllFiles();
    const QStringList said = FinishInterruptedFarmWork();
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].startsWith(marker) && said[0].contains(QStringLiteral("longer than any marker")))
        << said[0].toStdString();
    EXPECT_EQ(AllFiles(), before);
    ASSERT_TRUE(QFile::remove(marker));
  }
}

// Deletes of many farms killed before their databases went, and of two farms whose
// databases are not, or cannot be told for, the ones their deletes began with: the start
// keeps every farm whole and says so, the many in one line with their number and the
// first of their names, the two in a line each, saying which.
TEST_F(FarmPendingTest, ManyKilledDeletesAreSummedUpInOneLine) {
  constexpr int kMany = 40;
  const auto plantDelete = [&](const QString& farm, const MarkedDatabase& database) {
    const QString marker = DeleteMarkerPath(farm);
    QJsonObject object{{"farm", farm}};
    database.WriteTo(&object);
    PlantFile(marker, QJsonDocument(object).toJson());
    ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0644), 0);
  };
  for (int i = 0; i < kMany; ++i) {
    const QString farm = QStringLiteral("Farm%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(CreateFarm(farm, 1));
    plantDelete(farm, {MarkedFileIdentity(FarmDatabasePath(farm)), {}});
  }
  // Newer1: a marker of an earlier program, which recorded the size the database has and
  // another inode and time, as a copy of the folder without its times leaves them.
  // Newer2: the farm changed since its marker recorded it.
  ASSERT_TRUE(CreateFarm(QStringLiteral("Newer1"), 1));
  const QString size = MarkedFileIdentity(FarmDatabasePath(QStringLiteral("Newer1"))).section(u' ', 1, 1);
  plantDelete(QStringLiteral("Newer1"), {QStringLiteral("1:1 %1 0.0").arg(size), {}});
  ASSERT_TRUE(CreateFarm(QStringLiteral("Newer2"), 1));
  plantDelete(QStringLiteral("Newer2"), MarkedDatabase::Take(QStringLiteral("Newer2")));
  ASSERT_EQ(SqliteExec(FarmDatabasePath(QStringLiteral("Newer2")),
                       "INSERT INTO dbObjects (AFID_OBJ, AFID_XXX, TARGET, MODIFIED, ORIGINAL) "
                       "VALUES (7, 1, 1, 0, '/photos/a.jpg')"),
            QString());
  const auto before = AllFiles();

  const QStringList said = FinishInterruptedFarmWork();
  ASSERT_EQ(said.size(), 3) << said.join(u'\n').left(3000).toStdString();
  EXPECT_TRUE(said[0].startsWith(QStringLiteral("%1 deletes were not finished").arg(kMany)) &&
              said[0].contains(QStringLiteral("kept whole (Farm00, Farm01, ")) &&
              said[0].contains(QStringLiteral("Farm09 and %1 more)").arg(kMany - 10)))
      << said[0].toStdString();
  EXPECT_LT(said[0].size(), 400);
  const char* const newer[] = {"cannot be told for the database the delete began with",
                               "is not the database the delete began with"};
  for (int i = 1; i <= 2; ++i)
    EXPECT_TRUE(said[i].startsWith(QStringLiteral("The delete of Newer%1 ").arg(i)) &&
                said[i].contains(QLatin1String(newer[i - 1])) && said[i].contains(QStringLiteral("left as they are")))
        << said[i].toStdString();
  auto kept = before;
  std::erase_if(kept, [](const auto& file) { return file.first.endsWith(QStringLiteral(".deleting")); });
  EXPECT_EQ(AllFiles(), kept);
  EXPECT_EQ(FinishInterruptedFarmWork(), QStringList());
}

}  // namespace
