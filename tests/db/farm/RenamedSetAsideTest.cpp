// Another user who may write Media or Databases of a shared application folder (a member
// of its group by the account files, or only through a group its program holds) puts
// something at the name a restore of the farm Vale moves Vale's files to before the
// restored ones take their places (".Vale.replaced" beside its pictures, ".Vale.db.replaced"
// beside its database): the farm Dale's pictures, which that user may not remove, or a
// file of its own. The farm's user (kFarmUser, acting) restores Vale: the restore refuses
// before anything moves, naming the entry, whose it is and who may remove it, and
// nothing is removed. So too when the other user swaps Dale's pictures in for Vale's
// once the restore set those aside: the restore ends, and removes neither; or swaps
// Dale's pictures or database in at Vale's own names while the restore runs, or before
// the next start finishes a killed one: nothing of Dale's is set aside or removed. In a
// folder no other user may write, what this user left at the name goes, as it always did.
#include "core/ProgressJob.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/UserAccounts.h"
#include "db/FarmUserFolder.h"
#include "db/KilledRestore.h"
#include "db/SqliteFile.h"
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
#include <optional>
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

  // What `path` is, with everything below it: byte for byte, entry for entry.
  static std::map<QString, EntryState> Whole(const QString& path) {
    auto whole = Tree(path);
    whole[QString()] = StateOf(path);
    return whole;
  }

  // The other user's two moves: what is at `at` to `movedTo`, then `dales` to `at`
  // (paths below the application folder); false when one failed.
  bool SwapIn(const TestUser& other, const QString& at, const QString& movedTo, const QString& dales) {
    return AsOther(other, [&] {
      const auto move = [&](const QString& from, const QString& to) {
        return ::rename(QFile::encodeName(app_ + from).constData(), QFile::encodeName(app_ + to).constData());
      };
      return move(at, movedTo) == 0 && move(dales, at) == 0 ? 0 : 1;
    });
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

// Each tree of the application folder `tree` (by path below it) as the moves of SwapIn
// leave it.
std::map<QString, EntryState> Swapped(const std::map<QString, EntryState>& tree, const QString& at,
                                      const QString& movedTo, const QString& dales) {
  const auto moved = [](const QString& path, const QString& from, const QString& to) -> std::optional<QString> {
    if (path == from) return to;
    if (path.startsWith(from + u'/')) return to + path.mid(from.size());
    return std::nullopt;
  };
  std::map<QString, EntryState> swapped;
  for (const auto& [path, state] : tree) {
    if (const auto away = moved(path, at, movedTo)) swapped[*away] = state;
    else if (const auto in = moved(path, dales, at)) swapped[*in] = state;
    else swapped[path] = state;
  }
  return swapped;
}

// The other user moves Vale's pictures or database away and Dale's to Vale's name the
// moment the restore of Vale wrote its marker, or moved the restored database in. Before
// the restored database is in, and after it for the pictures, the restore refuses: it
// sets aside and removes nothing, leaves the application folder as the other user left
// it (Vale's database back in its place), and says what it left at Vale's name, whose it
// is, why and who may remove it; the log names it too. A restored database that Dale's
// took the place of once it was in stays replaced, as the other user may replace any
// file there: nothing of Dale's is removed.
TEST_F(RenamedSetAside, ARestoreSetsAsideNothingOfAnotherFarmsSwappedInAtTheFarmsNames) {
  const struct {
    const char* what;
    const char* at;  // Vale's file or folder, where Dale's is put
    const char* movedTo;
    const char* dales;
    RestoreStep step;
    bool refused;
  } cases[] = {
      {"the pictures, once the marker is written", "Media/Vale", "Media/Vale-old", "Media/Dale", RestoreStep::Marked,
       true},
      {"the pictures, once the database is in", "Media/Vale", "Media/Vale-old", "Media/Dale",
       RestoreStep::DatabaseSwapped, true},
      {"the database, once the marker is written", "Databases/Vale.db", "Databases/Vale-old.db", "Databases/Dale.db",
       RestoreStep::Marked, true},
      {"the database, once the database is in", "Databases/Vale.db", "Databases/Vale-old.db", "Databases/Dale.db",
       RestoreStep::DatabaseSwapped, false},
  };
  for (const auto& c : cases) {
    for (const auto& other : kGroupWriters) {
      SCOPED_TRACE(std::string(c.what) + ", by " + other.name);
      ASSERT_NO_FATAL_FAILURE(MakeFarms());
      ASSERT_EQ(SqliteExec(app_ + QStringLiteral("Databases/Dale.db"),
                           "INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME) VALUES (900, 0, 'Dale''s ram')"),
                QString());
      ShareWithGroup("Media", other.group);
      ShareWithGroup("Databases", other.group);
      const QString at = QLatin1String(c.at);
      const auto dale = Whole(app_ + QLatin1String(c.dales));
      const auto expected = Swapped(Tree(app_), at, QLatin1String(c.movedTo), QLatin1String(c.dales));
      bool swapped = false;

      QString error;
      ArchiveResult restored = ArchiveResult::Failed;
      const QStringList logged = LoggedLines([&] {
        restored = Restore(&error, [&](RestoreStep step) {
          if (step == c.step) swapped = SwapIn(other.other, at, QLatin1String(c.movedTo), QLatin1String(c.dales));
        });
      });

      ASSERT_TRUE(swapped);
      EXPECT_EQ(Whole(app_ + at), dale);
      if (!c.refused) {
        EXPECT_EQ(restored, ArchiveResult::Ok) << error.toStdString();
        continue;
      }
      EXPECT_EQ(restored, ArchiveResult::Failed);
      EXPECT_EQ(Tree(app_), expected);
      const QString writer =
          other.group == kUnlistedGroup ? GroupAccountName(kUnlistedGroup) : UserAccountName(kOtherUser);
      for (const QString& named :
           {app_ + at, UserAccountName(kFarmUser.uid), writer, QStringLiteral("this user may remove it")})
        EXPECT_TRUE(error.contains(named)) << named.toStdString() << " in " << error.toStdString();
      EXPECT_EQ(logged.filter(app_ + at).size(), 1) << logged.join(u'\n').toStdString();
    }
  }
}

// A restore of Vale killed part way in a shared folder, and the other user's swap of
// Dale's pictures in at Vale's before the next start: the start settles the restore as
// it finds it and removes nothing of Dale's. Where it cannot finish the restore (its
// database, worked on since, has to keep the backup's pictures), it says what is in the
// way, and the restore waits.
TEST_F(RenamedSetAside, AKilledRestoreIsSettledWithoutRemovingAnotherFarmsPicturesSwappedIn) {
  const GroupWriter& other = kGroupWriters[0];
  const struct {
    const char* what;
    RestoreStep killAt;
    bool workedOn;  // the restored database was worked on since
    const char* at;
    int finished;
    const char* said;  // in the start's one line, or none
  } cases[] = {
      {"killed once its marker was written", RestoreStep::Marked, false, "Media/Vale", 0,
       "changed after the restore began"},
      {"killed once its database was in, worked on since", RestoreStep::DatabaseSwapped, true, "Media/Vale", 0,
       "Media/Vale"},
      {"killed once the pictures were in", RestoreStep::MediaSwapped, false, "Media/.Vale.replaced", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NO_FATAL_FAILURE(MakeFarms());
    ShareWithGroup("Media", other.group);
    ShareWithGroup("Databases", other.group);
    const auto dale = Whole(Media(QStringLiteral("Dale")));

    ASSERT_TRUE(KillRestoreAt(c.killAt, archive_, QStringLiteral("Vale")));
    if (c.workedOn) {
      ASSERT_EQ(SqliteExec(app_ + QStringLiteral("Databases/Vale.db"),
                           "INSERT INTO dbAnimals (AFID_ANI, MODIFIED, NAME) VALUES (900, 0, 'Lamb')"),
                QString());
    }
    const QString at = QLatin1String(c.at);
    ASSERT_TRUE(SwapIn(other.other, at, QStringLiteral("Media/Vale-old"), QStringLiteral("Media/Dale")));
    int finished = -1;
    QStringList said;
    const QStringList logged = LoggedLines([&] { said = FinishInterruptedRestores(&finished); });

    EXPECT_EQ(Whole(app_ + at), dale);
    EXPECT_EQ(finished, c.finished);
    if (c.said) {
      ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
      EXPECT_TRUE(said[0].contains(QLatin1String(c.said))) << said[0].toStdString();
    } else {
      EXPECT_EQ(said, QStringList());
      EXPECT_EQ(logged.filter(app_ + at).size(), 1) << logged.join(u'\n').toStdString();
    }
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
