// Work a killed program left pending on a farm (a restore, a rename, a delete part way)
// and the commands on the farm's files: every one of them is held off by it, and a
// killed delete is finished at the next start, so that the name is free again.
#include "db/AppFolderFarm.h"

#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "support/StopAtFile.h"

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
  // A marker this program cannot read still names the farm of its name.
  const struct {
    const char* suffix;
    const char* says;
  } kinds[] = {
      {".restoring", "a restore of it by the user "},
      {".deleting", "a delete of it by the user "},
      {".renaming", "a rename to "},
  };
  for (const auto& kind : kinds) {
    for (const QString& named : {hill, dale}) {
      SCOPED_TRACE(named.toStdString() + kind.suffix);
      const QString marker = DatabasesFolder() + u'.' + named.toLower() + QLatin1String(kind.suffix);
      QFile file(marker);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.close();
      const auto before = AllFiles();
      const auto refused = [&](const QString& reason) {
        return reason.contains(QLatin1String(kind.says)) ? testing::AssertionSuccess()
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

}  // namespace
