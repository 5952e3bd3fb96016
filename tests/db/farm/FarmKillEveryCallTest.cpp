// The farm commands killed at every file-system call they make (SIGKILL, as a crash or a
// power cut may end them between any two), each run followed by two starts of the
// program: every farm ends wholly as it was or wholly as the user asked, sound, with its
// pictures, nothing of the work left over, and the starts say only what is true.
#include "db/AppFolderFarm.h"
#include "db/FarmAfterKill.h"

#include "core/dates/Clock.h"
#include "core/files/AbandonedScratch.h"
#include "db/farm/FarmBackup.h"
#include "db/farm/FarmDelete.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMarkers.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmRename.h"
#include "db/farm/FarmSwap.h"
#include "support/KillEveryCall.h"
#include "support/RefusedModes.h"
#include "support/UsbStick.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

#include <sys/stat.h>

namespace {

// Where the program shows a picture row's copy: "<8-digit key>.BMP" in the farm's media
// folder, whatever the original's extension (the fixture's originals are all pictures).
QString PictureCopy(const QString& farm, int key, const QString&) {
  return FarmMediaFolder(farm) + QString::asprintf("/%08d.BMP", key);
}

bool IsCallOnto(const FileCall& call, const QString& pathEnd) {
  return call.call.startsWith(QStringLiteral("rename")) && call.second.endsWith(pathEnd);
}

// Takes the farm's lock as the commands do while they change its files.
class HeldFarm {
 public:
  explicit HeldFarm(const QString& farm) { (void)TryLockFarm(DatabasesFolder(), farm, &lock_); }
  ~HeldFarm() { lock_.Release(); }
  HeldFarm(const HeldFarm&) = delete;
  HeldFarm& operator=(const HeldFarm&) = delete;

 private:
  FarmLock lock_;
};

// The Rename command's work: the files under the farm's lock, then the backups.
void RenameAsTheCommandDoes(const QString& from, const QString& to, bool backups) {
  QString reason;
  bool renamed = false;
  {
    HeldFarm held(from);
    renamed = RenameFarmFiles(from, to, backups, &reason);
  }
  if (!renamed || !backups) return;
  JobProgress progress;
  (void)RenameFarmBackups(from, to, progress, &reason);
  EndFarmRename(to);
}

// The Delete command's work on Hill, under the farm's lock.
void DeleteAsTheCommandDoes() {
  HeldFarm held(QStringLiteral("Hill"));
  (void)DeleteAcrefieldFiles(QStringLiteral("Hill"));
}

void Restore(const QString& archive) {
  JobProgress progress;
  QString error;
  (void)RestoreFarm(QStringLiteral("Hill"), archive, progress, &error);
}

// Another program makes Media/Dale, holding a file, while a rename to Dale writes its
// marker: the media folder cannot follow the database.
void PutAFolderInTheWayOfDale(const QString& scratch) {
  if (!scratch.startsWith(DatabasesFolder())) return;
  UncountedCalls anotherProgram;
  QDir().mkpath(FarmMediaFolder(QStringLiteral("Dale")));
  QFile file(FarmMediaFolder(QStringLiteral("Dale")) + QStringLiteral("/left.jpg"));
  if (file.open(QIODevice::WriteOnly)) file.write("another farm's picture");
}

// While another program's folder at Media/Hill holds a pending restore, the starts and
// the open name it and say what to do.
void ExpectTheFolderInTheWayNamed(const KillRun& run) {
  if (!QFileInfo::exists(RestoreMarkerPath(QStringLiteral("Hill")))) return;
  const QString media = FarmMediaFolder(QStringLiteral("Hill"));
  const auto namesIt = [&](const QString& text) {
    return text.contains(media + QStringLiteral(" is in the way")) && text.contains(QStringLiteral("ove "));
  };
  EXPECT_TRUE(std::any_of(run.earlierStarts.begin(), run.earlierStarts.end(), namesIt))
      << run.earlierStarts.join(u'\n').toStdString();
  const FarmObstacle open = FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill"));
  EXPECT_TRUE(open.kind == FarmObstacle::PendingRestore && namesIt(open.reason)) << open.reason.toStdString();
}

class FarmKillEveryCallTest : public AppFolderFarmTest {
 protected:
  // Each run makes its own application folder.
  void SetUp() override { app_ = TestHome() + QStringLiteral("/Acrefield Manager/"); }
  void TearDown() override {
    if (umask_) ::umask(*umask_);
  }

  // The case runs in the copy that counts calls, on a file system that keeps no modes:
  // every file the test or the program makes there shows as writable by every user, as
  // on a share mounted so or a FAT disk, and the folder lies where no other user can
  // reach it. False in the test program and in the copy without modes, which run the
  // case again.
  bool InCopyWithoutModes() {
    const QString share = RefusedModesFolder();
    if (share.isEmpty()) {
      RunCaseWithModesRefused(TestHome() + QStringLiteral("/share"));
      return false;
    }
    if (!InCopyCountingCalls()) return false;
    app_ = share + QStringLiteral("/Acrefield Manager/");
    umask_ = ::umask(0);
    shownMode_.emplace(0777);
    return true;
  }

  // The case runs in the copy that counts calls, with the application folder on a USB
  // stick, whose file system has no hard links and no rename flags. False in the test
  // program, which runs the case again, and where no stick can be mounted (`why` says why).
  bool InCopyOnAStick(QString* why) {
    const UsbStick& stick = MountedUsbStick(StickKind::FuseExfat);
    *why = stick.why;
    if (!stick.mounted() || !InCopyCountingCalls()) return false;
    onStick_ = std::make_unique<QTemporaryDir>(stick.folder + QStringLiteral("/kill-XXXXXX"));
    app_ = onStick_->path() + QStringLiteral("/Acrefield Manager/");
    return onStick_->isValid();
  }

  // Runs `kill` with the changes of mode refused, then with them answered as done while
  // nothing changes, as the file systems without modes answer them.
  static void ForEachKindOfShare(const std::function<void()>& kill) {
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(ignored ? "changes of mode answered as done" : "changes of mode refused");
      std::optional<ScopedModeChangesIgnored> answered;
      if (ignored) answered.emplace();
      kill();
    }
  }

  // The farm Hill's database as the file system shows it: writable by all.
  static void ExpectShownWritableByAll() {
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(FarmDatabasePath(QStringLiteral("Hill"))).constData(), &info), 0);
    ASSERT_EQ(info.st_mode & 0777, 0777u);
  }

  void FreshFolder() {
    for (const char* folder : {"Databases", "Media", "Backups", "Temp"}) QDir().mkpath(app_ + folder);
    WriteRegistryString(0, ProductKeyPath, kApplicationPathValue, kLocationsSubKey, app_.toStdU16String().c_str());
    SetClockForTests(QDateTime(QDate(2024, 3, 1), QTime(12, 0, 0)));
  }

  // The farm `farm` with `animals` animals, a media row and its copy for each key of
  // `pictures`, and with pictures a file of the user's own in a sub-folder.
  void AddFarm(const QString& farm, int animals, std::initializer_list<int> pictures) {
    ASSERT_TRUE(CreateFarm(farm, animals));
    for (const int key : pictures) {
      const QString insert = QStringLiteral(
                                 "INSERT INTO dbObjects (AFID_OBJ, AFID_XXX, TARGET, MODIFIED, ORIGINAL) "
                                 "VALUES (%1, 1, 1, 0, '/photos/%2-%1.jpg')")
                                 .arg(key)
                                 .arg(farm);
      ASSERT_EQ(SqliteExec(FarmDatabasePath(farm), insert.toUtf8().constData()), QString());
      WriteMedia(farm + QString::asprintf("/%08d.BMP", key), 1500 + key, key);
    }
    if (pictures.size() > 0) WriteMedia(farm + QStringLiteral("/notes/field.pdf"), 700, 99);
  }

  void WriteFile(const QString& relative, const QByteArray& content) {
    QFile file(app_ + relative);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
  }

  // Hill as backed up (with its pictures or without a media folder), then changed: five
  // animals and other pictures. `asItWas` and `asAsked` receive the folder before and
  // after the restore, `archive` the backup.
  void RestoreFixture(bool backupHasMedia, QString* archive, FarmFiles* asItWas, FarmFiles* asAsked) {
    FreshFolder();
    if (backupHasMedia)
      AddFarm(QStringLiteral("Hill"), 2, {1, 2});
    else
      AddFarm(QStringLiteral("Hill"), 2, {});
    JobProgress progress;
    QString error;
    ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QStringLiteral("spring"), progress, archive, &error),
              ArchiveResult::Ok)
        << error.toStdString();
    *asAsked = FarmFilesOf(app_);
    ASSERT_TRUE(QFile::remove(FarmDatabasePath(QStringLiteral("Hill"))));
    QDir(FarmMediaFolder(QStringLiteral("Hill"))).removeRecursively();
    AddFarm(QStringLiteral("Hill"), 5, {3, 4, 5});
    *asItWas = FarmFilesOf(app_);
  }

  // Hill with two pictures and two backups (files that only bear a backup's name);
  // answers the folder.
  FarmFiles FarmWithBackups() {
    FreshFolder();
    AddFarm(QStringLiteral("Hill"), 2, {1, 2});
    for (const char* name : {"Hill_20210305_140709.bdb", "Hill_20220101_000001.bdb"})
      WriteFile(QStringLiteral("Backups/") + name, name);
    return FarmFilesOf(app_);
  }

  // The folder once Hill is deleted.
  static FarmFiles Deleted(FarmFiles files) {
    std::erase_if(files, [](const auto& file) {
      return file.first == QStringLiteral("Databases/Hill.db") || file.first.startsWith(QStringLiteral("Media/Hill/"));
    });
    return files;
  }

  // The folder once the rename of `from` to `to` is whole.
  static FarmFiles Renamed(const FarmFiles& files, const QString& from, const QString& to, bool backups) {
    FarmFiles renamed;
    for (const auto& [name, content] : files) {
      QString moved = name;
      if (name == QStringLiteral("Databases/") + from + QStringLiteral(".db"))
        moved = QStringLiteral("Databases/") + to + QStringLiteral(".db");
      if (name.startsWith(QStringLiteral("Media/") + from + u'/'))
        moved = QStringLiteral("Media/") + to + name.mid(6 + from.size());
      if (backups && name.startsWith(QStringLiteral("Backups/") + from + u'_'))
        moved = QStringLiteral("Backups/") + to + name.mid(8 + from.size());
      renamed[moved] = content;
    }
    return renamed;
  }

  std::optional<mode_t> umask_;
  std::optional<ScopedModeOfNewFiles> shownMode_;
  std::unique_ptr<QTemporaryDir> onStick_;
  // What the run on the folder as each kill left it ended with (EndsAsThePlainRun).
  struct RunEnd {
    FarmFiles files;
    QStringList said;
  };
  std::map<int, RunEnd> plainEnds_;

  // Check, and the writer that was not killed did what was asked.
  void CheckDoneUnlessKilled(const KillRun& run, const FarmFiles& asItWas, const FarmFiles& asAsked) {
    QStringList faults;
    if (!run.killed)
      if (const QString missed = FarmFilesDifference(asAsked, FarmFilesOf(app_)); !missed.isEmpty())
        faults << QStringLiteral("not done: ") + missed;
    Check(run, {asItWas}, {asAsked}, faults);
  }

  void Check(const KillRun& run, const std::vector<FarmFiles>& asItWas, const std::vector<FarmFiles>& asAsked,
             QStringList faults = {}) {
    faults << WholeFarmFaults(app_, run, asItWas, asAsked, PictureCopy);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
  }

  // A run whose folder another program copied or re-timed after the kill ends as the run
  // on the folder as the same kill left it, and its starts say the same: a copy of the
  // folder or a later time is no reason to end the work otherwise, or to tell otherwise.
  QStringList EndsAsThePlainRun(const KillRun& run) {
    RunEnd end{FarmFilesOf(app_), run.firstStart + run.secondStart};
    if (!run.changedAfterTheKill) {
      plainEnds_[run.k] = std::move(end);
      return {};
    }
    const auto plain = plainEnds_.find(run.k);
    if (plain == plainEnds_.end()) return {QStringLiteral("no run on the folder as this kill left it to compare with")};
    QStringList faults;
    if (const QString differs = FarmFilesDifference(plain->second.files, end.files); !differs.isEmpty())
      faults << QStringLiteral("ends otherwise than on the folder as the kill left it: ") + differs;
    if (end.said != plain->second.said)
      faults << QStringLiteral("says\n  ") + end.said.join(QStringLiteral("\n  ")) +
                    QStringLiteral("\nwhere on the folder as the kill left it the starts said\n  ") +
                    plain->second.said.join(QStringLiteral("\n  "));
    return faults;
  }

  // The farm databases below the application folder while the marker `marker` is there:
  // what another program re-times between the kill and the starts.
  QStringList DatabasesWhileMarked(const QString& marker, const QStringList& farms) const {
    if (!EntryThere(app_ + marker)) return {};
    QStringList databases;
    for (const QString& farm : farms)
      if (QFileInfo::exists(app_ + QStringLiteral("Databases/") + farm + QStringLiteral(".db")))
        databases << QStringLiteral("Databases/") + farm + QStringLiteral(".db");
    return databases;
  }

  // What a restore set aside and has not yet deleted, below the application folder.
  QStringList SetAsideEntries() const {
    QStringList entries;
    for (const char* folder : {"Databases", "Media"})
      for (const QString& name : QDir(app_ + folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
        if (name.endsWith(QStringLiteral(".replaced"))) entries << QLatin1String(folder) + u'/' + name;
    return entries;
  }

  // Check, and Hill, whichever farm it is, listed and opening.
  void CheckOpens(const KillRun& run, const FarmFiles& asItWas, const FarmFiles& asAsked) {
    QStringList faults;
    if (!ListFarmNames().contains(QStringLiteral("Hill"))) faults << QStringLiteral("Hill is not listed");
    if (const FarmObstacle open = FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill")))
      faults << QStringLiteral("Hill does not open: ") + open.reason;
    Check(run, {asItWas}, {asAsked}, faults);
  }

  // A restore of Hill from a backup with or without media, killed at every call; each
  // kill also followed by a copy of the folder and by a folder of another program at
  // Media/Hill. With media, where the restore sets both the database and the pictures
  // aside, also by a copy of the folder that keeps no times and by a later time of what
  // the restore set aside.
  void RestoreKilledAtEveryCall(bool backupHasMedia) {
    QString archive;
    FarmFiles asItWas, asAsked;
    ForEachKillPoint({.setUp = [&] { RestoreFixture(backupHasMedia, &archive, &asItWas, &asAsked); },
                      .writer = [&] { Restore(archive); },
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check = [&](const KillRun& run) { CheckOpens(run, asItWas, asAsked); },
                      .renumbered = true,
                      .foreignFolder = QStringLiteral("Media/Hill"),
                      .checkInTheWay = ExpectTheFolderInTheWayNamed,
                      .copiedWithNewTimes = backupHasMedia,
                      .retimed = backupHasMedia ? std::function<QStringList()>([&] { return SetAsideEntries(); })
                                                : nullptr});
  }

  // A restore of Hill killed at every call where its pictures are kept behind the user's
  // own link `linkName` (below the application folder) to `target`.
  void RestoreThroughALinkKilledAtEveryCall(const QString& linkName, const QString& target) {
    const QString link = app_ + linkName;
    // The farm's files as the user sees them, the linked folder's below the link's name.
    const auto files = [&] {
      FarmFiles found = FarmFilesOf(app_);
      for (const auto& [name, content] : FarmFilesOf(target)) found[linkName + u'/' + name] = content;
      return found;
    };
    QString archive;
    FarmFiles asItWas, asAsked;
    ForEachKillPoint(
        {.setUp =
             [&] {
               QDir(target).removeRecursively();
               RestoreFixture(true, &archive, &asItWas, &asAsked);
               ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
               ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), 0755), 0);
               ASSERT_EQ(std::system(("cp -a '" + link.toStdString() + "' '" + target.toStdString() + "'").c_str()),
                         0);
               ASSERT_TRUE(QDir(link).removeRecursively());
               ASSERT_TRUE(QFile::link(target, link));
               ASSERT_EQ(files(), asItWas);
             },
         .writer = [&] { Restore(archive); },
         .start = FinishInterruptedFarmWorkLater,
         .folder = app_,
         .check =
             [&](const KillRun& run) {
               QStringList faults;
               const FarmFiles found = files();
               if (found != asItWas && found != asAsked)
                 faults << QStringLiteral("the farm is neither as it was (") + FarmFilesDifference(asItWas, found) +
                               QStringLiteral(") nor as the backup (") + FarmFilesDifference(asAsked, found) + u')';
               if (!run.killed && found != asAsked) faults << QStringLiteral("the restore was not done");
               if (!QFileInfo(link).isSymLink()) faults << link + QStringLiteral(" is no longer a link");
               QStringList left = LeftoversIn(app_);
               for (const QString& name : LeftoversIn(target)) left << target + u'/' + name;
               if (!left.isEmpty()) faults << QStringLiteral("left over: ") + left.join(QStringLiteral(", "));
               for (const QString& fault : DatabaseFaults(FarmDatabasePath(QStringLiteral("Hill")))) faults << fault;
               if (const QStringList missing = MissingPictures(QStringLiteral("Hill"), PictureCopy); !missing.isEmpty())
                 faults << QStringLiteral("pictures missing: ") + missing.join(QStringLiteral(", "));
               if (const FarmObstacle open = FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill")))
                 faults << QStringLiteral("Hill does not open: ") + open.reason;
               for (const QString& line : run.firstStart + run.secondStart) {
                 const StartClaim claim = ClaimOf(line);
                 if ((claim == StartClaim::AsItWas && found != asItWas) ||
                     (claim == StartClaim::Done && found != asAsked))
                   faults << QStringLiteral("a start says what is not so: ") + line;
               }
               EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
             }});
  }
};

// Each a test of its own, so that neither nears the time a test is given on a small
// machine.
TEST_F(FarmKillEveryCallTest, ARestoreOfABackupWithMediaEndsAsTheFarmWasOrAsTheBackup) {
  if (!InCopyCountingCalls()) return;
  RestoreKilledAtEveryCall(true);
}

TEST_F(FarmKillEveryCallTest, ARestoreOfABackupWithoutMediaOverAFarmWithMediaEndsAsTheFarmWasOrTheBackup) {
  if (!InCopyCountingCalls()) return;
  RestoreKilledAtEveryCall(false);
}

// The start that finishes a killed restore is killed too, at each of its calls: the
// start after it still ends the restore one way or the other.
TEST_F(FarmKillEveryCallTest, AStartKilledWhileItFinishesARestoreLeavesItWhole) {
  if (!InCopyCountingCalls()) return;
  const QString database = QStringLiteral("/Databases/Hill.db");
  const struct {
    const char* restoreKilled;
    std::function<std::function<bool(const FileCall&)>()> killBefore;  // a fresh decision per run
  } cases[] = {
      {"between the two renames of the database",
       [&] { return [&](const FileCall& call) { return IsCallOnto(call, database); }; }},
      {"once the restored database was in",
       [&] {
         return [&, moved = false](const FileCall& call) mutable {
           if (moved) return true;
           moved = IsCallOnto(call, database);
           return false;
         };
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("the restore killed ") + c.restoreKilled);
    QString archive;
    FarmFiles asItWas, asAsked;
    ForEachKillPoint({.setUp =
                          [&] {
                            RestoreFixture(true, &archive, &asItWas, &asAsked);
                            ASSERT_TRUE(RunCountedWriter([&] { Restore(archive); }, c.killBefore()).killed);
                          },
                      .writer = [] { (void)FinishInterruptedFarmWork(); },
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check = [&](const KillRun& run) { Check(run, {asItWas}, {asAsked}); },
                      .renumbered = true,
                      .foreignFolder = QStringLiteral("Media/Hill"),
                      .checkInTheWay = ExpectTheFolderInTheWayNamed});
  }
}

// Where the farm's pictures are kept behind the user's own link (at the farm's media
// folder, which the restore keeps, or at Media, to another file system), a restore
// killed at every call, and the starts after it, still end the farm wholly as it was or
// wholly as the backup, the pictures in the folder the link leads to, the link kept, and
// nothing of the restore left there either. Each a test of its own.
TEST_F(FarmKillEveryCallTest, ARestoreThroughALinkAtTheFarmsFolderEndsAsTheFarmWasOrAsTheBackup) {
  if (!InCopyCountingCalls()) return;
  RestoreThroughALinkKilledAtEveryCall(QStringLiteral("Media/Hill"), TestHome() + QStringLiteral("/Pictures/Hill"));
}

TEST_F(FarmKillEveryCallTest, ARestoreThroughALinkAtMediaToAnotherDiskEndsAsTheFarmWasOrAsTheBackup) {
  if (!InCopyCountingCalls()) return;
  struct stat home {};
  struct stat shm {};
  if (::stat(QFile::encodeName(TestHome()).constData(), &home) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      shm.st_dev == home.st_dev) {
    std::cout << "[  SKIPPED ] /dev/shm is no other file system here\n";
    return;
  }
  const QString disk = QStringLiteral("/dev/shm/acrefield-kill-%1").arg(::getpid());
  const auto removeDisk = qScopeGuard([&] { QDir(disk).removeRecursively(); });
  RestoreThroughALinkKilledAtEveryCall(QStringLiteral("Media"), disk + QStringLiteral("/Media"));
}

TEST_F(FarmKillEveryCallTest, ARenameEndsWhollyUnderOneName) {
  if (!InCopyCountingCalls()) return;
  const struct {
    const char* to;
    bool backups;
  } cases[] = {{"Dale", false}, {"Dale", true}, {"HILL", true}};
  for (const auto& c : cases) {
    const QString to = QString::fromLatin1(c.to);
    SCOPED_TRACE("Hill renamed " + to.toStdString() + (c.backups ? " with its backups" : ""));
    FarmFiles before;
    plainEnds_.clear();
    ForEachKillPoint({.setUp = [&] { before = FarmWithBackups(); },
                      .writer = [&] { RenameAsTheCommandDoes(QStringLiteral("Hill"), to, c.backups); },
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check =
                          [&](const KillRun& run) {
                            Check(run, {before}, {Renamed(before, QStringLiteral("Hill"), to, c.backups)},
                                  EndsAsThePlainRun(run));
                          },
                      .renumbered = true,
                      .copiedWithNewTimes = true,
                      .retimed = [&] {
                        return DatabasesWhileMarked(QStringLiteral("Databases/.") + to.toLower() +
                                                        QStringLiteral(".renaming"),
                                                    {QStringLiteral("Hill"), to});
                      }});
  }
}

// Another program makes a media folder of the new name while the rename runs: the
// rename is refused once the database has moved, and the farm keeps its old name whole.
TEST_F(FarmKillEveryCallTest, ARenameRefusedPartWayKeepsTheOldNameWhole) {
  if (!InCopyCountingCalls()) return;
  FarmFiles before, withTheOtherFolder;
  ForEachKillPoint({.setUp =
                        [&] {
                          before = FarmWithBackups();
                          withTheOtherFolder = before;
                          withTheOtherFolder[QStringLiteral("Media/Dale/left.jpg")] =
                              QCryptographicHash::hash("another farm's picture", QCryptographicHash::Sha1);
                        },
                    .writer =
                        [] {
                          SetScratchStepHookForTests(PutAFolderInTheWayOfDale);
                          RenameAsTheCommandDoes(QStringLiteral("Hill"), QStringLiteral("Dale"), false);
                        },
                    .start = FinishInterruptedFarmWorkLater,
                    .folder = app_,
                    .check =
                        [&](const KillRun& run) {
                          Check(run, {before, withTheOtherFolder}, {});
                        }});
}

// A rename of Hill to Dale was killed before its media folder moved; the user renames
// the farm the list shows, Dale, to Vale. The start completes whichever is pending.
TEST_F(FarmKillEveryCallTest, ARenameSettlingAKilledOneEndsUnderOneName) {
  if (!InCopyCountingCalls()) return;
  FarmFiles before;
  ForEachKillPoint({.setUp =
                        [&] {
                          before = FarmWithBackups();
                          const WriterRun killed = RunCountedWriter(
                              [] { RenameAsTheCommandDoes(QStringLiteral("Hill"), QStringLiteral("Dale"), false); },
                              [](const FileCall& call) { return IsCallOnto(call, QStringLiteral("/Media/Dale")); });
                          ASSERT_TRUE(killed.killed);
                        },
                    .writer = [] { RenameAsTheCommandDoes(QStringLiteral("Dale"), QStringLiteral("Vale"), false); },
                    .start = FinishInterruptedFarmWorkLater,
                    .folder = app_,
                    .check =
                        [&](const KillRun& run) {
                          Check(run, {Renamed(before, QStringLiteral("Hill"), QStringLiteral("Dale"), false)},
                                {Renamed(before, QStringLiteral("Hill"), QStringLiteral("Vale"), false)});
                        }});
}

// A rename of Hill to Dale was killed before the database moved; an open of Hill under
// its old name drops it and leaves a note for the next start. The open is killed at
// each of its calls, and so is the start that tells the note: the starts after either
// tell the note at most once in all (once, or where the killed start ran to its end,
// not again), only where the farm kept its old name, and leave nothing of it behind:
// no note told again at a later start, and no part of one.
TEST_F(FarmKillEveryCallTest, AnOpenThatDropsAKilledRenameLeavesANoteToldAtMostOnce) {
  if (!InCopyCountingCalls()) return;
  const auto killedRename = [] {
    const WriterRun killed =
        RunCountedWriter([] { RenameAsTheCommandDoes(QStringLiteral("Hill"), QStringLiteral("Dale"), false); },
                         [](const FileCall& call) { return IsCallOnto(call, QStringLiteral("/Databases/Dale.db")); });
    ASSERT_TRUE(killed.killed);
  };
  const auto openUnderTheOldName = [] {
    HeldFarm held(QStringLiteral("Hill"));
    (void)FarmCommandObstacle(FarmCommand::Open, QStringLiteral("Hill"));
  };
  const struct {
    const char* killed;
    bool noteLeft;  // before the writer: the open has run
    int toldOnceDone;
  } cases[] = {{"the open", false, 1}, {"the start that tells the note", true, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.killed);
    FarmFiles before;
    ForEachKillPoint({.setUp =
                          [&] {
                            before = FarmWithBackups();
                            ASSERT_NO_FATAL_FAILURE(killedRename());
                            if (!c.noteLeft) return;
                            ASSERT_FALSE(RunCountedWriter(openUnderTheOldName).killed);
                            ASSERT_TRUE(QFileInfo::exists(DatabasesFolder() + QStringLiteral(".hill.notrenamed")));
                          },
                      .writer = c.noteLeft ? std::function<void()>([] { (void)FinishInterruptedFarmWork(); })
                                           : std::function<void()>(openUnderTheOldName),
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check =
                          [&](const KillRun& run) {
                            QStringList faults;
                            const QStringList said = run.firstStart + run.secondStart;
                            const auto told = std::count_if(said.begin(), said.end(), [](const QString& line) {
                              return line.contains(QStringLiteral("was not renamed to 'Dale'"));
                            });
                            if (told > 1) faults << QStringLiteral("the note was told %1 times").arg(told);
                            if (!run.killed && told != c.toldOnceDone)
                              faults << QStringLiteral("the note was told %1 times after the writer ran to its end")
                                            .arg(told);
                            Check(run, {before},
                                  {Renamed(before, QStringLiteral("Hill"), QStringLiteral("Dale"), false)}, faults);
                          }});
  }
}

// Where a killed delete stood as its marker, read as the next start found it, says.
enum class DeleteMarked { None, DatabaseNotYetRemoved, DatabaseRemoved, NotSaid };

DeleteMarked DeleteMarkedAt(const QString& marker) {
  QFile file(marker);
  if (!file.open(QIODevice::ReadOnly)) return DeleteMarked::None;
  const QJsonValue removed = QJsonDocument::fromJson(file.readAll()).object()[QStringLiteral("databaseRemoved")];
  if (!removed.isBool()) return DeleteMarked::NotSaid;
  return removed.toBool() ? DeleteMarked::DatabaseRemoved : DeleteMarked::DatabaseNotYetRemoved;
}

// A farm deleted part way is whole or gone, its media folder with it: a new farm of its
// name can be made. The marker is written again once the database is gone: a kill at any
// call of either write, the folder then copied as it was or as "cp -r" copies it (new
// inodes, new times), ends the same, and the start says the farm is kept whole exactly
// where its database stayed behind a marker.
TEST_F(FarmKillEveryCallTest, ADeleteEndsWithTheFarmWholeOrGone) {
  if (!InCopyCountingCalls()) return;
  FarmFiles before, deleted;
  const QString marker = app_ + QStringLiteral("Databases/.hill.deleting");
  // Where the marker stood at the first start after the kill, and the kills of each.
  std::optional<DeleteMarked> marked;
  std::map<std::pair<DeleteMarked, bool>, int> kills;  // with the database still there or not
  ForEachKillPoint(
      {.setUp =
           [&] {
             before = FarmWithBackups();
             deleted = Deleted(before);
           },
       .writer = DeleteAsTheCommandDoes,
       .start =
           [&] {
             if (!marked) marked = DeleteMarkedAt(marker);
             return FinishInterruptedFarmWorkLater();
           },
       .folder = app_,
       .check =
           [&](const KillRun& run) {
             const bool hillThere = QFileInfo::exists(FarmDatabasePath(QStringLiteral("Hill")));
             const DeleteMarked at = marked.value_or(DeleteMarked::None);
             marked.reset();
             ++kills[{at, hillThere}];
             // Once Hill is gone, a new farm Hill can be made.
             const QString obstacle = hillThere ? QString() : NewFarmObstacle(QStringLiteral("Hill"));
             QStringList faults = EndsAsThePlainRun(run);
             if (!obstacle.isEmpty()) faults << QStringLiteral("refused: ") + obstacle;
             if (at == DeleteMarked::NotSaid) faults << QStringLiteral("the marker does not say where the delete stood");
             if (at == DeleteMarked::DatabaseRemoved && hillThere)
               faults << QStringLiteral("the database is there after the marker said it was removed");
             // The farm's own database, in a copied folder too, is never taken for another's;
             // the farm is said to be kept whole where it is, and only there.
             const bool keptWhole = at != DeleteMarked::None && hillThere;
             const QStringList said = run.firstStart;
             const bool saidKept = said.size() == 1 && said[0].startsWith(QStringLiteral("The delete of Hill")) &&
                                   said[0].contains(QStringLiteral("the farm is kept whole"));
             if (keptWhole ? !saidKept : !said.isEmpty())
               faults << QStringLiteral("said:\n  ") + said.join(QStringLiteral("\n  "));
             Check(run, {before}, {deleted}, faults);
           },
       .renumbered = true,
       .copiedWithNewTimes = true,
       .retimed = [&] {
         return DatabasesWhileMarked(QStringLiteral("Databases/.hill.deleting"), {QStringLiteral("Hill")});
       }});
  // Kills fell before the database went, while the marker was written again (the database
  // gone, the marker not yet saying so) and after.
  EXPECT_GT((kills[{DeleteMarked::DatabaseNotYetRemoved, true}]), 0);
  EXPECT_GT((kills[{DeleteMarked::DatabaseNotYetRemoved, false}]), 0);
  EXPECT_GT((kills[{DeleteMarked::DatabaseRemoved, false}]), 0);
}

// A backup killed part way leaves no archive or a whole one, and every earlier backup.
TEST_F(FarmKillEveryCallTest, ABackupEndsWithItsArchiveWholeOrAbsent) {
  if (!InCopyCountingCalls()) return;
  FarmFiles before;
  const QString archive = QStringLiteral("Backups/Hill_20240301_130000.bdb");
  ForEachKillPoint(
      {.setUp =
           [&] {
             FreshFolder();
             AddFarm(QStringLiteral("Hill"), 2, {1, 2});
             JobProgress progress;
             QString path, error;
             ASSERT_EQ(BackupFarm(QStringLiteral("Hill"), QString(), progress, &path, &error), ArchiveResult::Ok);
             before = FarmFilesOf(app_);
             SetClockForTests(QDateTime(QDate(2024, 3, 1), QTime(13, 0, 0)));
           },
       .writer =
           [] {
             JobProgress progress;
             QString path, error;
             (void)BackupFarm(QStringLiteral("Hill"), QStringLiteral("spring"), progress, &path, &error);
           },
       .start = FinishInterruptedFarmWorkLater,
       .folder = app_,
       .check =
           [&](const KillRun& run) {
             // Whole: it reads, and holds the database, every picture and the
             // description.
             std::vector<QString> names;
             QString comment, error;
             std::vector<FarmFiles> asAsked;
             QStringList faults;
             OpenedArchive opened;
             if (opened.Open(app_ + archive, &error) &&
                 ReadArchiveNames(opened, &names, &error) == ArchiveResult::Ok &&
                 ReadDatabaseEntryComment(opened, &comment, &error) == ArchiveResult::Ok) {
               const QStringList held = QStringList(names.begin(), names.end()) << comment;
               if (held != QStringList{"Hill.db", "00000001.BMP", "00000002.BMP", "notes/field.pdf", "spring"})
                 faults << QStringLiteral("the archive holds ") + held.join(QStringLiteral(", "));
               asAsked.push_back(before);
               asAsked.back()[archive] = FarmFilesOf(app_)[archive];
             }
             Check(run, {before}, asAsked, faults);
           }});
}

// On a file system that keeps no modes, where the program's markers show as writable by
// all like every file, in a folder no other user reaches, whether it refuses changes of
// mode or answers them as done: a restore, a rename with its backups and a delete killed
// at every call are finished or undone by the next start, and done when not killed, as
// anywhere else. Each a test of its own.
TEST_F(FarmKillEveryCallTest, WithoutModesARestoreEndsAsTheFarmWasOrAsTheBackup) {
  if (!InCopyWithoutModes()) return;
  QString archive;
  FarmFiles asItWas, asAsked;
  ForEachKindOfShare([&] {
    ForEachKillPoint({.setUp =
                          [&] {
                            RestoreFixture(true, &archive, &asItWas, &asAsked);
                            ExpectShownWritableByAll();
                          },
                      .writer = [&] { Restore(archive); },
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check = [&](const KillRun& run) { CheckDoneUnlessKilled(run, asItWas, asAsked); }});
  });
}

TEST_F(FarmKillEveryCallTest, WithoutModesARenameEndsWhollyUnderOneName) {
  if (!InCopyWithoutModes()) return;
  FarmFiles before;
  ForEachKindOfShare([&] {
    ForEachKillPoint({.setUp =
                          [&] {
                            before = FarmWithBackups();
                            ExpectShownWritableByAll();
                          },
                      .writer = [] { RenameAsTheCommandDoes(QStringLiteral("Hill"), QStringLiteral("Dale"), true); },
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check =
                          [&](const KillRun& run) {
                            CheckDoneUnlessKilled(run, before,
                                                  Renamed(before, QStringLiteral("Hill"), QStringLiteral("Dale"), true));
                          }});
  });
}

TEST_F(FarmKillEveryCallTest, WithoutModesADeleteEndsWithTheFarmWholeOrGone) {
  if (!InCopyWithoutModes()) return;
  FarmFiles before, deleted;
  ForEachKindOfShare([&] {
    ForEachKillPoint({.setUp =
                          [&] {
                            before = FarmWithBackups();
                            ExpectShownWritableByAll();
                            deleted = Deleted(before);
                          },
                      .writer = DeleteAsTheCommandDoes,
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check = [&](const KillRun& run) { CheckDoneUnlessKilled(run, before, deleted); }});
  });
}

// With the application folder on a USB stick, where a rename that replaces nothing is a
// rename made only where nothing is seen: a restore, a rename with its backups and a
// backup killed at every call are finished or undone by the next start, and done when not
// killed, as anywhere else. Each a test of its own.
TEST_F(FarmKillEveryCallTest, OnAStickARestoreEndsAsTheFarmWasOrAsTheBackup) {
  QString why;
  if (!InCopyOnAStick(&why)) {
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    return;
  }
  QString archive;
  FarmFiles asItWas, asAsked;
  ForEachKillPoint({.setUp = [&] { RestoreFixture(true, &archive, &asItWas, &asAsked); },
                    .writer = [&] { Restore(archive); },
                    .start = FinishInterruptedFarmWorkLater,
                    .folder = app_,
                    .check = [&](const KillRun& run) { CheckDoneUnlessKilled(run, asItWas, asAsked); }});
}

TEST_F(FarmKillEveryCallTest, OnAStickARenameEndsWhollyUnderOneName) {
  QString why;
  if (!InCopyOnAStick(&why)) {
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    return;
  }
  FarmFiles before;
  ForEachKillPoint(
      {.setUp = [&] { before = FarmWithBackups(); },
       .writer = [] { RenameAsTheCommandDoes(QStringLiteral("Hill"), QStringLiteral("Dale"), true); },
       .start = FinishInterruptedFarmWorkLater,
       .folder = app_,
       .check =
           [&](const KillRun& run) {
             CheckDoneUnlessKilled(run, before, Renamed(before, QStringLiteral("Hill"), QStringLiteral("Dale"), true));
           }});
}

TEST_F(FarmKillEveryCallTest, OnAStickABackupEndsWithItsArchiveWholeOrAbsent) {
  QString why;
  if (!InCopyOnAStick(&why)) {
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    return;
  }
  FarmFiles before;
  const QString archive = QStringLiteral("Backups/Hill_20240301_130000.bdb");
  ForEachKillPoint({.setUp =
                        [&] {
                          FreshFolder();
                          AddFarm(QStringLiteral("Hill"), 2, {1, 2});
                          before = FarmFilesOf(app_);
                          SetClockForTests(QDateTime(QDate(2024, 3, 1), QTime(13, 0, 0)));
                        },
                    .writer =
                        [] {
                          JobProgress progress;
                          QString path, error;
                          (void)BackupFarm(QStringLiteral("Hill"), QStringLiteral("spring"), progress, &path, &error);
                        },
                    .start = FinishInterruptedFarmWorkLater,
                    .folder = app_,
                    .check =
                        [&](const KillRun& run) {
                          const FarmFiles now = FarmFilesOf(app_);
                          FarmFiles asAsked = before;
                          if (now.count(archive)) asAsked[archive] = now.at(archive);
                          QStringList faults;
                          std::vector<QString> names;
                          QString error;
                          OpenedArchive opened;
                          if (now.count(archive) &&
                              !(opened.Open(app_ + archive, &error) &&
                                ReadArchiveNames(opened, &names, &error) == ArchiveResult::Ok && names.size() == 4))
                            faults << QStringLiteral("the archive is not whole: ") + error;
                          if (!run.killed && !now.count(archive)) faults << QStringLiteral("no archive");
                          Check(run, {before}, {asAsked}, faults);
                        }});
}

// A new farm is made whole under its name, or not at all. Its schema takes over a
// thousand calls to write: the runs are shared among four tests.
constexpr int kNewFarmParts = 4;

class FarmKillEveryCallOfANewFarm : public FarmKillEveryCallTest, public testing::WithParamInterface<int> {
 protected:
  // This part of the runs of a new farm "Dale" killed at every call.
  void KilledAtEveryCall() {
    const QString dale = QStringLiteral("Databases/Dale.db");
    QByteArray newFarm;
    FarmFiles before, made;
    ForEachKillPoint({.setUp =
                          [&] {
                            FreshFolder();
                            if (newFarm.isEmpty()) {
                              // The rows of a farm as the command makes it, once.
                              ASSERT_EQ(CreateFarmDatabase(QStringLiteral("Dale")).result, FarmCreateResult::Created);
                              newFarm = FarmFilesOf(app_)[dale];
                              ASSERT_TRUE(QFile::remove(app_ + dale));
                            }
                            before = FarmFilesOf(app_);
                            made = before;
                            made[dale] = newFarm;
                          },
                      .writer = [] { (void)CreateFarmDatabase(QStringLiteral("Dale")); },
                      .start = FinishInterruptedFarmWorkLater,
                      .folder = app_,
                      .check = [&](const KillRun& run) { Check(run, {before}, {made}); },
                      .part = GetParam(),
                      .parts = kNewFarmParts});
  }
};
INSTANTIATE_TEST_SUITE_P(Parts, FarmKillEveryCallOfANewFarm, testing::Range(0, kNewFarmParts));

TEST_P(FarmKillEveryCallOfANewFarm, ANewFarmEndsWholeOrAbsent) {
  if (!InCopyCountingCalls()) return;
  KilledAtEveryCall();
}

TEST_P(FarmKillEveryCallOfANewFarm, OnAStickANewFarmEndsWholeOrAbsent) {
  QString why;
  if (!InCopyOnAStick(&why)) {
    if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    return;
  }
  KilledAtEveryCall();
}

}  // namespace
