// Another user who may write Media or Databases of a shared application folder (a member
// of its group by the account files, or only through a group its program holds) puts
// something at the name a restore of the farm Vale moves Vale's files to before the
// restored ones take their places (".Vale.replaced" beside its pictures, ".Vale.db.replaced"
// beside its database): the farm Dale's pictures, which that user may not remove, or a
// file of its own. The farm's user (kFarmUser, acting) restores Vale: the restore refuses
// before anything moves, naming the entry, whose it is and who may remove it, and
// nothing is removed. So too when the other user swaps Dale's pictures in for Vale's
// once the restore set those aside: the restore ends, and removes neither. In a folder no
// other user may write, what this user left at the name goes, as it always did.
#include "core/ProgressJob.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/UserAccounts.h"
#include "db/FarmUserFolder.h"
#include "db/KilledRestore.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmSwap.h"
#include "support/LoggedLines.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class RenamedSetAside : public FarmUserFolderTest {
 protected:
  // A fresh application folder with the farms Vale and Dale and their pictures, and a
  // backup of Vale taken before Vale's pictures changed.
  void MakeFarms() {
    app_ = MakeApplicationFolderWithFarms({QStringLiteral("Vale"), QStringLiteral("Dale")});
    ASSERT_TRUE(QDir().mkpath(Media(QStringLiteral("Vale"))));
    ASSERT_TRUE(QDir().mkpath(Media(QStringLiteral("Dale/thumbs"))));
    WriteFile(Media(QStringLiteral("Vale/00000001.BMP")), "Vale's cow, backed up");
    JobProgress progress;
    QString error;
    ASSERT_EQ(BackupFarm(QStringLiteral("Vale"), QString(), progress, &archive_, &error), ArchiveResult::Ok)
        << error.toStdString();
    WriteFile(Media(QStringLiteral("Vale/00000002.BMP")), "Vale's ewe, added since");
    WriteFile(Media(QStringLiteral("Dale/00000001.BMP")), "Dale's cow");
    WriteFile(Media(QStringLiteral("Dale/thumbs/00000001.BMP")), "Dale's cow, small");
    // Dale's pictures are this user's: the other user may not remove them.
    for (const char* folder : {"Dale", "Dale/thumbs"})
      ASSERT_EQ(::chmod(QFile::encodeName(Media(QLatin1String(folder))).constData(), 02755), 0);
  }

  // Lets `group` write the application folder's `folder`, as in an office's shared folder.
  void ShareWithGroup(const char* folder, gid_t group) {
    const QByteArray path = QFile::encodeName(app_ + QLatin1String(folder));
    AsAdministrator([&] {
      ASSERT_EQ(::chown(path.constData(), kFarmUser.uid, group), 0);
      ASSERT_EQ(::chmod(path.constData(), 02775), 0);
    });
  }

  // Runs `work` as the other user `other`; false when it failed.
  bool AsOther(const TestUser& other, const std::function<int()>& work) {
    int answer = -1;
    AsAdministrator([&] { answer = AsUser(other, work); });
    return answer == 0;
  }

  QString Media(const QString& name) const { return app_ + QStringLiteral("Media/") + name; }

  // Every entry below `folder` with its state, by its path there; the farms' lock files,
  // which a restore may leave, left out.
  static std::map<QString, EntryState> Tree(const QString& folder) {
    std::map<QString, EntryState> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      if (!path.endsWith(QStringLiteral(".lock"))) entries[path.mid(folder.size())] = StateOf(path);
    }
    return entries;
  }

  ArchiveResult Restore(QString* error, const RestoreStepHook& atStep = {}) {
    JobProgress progress;
    return RestoreFarm(QStringLiteral("Vale"), archive_, progress, error, atStep);
  }

  QString app_;
  QString archive_;
};

TEST_F(RenamedSetAside, ARestoreRefusesWhatAnotherUserCouldHavePutAtTheNameItSetsTheFarmsFilesAsideTo) {
  enum class Put { DalesPictures, OthersFile, OwnLeftover };
  const struct {
    const char* name;
    const char* folder;  // that the other user may write, when any
    Put put;
    const char* at;
  } cases[] = {
      {"Dale's pictures renamed beside Vale's", "Media", Put::DalesPictures, "Media/.Vale.replaced"},
      {"a file of the other user's beside Vale's database", "Databases", Put::OthersFile,
       "Databases/.Vale.db.replaced"},
      {"a folder this user left beside Vale's pictures, no other user writing Media", nullptr, Put::OwnLeftover,
       "Media/.Vale.replaced"},
  };
  for (const auto& c : cases) {
    for (const auto& other : kGroupWriters) {
      if (!c.folder && &other != kGroupWriters) continue;
      SCOPED_TRACE(std::string(c.name) + ", by " + other.name);
      ASSERT_NO_FATAL_FAILURE(MakeFarms());
      const QString at = app_ + QLatin1String(c.at);
      if (c.folder) ShareWithGroup(c.folder, other.group);
      switch (c.put) {
        case Put::DalesPictures:
          ASSERT_TRUE(AsOther(other.other, [&] {
            return ::rename(QFile::encodeName(Media(QStringLiteral("Dale"))).constData(),
                            QFile::encodeName(at).constData());
          }));
          break;
        case Put::OthersFile:
          ASSERT_TRUE(AsOther(other.other, [&] {
            const int fd = ::open(QFile::encodeName(at).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            return fd >= 0 && ::write(fd, "the other user's", 16) == 16 && ::close(fd) == 0 ? 0 : 1;
          }));
          break;
        case Put::OwnLeftover:
          ASSERT_TRUE(QDir().mkpath(at));
          WriteFile(at + QStringLiteral("/00000009.BMP"), "left by a killed restore");
          break;
      }
      const auto before = Tree(app_);

      QString error;
      const ArchiveResult restored = Restore(&error);

      if (c.put == Put::OwnLeftover) {
        EXPECT_EQ(restored, ArchiveResult::Ok) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(at));
        EXPECT_EQ(Tree(Media(QStringLiteral("Vale"))).size(), 1u);
        continue;
      }
      EXPECT_EQ(restored, ArchiveResult::Failed);
      EXPECT_EQ(Tree(app_), before);
      const QString owner = UserAccountName(c.put == Put::DalesPictures ? kFarmUser.uid : kOtherUser);
      const QString writer =
          other.group == kUnlistedGroup ? GroupAccountName(kUnlistedGroup) : UserAccountName(kOtherUser);
      for (const QString& named : {at, owner, writer, QStringLiteral("this user may remove it")})
        EXPECT_TRUE(error.contains(named)) << named.toStdString() << " in " << error.toStdString();
    }
  }
}

// The other user swaps Dale's pictures in for Vale's at the name Vale's were set aside
// to, once the restored ones took their place: the restore ends, and leaves both, saying
// in the log what it left.
TEST_F(RenamedSetAside, ARestoreRemovesNothingSwappedInAtTheNameItSetTheFarmsPicturesAsideTo) {
  for (const auto& other : kGroupWriters) {
    SCOPED_TRACE(other.name);
    ASSERT_NO_FATAL_FAILURE(MakeFarms());
    ShareWithGroup("Media", other.group);
    const QString aside = Media(QStringLiteral(".Vale.replaced"));
    const QString movedAway = Media(QStringLiteral("Vale-old"));
    const auto dale = Tree(Media(QStringLiteral("Dale")));
    const auto vale = Tree(Media(QStringLiteral("Vale")));
    bool swapped = false;

    QString error;
    ArchiveResult restored = ArchiveResult::Failed;
    const QStringList logged = LoggedLines([&] {
      restored = Restore(&error, [&](RestoreStep step) {
        if (step != RestoreStep::MediaSwapped) return;
        swapped = AsOther(other.other, [&] {
          if (::rename(QFile::encodeName(aside).constData(), QFile::encodeName(movedAway).constData()) != 0) return 1;
          return ::rename(QFile::encodeName(Media(QStringLiteral("Dale"))).constData(),
                          QFile::encodeName(aside).constData());
        });
      });
    }).filter(aside);

    EXPECT_EQ(restored, ArchiveResult::Ok) << error.toStdString();
    ASSERT_TRUE(swapped);
    EXPECT_EQ(Tree(aside), dale);
    EXPECT_EQ(Tree(movedAway), vale);
    EXPECT_EQ(Tree(Media(QStringLiteral("Vale"))).size(), 1u);
    EXPECT_EQ(logged.size(), 1) << logged.join(u'\n').toStdString();
  }
}

// A restore killed once it set Vale's files aside, in a shared application folder whose
// Media and Databases the group may write: the next start finishes it, and what the
// restore set aside goes, told for Vale's by what the marker recorded of them. Dale's
// pictures stay, and the next restore finds nothing in its way.
TEST_F(RenamedSetAside, ARestoreKilledInASharedFolderIsFinishedAndWhatItSetAsideGoes) {
  const GroupWriter& other = kGroupWriters[0];
  for (RestoreStep killAt : {RestoreStep::DatabaseSwapped, RestoreStep::MediaSwapped}) {
    SCOPED_TRACE(int(killAt));
    ASSERT_NO_FATAL_FAILURE(MakeFarms());
    ShareWithGroup("Media", other.group);
    ShareWithGroup("Databases", other.group);
    const auto dale = Tree(Media(QStringLiteral("Dale")));

    ASSERT_TRUE(KillRestoreAt(killAt, archive_, QStringLiteral("Vale")));
    int finished = 0;
    EXPECT_EQ(FinishInterruptedRestores(&finished), QStringList());
    EXPECT_EQ(finished, 1);

    EXPECT_FALSE(QFileInfo::exists(Media(QStringLiteral(".Vale.replaced"))));
    EXPECT_FALSE(QFileInfo::exists(app_ + QStringLiteral("Databases/.Vale.db.replaced")));
    EXPECT_EQ(Tree(Media(QStringLiteral("Vale"))).size(), 1u) << "the backup's one picture";
    EXPECT_EQ(Tree(Media(QStringLiteral("Dale"))), dale);
    QString error;
    EXPECT_EQ(Restore(&error), ArchiveResult::Ok) << error.toStdString();
  }
}

}  // namespace
