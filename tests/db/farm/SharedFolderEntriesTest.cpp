// What other users (or other programs) put among the entries of a shared application
// folder: links to folders outside it, folders and files of their own, pipes, and an
// entry swapped between a check and the act. The clean-up at a start, backups and
// restores act on this user's own entries only, reached without following a link, and
// leave everything else, inside the folder and out, as it was.
#include "db/AppFolderFarm.h"

#include "core/dates/Clock.h"
#include "core/files/AbandonedScratch.h"
#include "core/files/ScratchFolder.h"
#include "core/files/UserAccounts.h"
#include "db/farm/FarmArchive.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmSwap.h"
#include "support/OtherUser.h"

#include <QScopeGuard>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class SharedFolderEntriesTest : public AppFolderFarmTest {
 protected:
  void SetUp() override {
    AppFolderFarmTest::SetUp();
    victim_ = TestHome() + QStringLiteral("/victim");
    QDir().mkpath(victim_ + QStringLiteral("/inner"));
    PlantFile(victim_ + QStringLiteral("/letter.txt"), "the user's own letter");
    PlantFile(victim_ + QStringLiteral("/inner/photo.jpg"), "the user's own photo");
    victimFiles_ = Files(victim_);
  }

  QString Temp(const char* name) const { return app_ + QStringLiteral("Temp/") + QLatin1String(name); }
  QString Database() const { return FarmDatabasePath(QStringLiteral("Hill")); }

  static void Link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0)
        << at.toStdString();
  }
  static bool IsLink(const QString& path) { return QFileInfo(path).isSymLink(); }
  // Sets a folder's times long past, as a scratch folder that a job left long ago.
  static void MakeOld(const QString& path) {
    const struct timeval old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::lutimes(QFile::encodeName(path).constData(), old), 0);
  }

  // The farm's backup, as the program writes it.
  QString Backup() {
    JobProgress progress;
    QString path, error;
    EXPECT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error), ArchiveResult::Ok)
        << error.toStdString();
    return path;
  }

  // A restore of `archive` run in a child that is killed at `killAt`.
  static void RestoreKilledAt(const QString& archive, RestoreStep killAt) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      JobProgress progress;
      QString error;
      RestoreFarm(QStringLiteral("Hill"), archive, progress, &error, [killAt](RestoreStep step) {
        if (step == killAt) ::raise(SIGKILL);
      });
      ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
  }

  // The one scratch folder of a restore in Temp.
  QString RestoreScratch() const {
    const QStringList found =
        QDir(app_ + QStringLiteral("Temp")).entryList({QStringLiteral(".restore-*")}, QDir::Dirs | QDir::Hidden);
    return found.size() == 1 ? app_ + QStringLiteral("Temp/") + found.first() : QString();
  }

  QString victim_;
  std::map<QString, QByteArray> victimFiles_;
};

// A start removes the scratch folders that this user's killed jobs left, and nothing
// else: not a folder a link under a scratch folder's name leads to (it is neither
// emptied nor given an owner file), not what links inside this user's own scratch folder
// lead to, not another user's folder, and not a folder a job is still making.
TEST_F(SharedFolderEntriesTest, TheStartRemovesOnlyThisUsersOwnAbandonedScratchFolders) {
  Link(victim_, Temp(".restore-abc123"));
  Link(victim_, Temp(".backup-lnk456"));
  // This user's own abandoned folder, holding links out of it.
  const QString own = Temp(".restore-own789");
  QDir().mkpath(own + QStringLiteral("/media/deep"));
  PlantFile(own + QStringLiteral("/.owner"), {});
  PlantFile(own + QStringLiteral("/farm.db"), "staged");
  Link(victim_ + QStringLiteral("/letter.txt"), own + QStringLiteral("/media/linked.txt"));
  Link(victim_, own + QStringLiteral("/media/deep/folder"));
  // A folder holding a file but no owner file is not proven one the program made: it
  // stays, however old. An empty one holds nothing, and goes at once.
  const QString making = Temp(".backup-new012");
  QDir().mkpath(making);
  PlantFile(making + QStringLiteral("/farm.db"), "being removed");
  const QString empty = Temp(".backup-emp901");
  QDir().mkpath(empty);
  // One made long ago and never given its owner file.
  const QString stale = Temp(".backup-old345");
  QDir().mkpath(stale);
  MakeOld(stale);
  // Another user's folder, where that user can be.
  const QString others = Temp(".backup-oth678");
  if (CanBeOtherUser()) {
    QDir().mkpath(others);
    PlantFile(others + QStringLiteral("/farm.db"), "the other user's");
    ASSERT_EQ(::lchown(QFile::encodeName(others).constData(), kOtherUser, kOtherUser), 0);
    MakeOld(others);
  }

  RemoveAbandonedScratch();

  EXPECT_EQ(Files(victim_), victimFiles_);
  EXPECT_FALSE(QFileInfo::exists(victim_ + QStringLiteral("/.owner")));
  EXPECT_TRUE(IsLink(Temp(".restore-abc123")));
  EXPECT_TRUE(IsLink(Temp(".backup-lnk456")));
  EXPECT_FALSE(QFileInfo::exists(own));
  EXPECT_TRUE(QFileInfo(making).isDir());
  EXPECT_FALSE(QFileInfo::exists(empty));
  EXPECT_FALSE(QFileInfo::exists(stale));
  if (CanBeOtherUser()) {
    EXPECT_TRUE(QFileInfo::exists(others + QStringLiteral("/farm.db")));
  }
}

// A job's scratch folder is its own from its making: a link planted in Temp under any
// name is never written through, and what the job staged goes with it, whatever another
// user put under its name meanwhile.
TEST_F(SharedFolderEntriesTest, AScratchFolderIsMadeNewAndRemovedThroughItsOwnDescriptor) {
  QString path;
  {
    ScratchFolder scratch(QStringLiteral("backup"));
    ASSERT_TRUE(scratch.isValid());
    path = scratch.path();
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther), 0);
    PlantFile(scratch.filePath(QStringLiteral("farm.db")), "staged");
    // Another program moves the folder away and puts a folder of its own at the name.
    ASSERT_TRUE(QDir().rename(path, Temp(".moved")));
    QDir().mkpath(path);
    PlantFile(path + QStringLiteral("/theirs.txt"), "not the job's");
  }
  EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral("/theirs.txt")));
  EXPECT_TRUE(QDir(Temp(".moved")).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Another program swaps the scratch folder of a restore for a folder of its own, holding
// another database and pictures, once the restore checked what it staged: the farm gets
// the backup's database all the same, and no media folder, as the backup held none.
TEST_F(SharedFolderEntriesTest, ARestoreMovesInWhatItCheckedWhenItsScratchFolderIsSwapped) {
  ASSERT_TRUE(QDir(FarmMediaFolder(QStringLiteral("Hill"))).removeRecursively());
  const QString archive = Backup();
  const QStringList backedUp = Rows(Database());
  ASSERT_TRUE(CreateFarm(QStringLiteral("Dale"), 7));
  ASSERT_TRUE(QFile::remove(Database()));
  ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 2));
  const QStringList dale = Rows(FarmDatabasePath(QStringLiteral("Dale")));
  JobProgress progress;
  QString error;
  const ArchiveResult result = RestoreFarm(QStringLiteral("Hill"), archive, progress, &error, [&](RestoreStep step) {
    if (step != RestoreStep::Staged) return;
    const QString scratch = RestoreScratch();
    ASSERT_FALSE(scratch.isEmpty());
    ASSERT_TRUE(QDir().rename(scratch, Temp(".aside")));
    QDir().mkpath(scratch + QStringLiteral("/media"));
    PlantFile(scratch + QStringLiteral("/media/theirs.jpg"), "not the backup's");
    ASSERT_TRUE(QFile::copy(FarmDatabasePath(QStringLiteral("Dale")), scratch + QStringLiteral("/farm.db")));
  });
  ASSERT_EQ(result, ArchiveResult::Ok) << error.toStdString();
  EXPECT_EQ(Rows(Database()), backedUp);
  EXPECT_NE(Rows(Database()), dale);
  EXPECT_FALSE(QFileInfo::exists(FarmMediaFolder(QStringLiteral("Hill"))));
}

// What another program does in the backups folder once a backup wrote its archive,
// before the archive gets its name.
enum class Meddling { LinkAtArchive, LinkAtScratch, BackupsToLink, BackupsToOthersFolder };
struct BackupMeddling {
  Meddling what = Meddling::LinkAtArchive;
  QString backups;  // without a trailing '/'
  QString archive;  // the name the archive will take
  QString victim;   // this user's folder a link leads to
  QString scratch;  // the scratch file met
};
BackupMeddling g_meddling;

void MeddleWithTheBackup(const QString& scratch) {
  BackupMeddling& m = g_meddling;
  if (!m.scratch.isEmpty() || !scratch.startsWith(m.backups + u'/')) return;
  m.scratch = scratch;
  const QByteArray letter = QFile::encodeName(m.victim + QStringLiteral("/letter.txt"));
  const QByteArray backups = QFile::encodeName(m.backups);
  const QByteArray moved = QFile::encodeName(m.backups + QStringLiteral("-moved"));
  switch (m.what) {
    case Meddling::LinkAtArchive:
      ::symlink(letter.constData(), QFile::encodeName(m.backups + u'/' + m.archive).constData());
      break;
    case Meddling::LinkAtScratch:
      ::unlink(QFile::encodeName(scratch).constData());
      ::symlink(letter.constData(), QFile::encodeName(scratch).constData());
      break;
    case Meddling::BackupsToLink: {
      // The link leads to a folder of this user's that holds a file of the scratch's name.
      ::rename(backups.constData(), moved.constData());
      ::symlink(QFile::encodeName(m.victim).constData(), backups.constData());
      QFile file(m.victim + u'/' + QFileInfo(scratch).fileName());
      if (file.open(QIODevice::WriteOnly)) file.write("the user's own notes");
      break;
    }
    case Meddling::BackupsToOthersFolder:
      ::rename(backups.constData(), moved.constData());
      ::mkdir(backups.constData(), 0777);
      ::chmod(backups.constData(), 0777);
      if (CanBeOtherUser()) ::lchown(backups.constData(), kOtherUser, kOtherUser);
      break;
  }
}

// Another program puts a link at the archive's name or in the place of its scratch file,
// or swaps the backups folder for a link to a folder of this user's or for a folder of
// its own, while a backup writes: nothing is written through any of them, and a scratch
// file that is no longer the one written never becomes the archive.
TEST_F(SharedFolderEntriesTest, NothingABackupWritesGoesThroughWhatIsPutInItsFolderMeanwhile) {
  SetClockForTests(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)));
  SetScratchStepHookForTests(MeddleWithTheBackup);
  const auto restore = qScopeGuard([] {
    SetScratchStepHookForTests(nullptr);
    SetClockForTests(std::nullopt);
  });
  const QString backups = app_ + QStringLiteral("Backups");
  const QString archiveName = QStringLiteral("Hill_20240301_120000.bdb");
  constexpr struct {
    Meddling what;
    const char* name;
  } kCases[] = {{Meddling::LinkAtArchive, "a link at the archive's name"},
                {Meddling::LinkAtScratch, "a link in the place of the scratch file"},
                {Meddling::BackupsToLink, "the backups folder swapped for a link to this user's folder"},
                {Meddling::BackupsToOthersFolder, "the backups folder swapped for another user's folder"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    QDir(backups + QStringLiteral("-moved")).removeRecursively();
    QFile::remove(backups);
    QDir(backups).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(backups));
    g_meddling = {c.what, backups, archiveName, victim_, {}};

    JobProgress progress;
    QString path, error;
    const ArchiveResult result = BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error);

    ASSERT_FALSE(g_meddling.scratch.isEmpty()) << "the backup wrote no archive";
    const QString scratchName = QFileInfo(g_meddling.scratch).fileName();
    std::map<QString, QByteArray> victimFiles = victimFiles_;
    if (c.what == Meddling::BackupsToLink)
      victimFiles[scratchName] = QCryptographicHash::hash("the user's own notes", QCryptographicHash::Sha1);
    EXPECT_EQ(Files(victim_), victimFiles) << "nothing written or renamed through a link";
    QFile::remove(victim_ + u'/' + scratchName);
    OpenedArchive written;
    switch (c.what) {
      case Meddling::LinkAtArchive:
        // The link is replaced as an entry by the archive.
        ASSERT_EQ(result, ArchiveResult::Ok) << error.toStdString();
        EXPECT_FALSE(IsLink(path));
        EXPECT_TRUE(written.Open(path, &error)) << error.toStdString();
        break;
      case Meddling::LinkAtScratch:
        EXPECT_EQ(result, ArchiveResult::Failed);
        EXPECT_EQ(error, g_meddling.scratch + QStringLiteral(": another entry has taken the place of the archive "
                                                             "being written; it is left as it is"));
        EXPECT_TRUE(IsLink(g_meddling.scratch)) << "the link is left as it is";
        EXPECT_FALSE(QFileInfo::exists(path) || IsLink(path));
        break;
      case Meddling::BackupsToLink:
      case Meddling::BackupsToOthersFolder:
        // The archive goes into the folder the backup opened, wherever that is now.
        ASSERT_EQ(result, ArchiveResult::Ok) << error.toStdString();
        EXPECT_TRUE(written.Open(backups + QStringLiteral("-moved/") + archiveName, &error)) << error.toStdString();
        if (c.what == Meddling::BackupsToOthersFolder) {
          EXPECT_TRUE(QDir(backups).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
        }
        break;
    }
  }
}

// A restore killed once its marker was written, then its scratch folder replaced by one
// that is not the restore's (another user's; one others may write; one of this user's
// without the owner file the program makes in each, as another user who may write Temp
// could rename a folder of this user's to its name): the start neither finishes the
// restore from it nor removes it, and names it; the farm is as it was. With the
// restore's own folder back, the next start finishes it.
TEST_F(SharedFolderEntriesTest, TheStartFinishesARestoreOnlyFromAScratchFolderOnlyItsUserCanChange) {
  enum class Replacement { OthersFolder, OthersMayWrite, WithoutOwnerFile };
  const struct {
    const char* name;
    Replacement replacement;
  } cases[] = {{"another user's folder", Replacement::OthersFolder},
               {"a folder others may write", Replacement::OthersMayWrite},
               {"a folder of this user's without the owner file", Replacement::WithoutOwnerFile}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.replacement == Replacement::OthersFolder && !CanBeOtherUser()) continue;
    const QString archive = Backup();
    const QStringList backedUp = Rows(Database());
    ASSERT_TRUE(QFile::remove(Database()));
    ASSERT_TRUE(CreateFarm(QStringLiteral("Hill"), 5));
    const QStringList now = Rows(Database());
    RestoreKilledAt(archive, RestoreStep::Marked);
    const QString scratch = RestoreScratch();
    ASSERT_FALSE(scratch.isEmpty());
    ASSERT_TRUE(QDir().rename(scratch, Temp(".kept")));
    QDir().mkpath(scratch + QStringLiteral("/media"));
    ASSERT_TRUE(QFile::copy(Database(), scratch + QStringLiteral("/farm.db")));
    const QByteArray folder = QFile::encodeName(scratch);
    if (c.replacement == Replacement::OthersFolder) {
      ASSERT_EQ(::lchown(folder.constData(), kOtherUser, kOtherUser), 0);
    } else if (c.replacement == Replacement::OthersMayWrite) {
      ASSERT_EQ(::chmod(folder.constData(), 0777), 0);
    }

    int finished = -1;
    const QStringList said = FinishInterruptedRestores(&finished);
    RemoveAbandonedScratch();
    EXPECT_EQ(finished, 0);
    ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said.first().contains(scratch)) << said.first().toStdString();
    EXPECT_EQ(Rows(Database()), now);
    EXPECT_TRUE(QFileInfo::exists(scratch + QStringLiteral("/farm.db")));

    ASSERT_TRUE(QDir(scratch).removeRecursively());
    ASSERT_TRUE(QDir().rename(Temp(".kept"), scratch));
    EXPECT_TRUE(FinishInterruptedRestores(&finished).isEmpty());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(Rows(Database()), backedUp);
  }
}

// A backup holds the farm's records: whatever the umask, it is no more open than the
// farm's database, its group the farm's where the group may read it.
TEST_F(SharedFolderEntriesTest, ABackupIsNoMoreOpenThanItsFarm) {
  const QByteArray database = QFile::encodeName(Database());
  struct Case {
    mode_t farm;
    mode_t umask;
    mode_t archive;
  } const cases[] = {{0600, 022, 0600}, {0600, 0, 0600}, {0640, 002, 0640}, {0664, 022, 0644}, {0666, 0, 0666}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString::number(c.farm, 8).toStdString());
    ASSERT_EQ(::chmod(database.constData(), c.farm), 0);
    if (CanBeOtherUser()) {
      ASSERT_EQ(::chown(database.constData(), uid_t(-1), kOtherUser), 0);
    }
    const mode_t before = ::umask(c.umask);
    const QString archive = Backup();
    ::umask(before);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(archive).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, c.archive);
    if (CanBeOtherUser() && (c.archive & 0070)) {
      EXPECT_EQ(info.st_gid, gid_t(kOtherUser));
    }
    ASSERT_TRUE(QFile::remove(archive));
  }
}

// Another user's database of the farm's name in other letters, with a marker that names
// the farm: the marker is judged against the very file its work would act on, the farm's
// own, which that user may not change; the farm opens, and its owner is told whose the
// marker is.
TEST_F(SharedFolderEntriesTest, AMarkerIsJudgedAgainstTheFileItsWorkWouldUse) {
  if (!CanBeOtherUser()) GTEST_SKIP() << "a second user needs a test run as root";
  ASSERT_NO_FATAL_FAILURE(LetOtherUsersFindTheFolder());
  for (const char* folder : {"Databases", "Temp"})
    ASSERT_TRUE(MakeSharedFolder(QFile::encodeName(app_ + QLatin1String(folder)).constData(), SharedFolderKind::Sticky));
  ASSERT_EQ(::chmod(QFile::encodeName(Database()).constData(), 0644), 0);
  const QString other = DatabasesFolder() + QStringLiteral("HILL.db");
  const QString scratch = Temp(".restore-oth123");
  ASSERT_EQ(AsOtherUser([&] {
              QDir().mkpath(scratch + QStringLiteral("/media"));
              QFile::copy(Database(), other);
              QFile::copy(Database(), scratch + QStringLiteral("/farm.db"));
              const QByteArray marker = QStringLiteral(R"({"farm": "Hill", "scratchFolder": "%1", "stagedDatabase":
                  "%1/farm.db", "stagedMedia": "%1/media", "hasMedia": false})")
                                            .arg(scratch)
                                            .toUtf8();
              QString error;
              return WriteMarkerFile(RestoreMarkerPath(QStringLiteral("Hill")), marker, &error) ? 0 : 1;
            }),
            0);
  EXPECT_FALSE(PendingFarmWork(DatabasesFolder(), QStringLiteral("Hill")));
  const QStringList said = FinishInterruptedFarmWork();
  ASSERT_EQ(said.size(), 1) << said.join(u'\n').toStdString();
  EXPECT_TRUE(said.first().contains(UserAccountName(kOtherUser))) << said.first().toStdString();
}

}  // namespace
