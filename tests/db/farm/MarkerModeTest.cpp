// Markers whose mode lets users other than their writer change them: those of the program
// before, written 0666 less the umask (0664 under the umask 002 of a group folder), and
// every file where the file system keeps no modes. Such a marker is still its writer's
// and holds its farm. Its writer's start finishes the work where no other user could
// have changed the marker (its group has no other member, or no other user can reach the
// folder); elsewhere it holds the farm and names the marker and what to check, until the
// marker is made its writer's alone.
#include "db/AppFolderFarm.h"
#include "db/KilledRestore.h"

#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "support/OtherUser.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Work { Restore, Rename, Delete };

const char* WorkName(Work work) {
  switch (work) {
    case Work::Restore: return "a restore";
    case Work::Rename: return "a rename";
    case Work::Delete: return "a delete";
  }
  return "";
}

class MarkerModeTest : public AppFolderFarmTest {
 protected:
  // Hill afresh, its work killed part way as the program before left it: a restore once
  // the restored database moved in, the farm's own pictures still in place; a rename to
  // Dale once the database moved, the pictures not; a delete once the database went, the
  // pictures not. Answers the marker, as the program before wrote it: without what that
  // program did not record, with `mode`, and with the group `group` when it is given.
  QString KillWork(Work work, mode_t mode, std::optional<gid_t> group) {
    for (const char* folder : {"Databases", "Media", "Backups", "Temp"}) QDir(app_ + folder).removeRecursively();
    AppFolderFarmTest::SetUp();
    rows_ = Rows(Database(QStringLiteral("Hill")));
    media_ = Files(app_ + QStringLiteral("Media/Hill"));
    QString marker;
    switch (work) {
      case Work::Restore: {
        JobProgress progress;
        QString archive, error;
        EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok);
        EXPECT_TRUE(QFile::remove(Database(QStringLiteral("Hill"))));
        EXPECT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
        QDir(app_ + QStringLiteral("Media/Hill")).removeRecursively();
        WriteMedia(QStringLiteral("Hill/now.jpg"), 5000, 21);
        EXPECT_TRUE(KillRestoreAt(RestoreStep::DatabaseSwapped, archive, QStringLiteral("Hill")));
        marker = RestoreMarkerPath(QStringLiteral("Hill"));
        QFile file(marker);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
        for (const char* key : {"farmDatabaseContent", "restoredDatabaseContent", "farmMediaListing",
                                "farmMediaContent"})
          object.remove(QLatin1String(key));
        file.close();
        EXPECT_TRUE(file.remove());
        PlantMarker(marker, object, mode);
        break;
      }
      case Work::Rename: {
        const QString dale = Database(QStringLiteral("Dale"));
        EXPECT_TRUE(RenameNoReplace(Database(QStringLiteral("Hill")), dale));
        marker = RenameMarkerPath(QStringLiteral("Dale"));
        PlantMarker(marker,
                    {{"from", "Hill"}, {"to", "Dale"}, {"backups", false},
                     {"database", MarkedFileIdentity(dale).section(u' ', 0, 0)}},
                    mode);
        break;
      }
      case Work::Delete: {
        const QString hill = Database(QStringLiteral("Hill"));
        marker = DeleteMarkerPath(QStringLiteral("Hill"));
        PlantMarker(marker, {{"farm", "Hill"}, {"database", MarkedFileIdentity(hill).section(u' ', 0, 0)}}, mode);
        EXPECT_TRUE(QFile::remove(hill));
        break;
      }
    }
    if (group) {
      EXPECT_EQ(::chown(QFile::encodeName(marker).constData(), uid_t(-1), *group), 0);
    }
    return marker;
  }

  // A marker written as the program before wrote it: with the mode the umask left it.
  static void PlantMarker(const QString& marker, const QJsonObject& object, mode_t mode) {
    PlantFile(marker, QJsonDocument(object).toJson());
    ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), mode), 0);
  }

  // The farms the work names, which it holds while it is pending.
  static QStringList Named(Work work) {
    return work == Work::Rename ? QStringList{QStringLiteral("Hill"), QStringLiteral("Dale")}
                                : QStringList{QStringLiteral("Hill")};
  }

  // The farm as the work leaves it once finished, and nothing of the work left over.
  void ExpectFinished(Work work) {
    switch (work) {
      case Work::Restore: {
        // Backups leave the picture cache out.
        auto backedUp = media_;
        backedUp.erase(QStringLiteral("Thumbs.db"));
        EXPECT_EQ(Rows(Database(QStringLiteral("Hill"))), rows_);
        EXPECT_EQ(Files(app_ + QStringLiteral("Media/Hill")), backedUp);
        break;
      }
      case Work::Rename:
        EXPECT_EQ(Rows(Database(QStringLiteral("Dale"))), rows_);
        EXPECT_EQ(Files(app_ + QStringLiteral("Media/Dale")), media_);
        EXPECT_FALSE(EntryThere(app_ + QStringLiteral("Media/Hill")));
        break;
      case Work::Delete:
        EXPECT_FALSE(EntryThere(app_ + QStringLiteral("Media/Hill")));
        EXPECT_EQ(NewFarmObstacle(QStringLiteral("Hill")), QString());
        break;
    }
    QStringList hidden = QDir(DatabasesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    hidden.removeIf([](const QString& name) { return !name.startsWith(u'.') || name.endsWith(QStringLiteral(".lock")); });
    EXPECT_EQ(hidden, QStringList());
    EXPECT_TRUE(QDir(app_ + QStringLiteral("Temp")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
  }

  static QString Database(const QString& farm) { return FarmDatabasePath(farm); }
  static void SetHomeMode(mode_t mode) { ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), mode), 0); }

  QStringList rows_;
  std::map<QString, QByteArray> media_;
};

// Where no other user could have changed it, the program before's marker is acted on as
// the program's own: its group holds no other user, or no other user reaches the folder.
TEST_F(MarkerModeTest, AMarkerOthersCouldNotHaveChangedIsFinishedWhateverItsMode) {
  const struct {
    const char* what;
    mode_t mode;
    bool othersReachTheFolder;
  } cases[] = {
      {"0664, its group this user's own", 0664, true},
      {"0666, in a folder only this user reaches", 0666, false},
  };
  for (const Work work : {Work::Restore, Work::Rename, Work::Delete}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(WorkName(work)) + ", " + c.what);
      // The user's own group has other members unless the test runs as the administrator.
      if (c.mode == 0664 && !CanBeOtherUser()) continue;
      const QString marker = KillWork(work, c.mode, std::nullopt);
      if (c.othersReachTheFolder) {
        ASSERT_NO_FATAL_FAILURE(LetOtherUsersFindTheFolder());
      } else {
        ASSERT_NO_FATAL_FAILURE(SetHomeMode(0700));
      }
      EXPECT_EQ(FinishInterruptedFarmWork().join(u'\n').toStdString(), "");
      ExpectFinished(work);
    }
  }
}

// Where another user could have changed it, the farm stays as the killed work left it and
// is held for this user and for others: the start names the marker, who could change it
// and what to do, and changes nothing; the open and New refuse the farms it names, and
// its scratch files stay. Made writable by its writer alone, the next start finishes it.
TEST_F(MarkerModeTest, AMarkerOthersCouldHaveChangedHoldsItsFarmUntilItIsMadeTheWritersAlone) {
  const struct {
    const char* what;
    mode_t mode;
    std::optional<gid_t> group;
    QString who;  // named as who could change it
  } cases[] = {
      {"0664, its group one of other users", 0664, gid_t(kOtherUser), UserAccountName(kOtherUser)},
      {"0666, in a folder other users reach", 0666, std::nullopt, QStringLiteral("every user of the computer")},
  };
  for (const Work work : {Work::Restore, Work::Rename, Work::Delete}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(WorkName(work)) + ", " + c.what);
      if (c.group && !CanBeOtherUser()) continue;
      const QString marker = KillWork(work, c.mode, c.group);
      ASSERT_NO_FATAL_FAILURE(LetOtherUsersFindTheFolder());
      const auto before = AllFiles();
      for (int start = 0; start < 2; ++start) {
        const QStringList said = FinishInterruptedFarmWork();
        ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
        EXPECT_TRUE(said[0].startsWith(marker) && said[0].contains(c.who) && said[0].contains(QStringLiteral("chmod go-w")))
            << said[0].toStdString();
        EXPECT_EQ(AllFiles(), before);
      }
      for (const QString& farm : Named(work)) {
        const FarmObstacle pending = PendingFarmWork(DatabasesFolder(), farm);
        EXPECT_TRUE(pending && pending.reason.contains(marker) && pending.reason.contains(QStringLiteral("chmod go-w")))
            << farm.toStdString() << ": " << pending.reason.toStdString();
        if (EntryThere(Database(farm))) {
          const FarmObstacle open = FarmCommandObstacle(FarmCommand::Open, farm);
          EXPECT_TRUE(open && open.reason.contains(marker)) << farm.toStdString() << ": " << open.reason.toStdString();
        } else {
          EXPECT_TRUE(NewFarmObstacle(farm).contains(marker)) << farm.toStdString();
        }
        if (CanBeOtherUser()) {
          EXPECT_EQ(AsOtherUser([&] { return PendingFarmWork(DatabasesFolder(), farm) ? 0 : 1; }), 0)
              << farm.toStdString() << " is not held for the other user";
        }
      }
      EXPECT_EQ(AllFiles(), before);

      ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), 0644), 0);
      EXPECT_EQ(FinishInterruptedFarmWork().join(u'\n').toStdString(), "");
      ExpectFinished(work);
    }
  }
}

}  // namespace
