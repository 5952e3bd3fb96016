// The sub-folders of a shared application folder (Databases, Exports, Reports ...) as
// another user (kOtherUser) may leave them before this user's start, in a folder where
// only its top is made or where this user made the others already: a folder of that
// user's, a link into this user's home, a FIFO, a file of that user's. The start takes a
// folder only of a user who may change the farms kept there (in the group folder, any
// member); everything else is refused and named before anything is made, opened or
// written in it or through it, and no farm is made in, listed from, backed up into or
// restored into it.
#include "core/files/AbandonedScratch.h"
#include "core/files/FileNames.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/UserAccounts.h"
#include "core/settings/GeneralOptions.h"
#include "core/settings/SettingsStore.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FolderMoves.h"
#include "support/ActingUser.h"
#include "support/OtherUser.h"
#include "support/PlantedEntries.h"
#include "support/ScratchLeftovers.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the other user leaves at a sub-folder's name.
enum class Left { OthersFolder, LinkIntoHome, Fifo, OthersFile };
constexpr struct {
  const char* name;
  Left left;
} kLeft[] = {{"a folder of the other user's that everyone may write", Left::OthersFolder},
             {"a link to a folder in this user's home", Left::LinkIntoHome},
             {"a FIFO", Left::Fifo},
             {"a file of the other user's", Left::OthersFile}};

class SharedSubFolders : public testing::Test {
 protected:
  void SetUp() override {
    if (!CanBeOtherUser()) GTEST_SKIP() << "another user needs a test run as root";
    // The other user reaches the shared folder, as on any computer where it could leave
    // something there.
    ASSERT_EQ(::chmod(QFile::encodeName(TestHome()).constData(), 0711), 0);
    home_ = TestHome() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(home_));
    PlantFile(home_ + QStringLiteral("/Animals_Email.html"), "this user's own list");
    PlantFile(home_ + QStringLiteral("/Dale.db"), "not a farm of the application folder");
    before_ = Entries(home_);
  }

  // A fresh shared application folder of `kind`, with its sub-folders made by this user
  // when `subFoldersMade`, stored as the application folder.
  void MakeApplicationFolder(SharedFolderKind kind, bool subFoldersMade) {
    QDir(TestHome() + QStringLiteral("/shared")).removeRecursively();
    app_ = TestHome() + QStringLiteral("/shared/AcrefieldManager/");
    ASSERT_TRUE(QDir().mkpath(app_));
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app_).constData(), kind));
    if (subFoldersMade) {
      for (const char16_t* sub : ApplicationSubFolders) ASSERT_TRUE(QDir(app_).mkdir(QString::fromUtf16(sub)));
    }
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
  }

  // Leaves `left` at `path` as the other user would (removing what this user made there).
  void Leave(const QString& path, Left left) {
    QDir(path).removeRecursively();
    const QByteArray name = QFile::encodeName(path);
    switch (left) {
      case Left::OthersFolder:
        ASSERT_EQ(::mkdir(name.constData(), 0777), 0);
        ASSERT_EQ(::chmod(name.constData(), 0777), 0);
        ASSERT_EQ(::lchown(name.constData(), kOtherUser, kOtherUser), 0);
        break;
      case Left::LinkIntoHome:
        ASSERT_TRUE(PlantEntry(path, Plant::LinkToOwnFile, home_, {}));
        break;
      case Left::Fifo:
        ASSERT_TRUE(PlantEntry(path, Plant::Fifo, {}, {}));
        break;
      case Left::OthersFile:
        ASSERT_TRUE(PlantEntry(path, Plant::OthersFile, {}, "the other user's"));
        break;
    }
  }

  static void PlantFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(content), content.size());
  }

  // Every entry below `folder` (not following links) with its state.
  static std::map<QString, EntryState> Entries(const QString& folder) {
    std::map<QString, EntryState> entries;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                      QDir::NoDotAndDotDot | QDir::NoSymLinks))
      entries[name] = StateOf(folder + u'/' + name);
    return entries;
  }

  QString home_;  // this user's own folder, where a link leads
  std::map<QString, EntryState> before_;
  QString app_;
};

// Whether the start takes what the other user left: only its own folder in the group
// folder, whose members may all change the farms.
bool Taken(SharedFolderKind kind, Left left) { return kind == SharedFolderKind::Group && left == Left::OthersFolder; }

// Whether the start goes on without what the other user left, named: a link at a folder
// that may be kept elsewhere (Media, Backups), which is never followed.
bool PartMissing(const QString& sub, Left left) {
  return left == Left::LinkIntoHome && (sub == QLatin1String("Media") || sub == QLatin1String("Backups"));
}

std::string CaseName(SharedFolderKind kind, bool subFoldersMade, const QString& sub, const char* left) {
  return std::string(SharedFolderKindName(kind)) + (subFoldersMade ? ", sub-folders made" : ", only its top") + ", " +
         sub.toStdString() + ": " + left;
}

TEST_F(SharedSubFolders, TheStartTakesASubFolderOnlyOfAUserWhoMayChangeTheFarms) {
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const bool subFoldersMade : {false, true}) {
      for (const char16_t* subFolder : ApplicationSubFolders) {
        for (const auto& left : kLeft) {
          const QString sub = QString::fromUtf16(subFolder);
          SCOPED_TRACE(CaseName(kind, subFoldersMade, sub, left.name));
          MakeApplicationFolder(kind, subFoldersMade);
          const QString path = app_ + sub;
          Leave(path, left.left);
          const EntryState planted = StateOf(path);

          QString refusal;
          QStringList missing;
          const ApplicationFolderResult result = PrepareApplicationFolder({}, {}, &refusal, &missing);

          if (Taken(kind, left.left)) {
            EXPECT_EQ(result, ApplicationFolderResult::Ready);
            EXPECT_EQ(refusal, QString());
          } else if (PartMissing(sub, left.left)) {
            EXPECT_EQ(result, ApplicationFolderResult::Ready);
            EXPECT_EQ(refusal, QString());
            ASSERT_EQ(missing.size(), 1);
            EXPECT_TRUE(missing[0].contains(path)) << missing[0].toStdString();
          } else {
            EXPECT_EQ(result, ApplicationFolderResult::Refused);
            EXPECT_TRUE(refusal.contains(path)) << refusal.toStdString();
            if (left.left == Left::OthersFolder) {
              EXPECT_TRUE(refusal.contains(UserAccountName(kOtherUser))) << refusal.toStdString();
            }
          }
          EXPECT_EQ(StateOf(path), planted);
          if (left.left == Left::OthersFolder) {
            EXPECT_TRUE(QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
          }
          EXPECT_EQ(Entries(home_), before_);
        }
      }
    }
  }
}

// A sub-folder made by a user whose program wrote the group folder only through the
// group it held, which the account files do not give that user: the start cannot tell
// whether that user may change the farms, and says so, naming the group, rather than
// that the user may not.
TEST_F(SharedSubFolders, ASubFolderOfAUserWhoWritesOnlyThroughAGroupItsProgramHeldIsNamedWithTheGroup) {
  MakeApplicationFolder(SharedFolderKind::Group, false);
  const QString path = app_ + QStringLiteral("Media");
  // kFarmUser, whom the account files do not know, holds the folder's group.
  ASSERT_EQ(AsUser(kFarmUser, [&] { return ::mkdir(QFile::encodeName(path).constData(), 0775) == 0 ? 0 : 1; }), 0);
  struct stat made {};
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &made), 0);
  ASSERT_EQ(made.st_uid, kFarmUser.uid);

  QString refusal;
  EXPECT_EQ(PrepareApplicationFolder({}, {}, &refusal), ApplicationFolderResult::Refused);
  EXPECT_TRUE(refusal.contains(path)) << refusal.toStdString();
  EXPECT_TRUE(refusal.contains(GroupAccountName(kOtherUser))) << refusal.toStdString();
  EXPECT_FALSE(refusal.contains(QStringLiteral("may not change"))) << refusal.toStdString();
}

// The same left in the Databases folder while the program runs (after the user emptied
// the application folder): no new farm goes into it, and no farm in it or where it leads
// is offered.
TEST_F(SharedSubFolders, NoFarmIsMadeInOrListedFromADatabasesFolderThatIsRefused) {
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const auto& left : kLeft) {
      SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ": " + left.name);
      MakeApplicationFolder(kind, true);
      const QString databases = app_ + QStringLiteral("Databases");
      Leave(databases, left.left);
      if (left.left == Left::OthersFolder) {
        PlantFile(databases + QStringLiteral("/Dale.db"), "the other user's farm");
        const QByteArray dale = QFile::encodeName(databases + QStringLiteral("/Dale.db"));
        ASSERT_EQ(::lchown(dale.constData(), kOtherUser, kOtherUser), 0);
      }
      const EntryState planted = StateOf(databases);

      const FarmCreation made = CreateFarmDatabase(QStringLiteral("Hill"));
      const QStringList farms = ListFarmNames();
      // The lock of a farm there: its file is never made in or through what was left.
      FarmLock lock;
      const FarmLockResult locked = TryLockFarm(databases + u'/', QStringLiteral("Dale"), &lock);
      lock.Release();
      // A farm's file renamed there: nothing is renamed in or through what was left.
      QString why;
      const bool renamed =
          RenameNoReplace(databases + QStringLiteral("/Dale.db"), databases + QStringLiteral("/Hale.db"), &why);

      if (Taken(kind, left.left)) {
        EXPECT_EQ(made.result, FarmCreateResult::Created);
        EXPECT_EQ(farms.size(), 2);
        EXPECT_EQ(locked, FarmLockResult::Taken);
        continue;
      }
      EXPECT_EQ(locked, FarmLockResult::Failed);
      EXPECT_FALSE(renamed);
      if (left.left == Left::OthersFolder || left.left == Left::LinkIntoHome) {
        EXPECT_TRUE(why.contains(databases)) << why.toStdString();
      }
      EXPECT_EQ(made.result, FarmCreateResult::Refused);
      EXPECT_TRUE(made.refusal.contains(databases)) << made.refusal.toStdString();
      EXPECT_EQ(farms, QStringList());
      EXPECT_EQ(StateOf(databases), planted);
      if (left.left == Left::OthersFolder) {
        EXPECT_EQ(QDir(databases).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Dale.db")});
      }
      EXPECT_EQ(Entries(home_), before_);
    }
  }
}

// The same left at the backups folder, or at the Databases folder a restore takes the
// farm's lock in: the backup writes no archive, the listings list nothing there or where
// it leads (a backup put in the other user's folder included), the deletion of a backup
// removes nothing there, the move of the backups to a folder the user chose takes
// nothing from there, and the restore takes no lock there or where it leads; each names
// the folder.
TEST_F(SharedSubFolders, NoBackupListingOrRestoreGoesIntoASubFolderThatIsRefused) {
  enum class Job { Backup, Listing, FileListing, Deletion, Move, Restore };
  constexpr struct {
    Job job;
    const char* name;
  } kJobs[] = {{Job::Backup, ", Backups: "}, {Job::Listing, ", the listing's Backups: "},
               {Job::FileListing, ", the list filter's Backups: "}, {Job::Deletion, ", the deletion's Backups: "},
               {Job::Move, ", the moved Backups: "},
               {Job::Restore, ", the restore's Databases: "}};
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const auto& job : kJobs) {
      for (const auto& left : kLeft) {
        SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + job.name + left.name);
        MakeApplicationFolder(kind, true);
        // A move that went through stored the chosen folder as the backups folder.
        ASSERT_TRUE(QDir(TestHome() + QStringLiteral("/chosen")).removeRecursively());
        ASSERT_TRUE(SaveBackupsFolder(QString()));
        ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Hill")).result, FarmCreateResult::Created);
        JobProgress progress;
        QString error;
        const QString saved = TestHome() + QStringLiteral("/saved.bdb");
        if (job.job != Job::Backup) {
          QString archive;
          ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &archive, &error), ArchiveResult::Ok)
              << error.toStdString();
          QFile::remove(saved);
          ASSERT_TRUE(QFile::rename(archive, saved));
        }
        const QString path = app_ + (job.job == Job::Restore ? QStringLiteral("Databases") : QStringLiteral("Backups"));
        Leave(path, left.left);
        const QString planted = path + QStringLiteral("/Hill_20240301_120000.bdb");
        const bool listed = job.job != Job::Backup && job.job != Job::Restore;
        if (listed && left.left == Left::OthersFolder) {
          ASSERT_TRUE(QFile::copy(saved, planted));
        }
        const EntryState state = StateOf(path);

        std::vector<BackupListRow> rows;
        std::vector<UnreadBackup> unread;
        QStringList names;
        ArchiveResult result = ArchiveResult::Ok;
        switch (job.job) {
          case Job::Backup: result = BackupFarm(QStringLiteral("Hill"), QString(), progress, nullptr, &error); break;
          case Job::Listing: result = ListBackups(QStringLiteral("Hill"), &rows, &unread, progress, &error); break;
          case Job::FileListing:
            result = ListBackupFileNames(&names, &error) ? ArchiveResult::Ok : ArchiveResult::Failed;
            break;
          case Job::Deletion:
            result = RemoveBackup(QFileInfo(planted).fileName(), &error) ? ArchiveResult::Ok : ArchiveResult::Failed;
            break;
          case Job::Move: {
            MoveFilesParams move{kMoveBackups, {}, TestHome() + QStringLiteral("/chosen"), {}};
            result = MoveFiles(move, progress) == kJobSucceeded ? ArchiveResult::Ok : ArchiveResult::Failed;
            error = move.errorText;
            break;
          }
          case Job::Restore: result = RestoreFarm(QStringLiteral("Hill"), saved, progress, &error); break;
        }

        if (Taken(kind, left.left)) {
          EXPECT_EQ(result, ArchiveResult::Ok) << error.toStdString();
          continue;
        }
        EXPECT_EQ(result, ArchiveResult::Failed);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(rows.empty());
        EXPECT_TRUE(unread.empty());
        EXPECT_TRUE(names.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(TestHome() + QStringLiteral("/chosen")));
        EXPECT_EQ(StateOf(path), state);
        if (left.left == Left::OthersFolder) {
          EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                    listed ? QStringList{QFileInfo(planted).fileName()} : QStringList());
        }
        EXPECT_EQ(Entries(home_), before_);
      }
    }
  }
}

// The same left at a folder whose abandoned scratch files and folders a start clears:
// nothing is removed in it or where it leads, though what lies there has the scratch
// mark, is this user's own and was abandoned long ago.
TEST_F(SharedSubFolders, NoAbandonedScratchIsRemovedFromOrThroughASubFolderThatIsRefused) {
  const QString homeScratch = home_ + QStringLiteral("/.part-00000000000000a1");
  const QString homeScratchFolder = home_ + QStringLiteral("/.part-00000000000000a2");
  PlantFile(homeScratch, "this user's own");
  ASSERT_TRUE(QDir().mkpath(homeScratchFolder));
  for (const QString& path : {homeScratch, homeScratchFolder}) ASSERT_TRUE(MakeAbandoned(path));
  const auto homeBefore = Entries(home_);
  for (const SharedFolderKind kind : kSharedFolderKinds) {
    for (const char* sub : {"Temp", "Email", "Backups"}) {
      for (const auto& left : kLeft) {
        SCOPED_TRACE(std::string(SharedFolderKindName(kind)) + ", " + sub + ": " + left.name);
        MakeApplicationFolder(kind, true);
        const QString path = app_ + QLatin1String(sub);
        Leave(path, left.left);
        if (left.left == Left::OthersFolder) {
          // What this user left there before the other user took the folder over.
          PlantFile(path + QStringLiteral("/.part-00000000000000b1"), "this user's own");
          ASSERT_TRUE(QDir().mkpath(path + QStringLiteral("/.part-00000000000000b2")));
          for (const char* name : {"/.part-00000000000000b1", "/.part-00000000000000b2"})
            ASSERT_TRUE(MakeAbandoned(path + QLatin1String(name)));
        }
        const auto inside = Entries(path);

        const int files = RemoveAbandonedScratchFiles(path, IsWholeFileScratchName);
        const int folders = RemoveAbandonedScratchFolders(path + u'/');

        if (Taken(kind, left.left)) {
          EXPECT_EQ(files + folders, 2);
          continue;
        }
        EXPECT_EQ(files + folders, 0);
        EXPECT_EQ(Entries(path), inside);
        EXPECT_EQ(Entries(home_), homeBefore);
      }
    }
  }
}

}  // namespace
