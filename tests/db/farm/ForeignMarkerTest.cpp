// Markers in a folder every user of the computer may write: only the markers a user's own
// program wrote are acted on, one that its user's program could not have written for the
// farm it names holds nothing (the farm's owner is told, naming the file), and the names
// another user's pending rename still needs are refused to a rename as to a new farm.
#include "db/AppFolderFarm.h"

#include "core/files/FileNames.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "support/FolderEvents.h"
#include "support/OtherUser.h"

#include <QDirIterator>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class ForeignMarkerTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
    AppFolderFarmTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(LetOtherUsersFindTheFolder());
    for (const char* folder : {"Databases", "Media", "Temp"}) Share(QString::fromLatin1(folder), SharedFolderKind::Sticky);
  }

  // Hill's database and pictures made the other user's, as that user's own farm.
  void GiveHillToTheOtherUser() {
    QStringList paths{Database(), app_ + QStringLiteral("Media/Hill")};
    QDirIterator it(app_ + QStringLiteral("Media/Hill"), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) paths << it.next();
    for (const QString& path : paths)
      ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser), 0) << path.toStdString();
  }

  void Share(const QString& folder, SharedFolderKind kind) {
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app_ + folder).constData(), kind)) << folder.toStdString();
  }

  // `work` run by the other user, with the umask most users have.
  static int AsOther(const std::function<int()>& work) {
    return AsOtherUser([&] {
      ::umask(022);
      return work();
    });
  }

  // In a child: shows what was said, for the test's output; answers `code`.
  static int Said(const QStringList& said, int code) {
    std::fprintf(stderr, "said: %s\n", qPrintable(said.join(u'\n')));
    return code;
  }

  QString Database() const { return FarmDatabasePath(QStringLiteral("Hill")); }
  QString Marker(const char* name) const { return DatabasesFolder() + QLatin1String(name); }
  static QString Other() { return UserAccountName(kOtherUser); }

  // A restore marker as the program writes it, of a restore staged in `scratch`.
  static QByteArray RestoreMarker(const QString& farm, const QString& scratch) {
    return QStringLiteral(R"({"farm": "%1", "scratchFolder": "%2", "stagedDatabase": "%2/farm.db",
                             "stagedMedia": "%2/media", "hasMedia": false})")
        .arg(farm, scratch)
        .toUtf8();
  }
};

bool HasLineWith(const QStringList& said, const QString& a, const QString& b) {
  return !said.filter(a).filter(b).isEmpty();
}

// The other user links the farm lock file of the test's user (which every user may write,
// by design) under a marker's name and writes a restore or a rename into it, naming
// Hill: the owner's start neither swaps the other user's database in nor renames the
// farm, says what the file is, and the farm's commands go ahead.
TEST_F(ForeignMarkerTest, AMarkerLinkedToAnotherUsersFileIsNeverActedOn) {
  FarmLock lock;
  ASSERT_EQ(TryLockFarm(DatabasesFolder(), QStringLiteral("Vale"), &lock), FarmLockResult::Taken);
  lock.Release();
  const QString lockFile = FarmLockPath(DatabasesFolder(), QStringLiteral("Vale"));
  ASSERT_EQ(::chmod(QFile::encodeName(lockFile).constData(), 0666), 0);
  const QString scratch = app_ + QStringLiteral("Temp/.restore-abc123");
  const QStringList rows = Rows(Database());
  const auto media = Files(app_ + QStringLiteral("Media/Hill"));
  const QByteArray hill = [&] {
    QFile file(Database());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const struct {
    const char* marker;
    QByteArray content;
  } forgeries[] = {
      {".hill.restoring", RestoreMarker(QStringLiteral("Hill"), scratch)},
      {".zed.renaming", R"({"from": "Hill", "to": "Zed", "backups": false})"},
  };
  for (const auto& forgery : forgeries) {
    SCOPED_TRACE(forgery.marker);
    const QString marker = Marker(forgery.marker);
    ASSERT_EQ(AsOther([&] {
                // Its own database staged as a restore's, and the link written through.
                const bool restore = marker.endsWith(QStringLiteral(".restoring"));
                if (restore && !QDir().mkpath(scratch + QStringLiteral("/media"))) return 1;
                for (const auto& [name, content] : {std::pair{QStringLiteral("/farm.db"), hill},
                                                    std::pair{QStringLiteral("/.owner"), QByteArray()}}) {
                  QFile file(scratch + name);
                  if (restore && (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())) return 2;
                }
                if (::link(QFile::encodeName(lockFile).constData(), QFile::encodeName(marker).constData()) != 0)
                  return 3;
                QFile file(marker);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
                    file.write(forgery.content) != forgery.content.size())
                  return 4;
                return 0;
              }),
              0);
    const auto before = AllFiles();

    const QStringList said = FinishInterruptedFarmWork();
    EXPECT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(HasLineWith(said, marker, QStringLiteral("names of one file"))) << said.join(u'\n').toStdString();
    EXPECT_EQ(AllFiles(), before);
    EXPECT_EQ(Rows(Database()), rows);
    EXPECT_EQ(Files(app_ + QStringLiteral("Media/Hill")), media);
    EXPECT_FALSE(FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill")));
    EXPECT_FALSE(FarmCommandObstacle(FarmCommand::Restore, QStringLiteral("Hill")));

    ASSERT_TRUE(QFile::remove(marker));
    QDir(scratch).removeRecursively();
  }
}

// In a group folder the other user writes a rename marker of its own that names the test
// user's private farm, and starts the program: its start renames nothing (only the farm's
// owner may rename it), and the owner's start says the file holds nothing and who may
// remove it, while the farm's commands go ahead.
TEST_F(ForeignMarkerTest, ARenameMarkerNamingAnotherUsersFarmIsNotActedOnByItsWriter) {
  Share(QStringLiteral("Databases"), SharedFolderKind::Group);
  ASSERT_EQ(::chmod(QFile::encodeName(Database()).constData(), 0600), 0);
  const QString marker = Marker(".zed.renaming");
  ASSERT_EQ(AsOther([&] {
              QFile file(marker);
              if (!file.open(QIODevice::WriteOnly) || file.write(R"({"from": "Hill", "to": "Zed", "backups": false})") < 0)
                return 1;
              file.close();
              const QStringList said = FinishInterruptedRenames();
              if (said.size() != 1 || !said[0].contains(QStringLiteral("belongs to the user ") + UserAccountName(0)))
                return Said(said, 2);
              return QFileInfo::exists(Database()) && !QFileInfo::exists(FarmDatabasePath(QStringLiteral("Zed")))
                         ? 0
                         : 3;
            }),
            0);

  const QStringList said = FinishInterruptedFarmWork();
  ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said[0].startsWith(marker) && said[0].contains(Other() + QStringLiteral(" or an administrator")))
      << said[0].toStdString();
  EXPECT_TRUE(QFileInfo::exists(marker));
  EXPECT_EQ(NewFarmObstacle(QStringLiteral("Zed")), QString());
  QString reason;
  EXPECT_TRUE(RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), false, &reason)) << reason.toStdString();
}

// The test user's rename of Hill to Dale was killed before the media folder moved; the
// other user's rename of its farm Bee to Hill, and its new farm Hill, are refused: the
// pending rename still needs that media folder. Where the other user can read the marker
// (as the program writes it) it names the marker; where it cannot (as an earlier program
// wrote it under a private umask) the marker stands for its own name only, and the
// private media folder refuses them, as it does alone. The owner's start then finishes
// the rename.
TEST_F(ForeignMarkerTest, ARenameToTheOldNameOfAnotherUsersPendingRenameIsRefused) {
  const QStringList rows = Rows(Database());
  const auto media = Files(app_ + QStringLiteral("Media/Hill"));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Bee"), 1));
  ASSERT_EQ(::chown(QFile::encodeName(FarmDatabasePath(QStringLiteral("Bee"))).constData(), kOtherUser, kOtherUser), 0);
  ASSERT_TRUE(RenameNoReplace(Database(), FarmDatabasePath(QStringLiteral("Dale"))));
  ASSERT_EQ(::chmod(QFile::encodeName(app_ + QStringLiteral("Media/Hill")).constData(), 0700), 0);
  const QString marker = Marker(".dale.renaming");
  const QByteArray rename = QStringLiteral(R"({"from": "Hill", "to": "Dale", "backups": false, "database": "%1"})")
                                .arg(MarkedFileIdentity(FarmDatabasePath(QStringLiteral("Dale"))))
                                .toUtf8();
  for (const int mode : {0644, 0600, -1}) {
    SCOPED_TRACE(mode);
    QFile::remove(marker);
    if (mode >= 0) {
      PlantFile(marker, rename);
      ASSERT_EQ(::chmod(QFile::encodeName(marker).constData(), mode_t(mode)), 0);
    }
    const QString named = mode == 0644 ? marker : app_ + QStringLiteral("Media/Hill");
    const auto before = AllFiles();
    EXPECT_EQ(AsOther([&] {
                QString reason;
                if (RenameFarmFiles(QStringLiteral("Bee"), QStringLiteral("Hill"), false, &reason)) return 1;
                if (!reason.contains(named)) return Said({reason}, 2);
                const QString refusal = NewFarmObstacle(QStringLiteral("Hill"));
                return refusal.contains(named) ? 0 : Said({refusal}, 3);
              }),
              0);
    EXPECT_EQ(AllFiles(), before);
  }

  PlantFile(marker, rename);
  EXPECT_EQ(FinishInterruptedRenames(), QStringList());
  EXPECT_EQ(Rows(FarmDatabasePath(QStringLiteral("Dale"))), rows);
  EXPECT_EQ(Files(app_ + QStringLiteral("Media/Dale")), media);
  EXPECT_FALSE(QFileInfo::exists(marker));
}

// The other user's rename of its farm Glen to Dale was killed once the database moved,
// under the private umask with which the program before wrote its markers unreadable to
// others. To a third user the marker stands in the way of the farm of its own name only:
// New farms of any other name are made. The rename's old name is refused all the same,
// by the pictures the other user keeps under it.
TEST_F(ForeignMarkerTest, AnUnreadableRenameMarkerHoldsTheNameOfItsFileOnly) {
  const TestUser third{kOtherUser - 1, kOtherUser - 1, {}};
  const QString marker = Marker(".dale.renaming");
  const QString glen = app_ + QStringLiteral("Media/Glen");
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 1));
  ASSERT_EQ(::chown(QFile::encodeName(FarmDatabasePath(QStringLiteral("Dale"))).constData(), kOtherUser, kOtherUser), 0);
  ASSERT_EQ(AsOther([&] {
              ::umask(077);
              if (!QDir().mkpath(glen)) return 1;
              QFile picture(glen + QStringLiteral("/1.jpg"));
              QFile file(marker);
              const QByteArray rename = R"({"from": "Glen", "to": "Dale", "backups": false})";
              return picture.open(QIODevice::WriteOnly) && file.open(QIODevice::WriteOnly) &&
                             file.write(rename) == rename.size()
                         ? 0
                         : 2;
            }),
            0);
  ASSERT_EQ(QFileInfo(marker).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
  EXPECT_EQ(AsUser(third, [&] {
              for (const QString& farm : {QStringLiteral("Brandnew"), QStringLiteral("Vale")}) {
                if (const QString refusal = NewFarmObstacle(farm); !refusal.isEmpty()) return Said({refusal}, 1);
                if (CreateFarmDatabase(farm).result != FarmCreateResult::Created) return 2;
              }
              if (const QString refusal = NewFarmObstacle(QStringLiteral("DALE")); !refusal.contains(marker))
                return Said({refusal}, 3);
              if (const QString refusal = NewFarmObstacle(QStringLiteral("Glen")); !refusal.contains(glen))
                return Said({refusal}, 4);
              return 0;
            }),
            0);
}

// Markers of the other user that its program could not have written for the test user's
// farm Hill: an empty one, one not in the program's format, a restore of a farm it may
// not change, a delete or a rename of a farm it does not own. None holds the farm: its
// commands go ahead, and the owner's start names the file and who may remove it.
TEST_F(ForeignMarkerTest, AMarkerItsUsersProgramCouldNotHaveWrittenHoldsNothing) {
  const QString scratch = app_ + QStringLiteral("Temp/.restore-abc123");
  const struct {
    const char* marker;
    QByteArray content;
    mode_t farmMode;  // the farm's database
    const char* says;
  } markers[] = {
      {".hill.restoring", "", 0666, "it is empty"},
      {".hill.restoring", "{\"farm\": ", 0666, "not a restore this program can finish"},
      {".hill.restoring", RestoreMarker(QStringLiteral("Hill"), scratch), 0644, "may not change the farm"},
      {".hill.deleting", "", 0666, "it is empty"},
      {".hill.deleting", R"({"farm": "Hill", "database": "1:1"})", 0666, "belongs to the user"},
      {".zed.renaming", R"({"from": "Hill", "to": "Zed", "backups": false})", 0666, "belongs to the user"},
  };
  for (const auto& m : markers) {
    SCOPED_TRACE(std::string(m.marker) + " " + m.content.toStdString());
    ASSERT_EQ(::chmod(QFile::encodeName(Database()).constData(), m.farmMode), 0);
    const QString marker = Marker(m.marker);
    ASSERT_EQ(AsOther([&] {
                QFile file(marker);
                return file.open(QIODevice::WriteOnly) && file.write(m.content) == m.content.size() ? 0 : 1;
              }),
              0);
    for (const FarmCommand command : {FarmCommand::Open, FarmCommand::Rename, FarmCommand::Delete, FarmCommand::Restore})
      EXPECT_FALSE(FarmCommandObstacle(command, QStringLiteral("Hill"))) << int(command);
    EXPECT_EQ(NewFarmObstacle(QStringLiteral("Zed")), QString());
    const QStringList said = FinishInterruptedFarmWork();
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].startsWith(marker) && said[0].contains(QLatin1String(m.says)) &&
                said[0].contains(QStringLiteral("only the user %1 or an administrator may remove it").arg(Other())))
        << said[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(marker));
    EXPECT_EQ(Rows(Database()).isEmpty(), false);
    ASSERT_TRUE(QFile::remove(marker));
  }

  // Where only a file's owner may replace it, a command that writes a marker of that very
  // name fails before touching the farm, naming the file and who may remove it. (As the
  // administrator, the test user replaces it; the farm is the other user's here.)
  ASSERT_NO_FATAL_FAILURE(GiveHillToTheOtherUser());
  const QString marker = Marker(".hill.deleting");
  PlantFile(marker, QByteArray());
  const auto before = AllFiles();
  EXPECT_EQ(AsOther([&] {
              QString reason;
              if (DeleteAcrefieldFiles(QStringLiteral("Hill"), &reason) != 0) return 1;
              return reason.startsWith(marker) && reason.contains(QStringLiteral("only that user or an administrator"))
                         ? 0
                         : Said({reason}, 2);
            }),
            0);
  EXPECT_EQ(AllFiles(), before);
}

// Thousands of stale markers of another user's unfinished restores, and a few of this
// user's own that hold nothing: the start sums each kind up in a line naming the folder.
TEST_F(ForeignMarkerTest, ManyMarkersAreSummedUpInAFewLines) {
  constexpr int kStale = 3000;
  const QString scratch = app_ + QStringLiteral("Temp/.restore-abc123");
  ASSERT_EQ(AsOther([&] {
              for (int i = 0; i < kStale; ++i) {
                const QString farm = QStringLiteral("Farm%1").arg(i);
                const QByteArray content = RestoreMarker(farm, scratch);
                const int fd = ::open(QFile::encodeName(Marker(".") + farm.toLower() + QStringLiteral(".restoring")),
                                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                const bool written = fd >= 0 && ::write(fd, content.constData(), size_t(content.size())) == content.size();
                if (fd >= 0) ::close(fd);
                if (!written) return 1;
              }
              return 0;
            }),
            0);
  for (int i = 0; i < 5; ++i) PlantFile(Marker(".") + QStringLiteral("x%1.renaming").arg(i), "garbage");

  const QStringList said = FinishInterruptedFarmWork();
  ASSERT_EQ(said.size(), 2) << said.join(u'\n').left(2000).toStdString();
  EXPECT_TRUE(HasLineWith(said, DatabasesFolder(), QStringLiteral("%1 markers").arg(kStale)))
      << said.join(u'\n').toStdString();
  EXPECT_TRUE(HasLineWith(said, DatabasesFolder(), QStringLiteral("5 files"))) << said.join(u'\n').toStdString();
  EXPECT_TRUE(HasLineWith(said, Other(), QString::number(kStale))) << said.join(u'\n').toStdString();
}

// A hundred markers of each kind of another user's: each command of this user, and its
// start, opens each of them once at the most, while every one of them must know each
// pending rename and opens each rename marker.
TEST_F(ForeignMarkerTest, EachCommandReadsEachMarkerOnceAtTheMost) {
  constexpr int kEach = 100;
  ASSERT_EQ(AsOther([&] {
              for (int i = 0; i < kEach; ++i) {
                const QString farm = QStringLiteral("farm%1").arg(i);
                const QString scratch = app_ + QStringLiteral("Temp/.restore-abc123");
                for (const auto& [suffix, content] :
                     {std::pair{QStringLiteral(".restoring"), RestoreMarker(farm, scratch)},
                      std::pair{QStringLiteral(".renaming"),
                                QStringLiteral(R"({"from": "old%1", "to": "%2", "backups": false})").arg(i).arg(farm).toUtf8()},
                      std::pair{QStringLiteral(".deleting"),
                                QStringLiteral(R"({"farm": "%1", "database": "1:1"})").arg(farm).toUtf8()}}) {
                  QFile file(Marker(".") + farm + suffix);
                  if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) return 1;
                }
              }
              return 0;
            }),
            0);
  JobProgress progress;
  QString archive, error, reason;
  ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok);
  FolderEvents opens(DatabasesFolder(), IN_OPEN);
  const struct {
    const char* command;
    std::function<void()> run;
  } commands[] = {
      {"start", [] { (void)FinishInterruptedFarmWork(); }},
      {"open", [] { (void)FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill")); }},
      {"new", [] { EXPECT_EQ(CreateFarmDatabase(QStringLiteral("Vale")).result, FarmCreateResult::Created); }},
      {"rename", [&] { EXPECT_TRUE(RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), false, &reason)); }},
      {"delete", [&] { EXPECT_EQ(DeleteAcrefieldFiles(QStringLiteral("Dale"), &reason), 1); }},
      {"restore", [&] { EXPECT_EQ(RestoreFarm(QStringLiteral("Hill"), archive, progress, &error), ArchiveResult::Ok); }},
      {"the reminders' check", [] { (void)PendingFarmWork(DatabasesFolder(), QStringLiteral("Hill")); }},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.command);
    (void)opens.Take();
    command.run();
    std::map<QString, int> counts;
    for (const QString& name : opens.Take())
      if (name.startsWith(QStringLiteral(".farm"))) ++counts[name];
    int renames = 0;
    for (const auto& [name, count] : counts) {
      EXPECT_EQ(count, 1) << name.toStdString();
      if (name.endsWith(QStringLiteral(".renaming"))) ++renames;
    }
    EXPECT_EQ(renames, kEach);
  }
}

// A user's own farm that is read-only is still that user's to rename and delete.
TEST_F(ForeignMarkerTest, AUsersOwnReadOnlyFarmIsRenamedAndDeletedByThatUser) {
  ASSERT_NO_FATAL_FAILURE(GiveHillToTheOtherUser());
  ASSERT_EQ(::chmod(QFile::encodeName(Database()).constData(), 0444), 0);
  EXPECT_EQ(AsOther([&] {
              QString reason;
              if (!RenameFarmFiles(QStringLiteral("Hill"), QStringLiteral("Dale"), false, &reason)) return Said({reason}, 1);
              if (DeleteAcrefieldFiles(QStringLiteral("Dale"), &reason) != 1) return Said({reason}, 2);
              return 0;
            }),
            0);
  EXPECT_FALSE(QFileInfo::exists(FarmDatabasePath(QStringLiteral("Dale"))));
  EXPECT_FALSE(QFileInfo::exists(app_ + QStringLiteral("Media/Dale")));
  EXPECT_FALSE(QFileInfo::exists(Database()));
}

}  // namespace
