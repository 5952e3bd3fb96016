/*
 * Backs up a farm's database and media into one zip archive, restores a farm from such an archive,
 * and lists a farm's backups. A backup archives a snapshot of the database, made in a scratch
 * folder, together with the media files. A restore extracts and checks everything in a scratch
 * folder first, and only then exchanges the farm's files through FileSwap, which undoes its moves
 * unless committed. The thread functions at the end run these jobs for a ZipJobParams, put the
 * outcome into it and post the end to its progress window.
 */
#include "db/FarmBackup.h"

#include "core/ApplicationFolder.h"
#include "core/CaseFold.h"
#include "core/Clock.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"
#include "core/Texts.h"
#include "db/FarmFiles.h"
#include "db/Options.h"

#include "TWACMisc.h"
#include "TWACODBC.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>

namespace {

constexpr char16_t kModule[] = u"ACFMFile";

std::u16string Utf16(const QString& text) { return text.toStdU16String(); }

QString LibraryMessage(DbHandle handle) {
  char16_t message[kDbMessageCapacity] = {};
  fnODBCGetLastError(handle, message, kDbMessageCapacity, nullptr);
  return QString::fromUtf16(message);
}

// A library handle on one SQLite file, closed and released when it goes.
class FileHandle {
 public:
  FileHandle() { fnODBCGetHandle(&handle_, 0); }
  // A handle whose open failed is still released, but only an opened database is closed, and that
  // comes before the release.
  ~FileHandle() {
    if (open_) fnODBCCloseDatabase(handle_, kModule, __LINE__);
    if (handle_) fnODBCReleaseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool Open(const QString& path) {
    open_ = handle_ && fnODBCOpenDatabase(handle_, kDatabaseSqlite, Utf16(path).c_str(), 0, kModule, __LINE__) == 1;
    return open_;
  }
  DbHandle get() const { return handle_; }

 private:
  DbHandle handle_ = 0;
  bool open_ = false;
};

// A scratch folder below the application folder's "Temp", so that its files can be
// renamed into "Databases" and "Media" of the same file system.
std::unique_ptr<QTemporaryDir> ScratchFolder(const QString& purpose) {
  const QString temp = ApplicationFolderPath() + QStringLiteral("Temp");
  QDir().mkpath(temp);
  // QTemporaryDir fills the X's with random characters, so two jobs never share a folder. It
  // deletes the folder with all its contents when the returned pointer goes, so whatever must last
  // has to be moved out or archived before then.
  auto folder = std::make_unique<QTemporaryDir>(temp + QStringLiteral("/.") + purpose + QStringLiteral("-XXXXXX"));
  if (!folder->isValid()) return nullptr;
  return folder;
}

bool SnapshotDatabase(const QString& databasePath, const QString& copyPath, JobProgress& progress, QString* error) {
  if (!QFileInfo(databasePath).isFile()) {
    *error = databasePath + QStringLiteral(": the database file does not exist");
    return false;
  }
  FileHandle database;
  if (!database.Open(databasePath)) {
    *error = LibraryMessage(database.get());
    return false;
  }
  // Answering 0 asks the snapshot to stop. The lambda captures nothing and reaches the job's
  // progress through the context pointer.
  const auto keepGoing = [](void* context, int, int) -> int {
    return static_cast<JobProgress*>(context)->Cancelled() ? 0 : 1;
  };
  if (fnODBCSnapshotDatabase(database.get(), Utf16(copyPath).c_str(), keepGoing, &progress) != 1) {
    *error = LibraryMessage(database.get());
    return false;
  }
  return true;
}

// Sound enough to take the farm's place: opens, has the options table, passes the check.
bool CheckRestoredDatabase(const QString& path, QString* error) {
  FileHandle database;
  if (!database.Open(path)) {
    *error = LibraryMessage(database.get());
    return false;
  }
  if (fnODBCCheckDatabase(database.get()) != 1) {
    *error = LibraryMessage(database.get());
    return false;
  }
  // A sound SQLite file of some other program gets past the check above but has no such option
  // row, and fails here.
  OptionRecord format{};
  format.OPTKEY = kOptionFormatVersion;
  if (ReadOption(database.get(), format, nullptr) != 1) {
    *error = QStringLiteral("The archive's database is not a farm database: ") + LibraryMessage(database.get());
    return false;
  }
  return true;
}

// Moves the farm's current files aside, puts the restored ones in their place and drops
// the old ones; on any failure every move made so far is undone.
class FileSwap {
 public:
  // Covers every early return between the first move and Commit().
  ~FileSwap() {
    if (!committed_) Undo();
  }
  // Moves `path` (a file or folder, when it exists) to a hidden name beside it.
  bool MoveAside(const QString& path) {
    // QFileInfo::exists follows links and is false for a link whose target is gone, so links are
    // tested separately. A path that is not there counts as moved.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
    const QFileInfo info(path);
    // "Databases/Hill.db" becomes "Databases/.Hill.db.replaced". Staying in the same folder keeps
    // the move a plain rename within one file system.
    const QString aside = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".replaced");
    // A leftover under that name would stand in the way of the rename.
    RemovePath(aside);
    if (!QDir().rename(path, aside)) return false;
    moves_.push_back({path, aside});
    asides_.push_back(aside);
    return true;
  }
  // The target must have been moved aside before, so that its name is free.
  bool MoveInto(const QString& from, const QString& to) {
    if (!QDir().rename(from, to)) return false;
    moves_.push_back({from, to});
    return true;
  }
  void Commit() {
    // Set before the old files are deleted: from here on the destructor must not undo anything. A
    // deletion that fails does not turn the restore into a failure.
    committed_ = true;
    for (const QString& aside : asides_) RemovePath(aside);
  }

 private:
  static void RemovePath(const QString& path) {
    const QFileInfo info(path);
    // A link to a folder is removed as a link; removeRecursively would empty the folder it points
    // to.
    if (info.isDir() && !info.isSymLink()) QDir(path).removeRecursively();
    else QFile::remove(path);
  }
  void Undo() {
    // Newest move first: the restored database has to leave the farm's path before the old one can
    // return to it.
    for (auto it = moves_.rbegin(); it != moves_.rend(); ++it) QDir().rename(it->second, it->first);
  }
  // Each pair holds the path before the move and the path after it.
  std::vector<std::pair<QString, QString>> moves_;
  std::vector<QString> asides_;
  bool committed_ = false;
};

void SetErrorText(ZipJobParams* job, int number, const char16_t* english) {
  CopyToBuffer(Text(number, english), job->errorText, 256);
}

void LogFailure(const QString& reason) {
  // A cancelled job may end without a reason, and then there is nothing to log.
  if (reason.isEmpty()) return;
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", Utf16(reason).c_str());
}

// Must be the last step of a job, since the window may read the job's fields once the message
// arrives. Cancelled and failed jobs post the same code; only `errorText` tells them apart.
void EndJob(ZipJobParams* job, bool ok) {
  PostAppMessage(job->progressWindow, kMsgZipProgress, ok ? kJobSucceeded : kJobZipFailed, 0);
}

}  // namespace

// Lists a folder's own files by name, then calls itself for each subfolder. Links are skipped in
// both loops, so the walk cannot run in circles or leave the media folder. A missing folder gives
// an empty list.
std::vector<QString> CollectMediaFiles(const QString& folder) {
  std::vector<QString> files;
  const QDir dir(folder);
  if (!dir.exists()) return files;
  const QDir::Filters kinds = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
  for (const QFileInfo& file : dir.entryInfoList(QDir::Files | kinds, QDir::Name)) {
    // Windows keeps its thumbnail cache under this name, which is no media of the farm.
    if (file.isSymLink() || file.fileName().compare(QStringLiteral("thumbs.db"), Qt::CaseInsensitive) == 0) continue;
    files.push_back(file.absoluteFilePath());
  }
  for (const QFileInfo& sub : dir.entryInfoList(QDir::Dirs | kinds, QDir::Name)) {
    if (sub.isSymLink()) continue;
    const std::vector<QString> inner = CollectMediaFiles(sub.absoluteFilePath());
    files.insert(files.end(), inner.begin(), inner.end());
  }
  return files;
}

ArchiveResult BackupFarm(const QString& farm, const QString& description, JobProgress& progress,
                         QString* archivePath, QString* error) {
  QString reason;
  // `error` may be null; the reason then goes into a local string, and the code below needs no
  // test.
  QString& why = error ? *error : reason;
  if (CheckFarmName(farm, false) != FarmNameCheck::Valid) {
    why = QStringLiteral("Not a farm name: ") + farm;
    return ArchiveResult::Failed;
  }
  const QString folder = BackupsFolder();
  if (folder.isEmpty() || !QDir().mkpath(folder)) {
    why = QStringLiteral("The backups folder cannot be made: ") + folder;
    return ArchiveResult::Failed;
  }
  // The path is handed out before anything is written, so having it does not mean that the archive
  // exists.
  const QString archive = folder + BackupFileName(farm, ClockNow());
  if (archivePath) *archivePath = archive;
  progress.Status(farm);
  progress.Percent(0);

  auto scratch = ScratchFolder(QStringLiteral("backup"));
  if (!scratch) {
    why = QStringLiteral("No scratch folder for the backup");
    return ArchiveResult::Failed;
  }
  // The entry takes the snapshot's file name: "<farm>.db".
  const QString snapshot = scratch->filePath(farm + QStringLiteral(".db"));
  // SnapshotDatabase answers false for a cancel as well as for an error, so the progress object is
  // asked which of them it was.
  if (!SnapshotDatabase(FarmDatabasePath(farm), snapshot, progress, &why))
    return progress.Cancelled() ? ArchiveResult::Cancelled : ArchiveResult::Failed;

  QDir().mkpath(ApplicationFolderPath() + QStringLiteral("Media"));
  // The snapshot must come first: WriteArchive puts the description on the first entry, and
  // RestoreFarm takes the first ".db" entry as the database.
  std::vector<QString> files{snapshot};
  const std::vector<QString> media = CollectMediaFiles(FarmMediaFolder(farm));
  files.insert(files.end(), media.begin(), media.end());
  // With the closing zero, 255 characters just fill the 256 of BackupListRow's description.
  return WriteArchive(archive, files, description.left(255), progress, &why);
}

ArchiveResult RestoreFarm(const QString& farm, const QString& archivePath, JobProgress& progress, QString* error) {
  QString reason;
  QString& why = error ? *error : reason;
  if (CheckFarmName(farm, false) != FarmNameCheck::Valid) {
    why = QStringLiteral("Not a farm name: ") + farm;
    return ArchiveResult::Failed;
  }
  progress.Status(farm);
  progress.Percent(0);
  std::vector<QString> names;
  if (ReadArchiveNames(archivePath, &names, &why) != ArchiveResult::Ok) return ArchiveResult::Failed;
  int databaseIndex = -1;
  // Stops at the first match: for "a.jpg", "Hill.db", "x.db" the index is 1, and "x.db" is
  // extracted as a media file.
  for (size_t i = 0; i < names.size() && databaseIndex < 0; ++i) {
    if (names[i].endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) databaseIndex = int(i);
  }
  if (databaseIndex < 0) {
    why = archivePath + QStringLiteral(": the archive holds no database");
    return ArchiveResult::Failed;
  }

  auto scratch = ScratchFolder(QStringLiteral("restore"));
  if (!scratch) {
    why = QStringLiteral("No scratch folder for the restore");
    return ArchiveResult::Failed;
  }
  // A fixed name, so the restore does not depend on what the farm was called when the backup was
  // made.
  const QString stagedDatabase = scratch->filePath(QStringLiteral("farm.db"));
  const QString stagedMedia = scratch->filePath(QStringLiteral("media"));
  if (!QDir().mkpath(stagedMedia)) {
    why = QStringLiteral("No scratch folder for the media");
    return ArchiveResult::Failed;
  }
  const auto destination = [&](int index, const QString& name) {
    return index == databaseIndex ? stagedDatabase : stagedMedia + u'/' + name;
  };
  const ArchiveResult extracted = ExtractArchive(archivePath, destination, progress, &why);
  if (extracted != ArchiveResult::Ok) return extracted;
  if (!CheckRestoredDatabase(stagedDatabase, &why)) return ArchiveResult::Failed;
  // The last point at which a cancel counts. From here the exchange either completes or is undone.
  if (progress.Cancelled()) return ArchiveResult::Cancelled;

  // The files the farm has now: its name as its database spells it, and the journal
  // files beside the database, which must never meet the restored file.
  const QString existing = ExistingFarmName(farm);
  // A request for "hill" when the farm is stored as "Hill" must replace "Hill"; on a file system
  // that tells case apart, a second farm would otherwise appear beside it.
  const QString name = existing.isEmpty() ? farm : existing;
  const QString database = FarmDatabasePath(name);
  const QString media = FarmMediaFolder(name);
  if (!QDir().mkpath(QFileInfo(database).absolutePath()) || !QDir().mkpath(QFileInfo(media).absolutePath())) {
    why = QStringLiteral("The farm's folders cannot be made");
    return ArchiveResult::Failed;
  }
  // Declared after `scratch` and therefore destroyed before it: an undo can still move the staged
  // files back into the scratch folder, which is deleted afterwards.
  FileSwap swap;
  bool ok = swap.MoveAside(database);
  // SQLite looks for these files by the database's name and could apply old changes to the
  // restored file. After a first failure `ok &&` skips all further moves.
  for (const char* companion : {"-journal", "-wal", "-shm"}) {
    ok = ok && swap.MoveAside(database + QLatin1String(companion));
  }
  ok = ok && swap.MoveAside(media) && swap.MoveInto(stagedDatabase, database);
  // An archive without media leaves the farm without a media folder, because the old one has been
  // moved aside already.
  const bool hasMedia = !QDir(stagedMedia).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  ok = ok && (!hasMedia || swap.MoveInto(stagedMedia, media));
  if (!ok) {
    why = QStringLiteral("The farm's files cannot be replaced: ") + database;
    return ArchiveResult::Failed;
  }
  swap.Commit();
  progress.Percent(100);
  return ArchiveResult::Ok;
}

ArchiveResult ListBackups(const QString& farm, std::vector<BackupListRow>* rows, JobProgress& progress,
                          QString* error) {
  const QString folder = BackupsFolder();
  // Without a backups folder there are simply no backups, which is not a failure.
  if (folder.isEmpty()) return ArchiveResult::Ok;
  const QStringList files =
      QDir(folder).entryList({farm + QStringLiteral("_*.bdb")}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString& file : files) {
    if (progress.Cancelled()) return ArchiveResult::Cancelled;
    const std::u16string name16 = Utf16(file);
    char16_t parsedFarm[kFarmNameMaxLength + 1] = {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The pattern checks only the start and the ending, so a file whose name holds no readable
    // date and time is passed over.
    if (!ParseBackupFileName(name16.c_str(), parsedFarm, kFarmNameMaxLength + 1, &year, &month, &day, &hour, &minute,
                             &second))
      continue;
    // The pattern also finds the backups of a farm "<farm>_B".
    if (!EqualsIgnoringCase(parsedFarm, Utf16(farm))) continue;
    progress.Status(file);
    QString description;
    // One archive that cannot be read ends the whole listing; rows added before it stay in `rows`.
    if (ReadDatabaseEntryComment(folder + file, &description, error) != ArchiveResult::Ok) return ArchiveResult::Failed;
    BackupListRow row{};
    CopyToBuffer(file, row.fileName, 261);
    row.time.year = uint16_t(year);
    row.time.month = uint16_t(month);
    row.time.day = uint16_t(day);
    row.time.hour = uint16_t(hour);
    row.time.minute = uint16_t(minute);
    row.time.second = uint16_t(second);
    CopyToBuffer(description, row.description, 256);
    rows->push_back(row);
  }
  return ArchiveResult::Ok;
}

// The job must stay alive until the end message, as the texts are read from it and the outcome is
// written to it.
void BackupThread(ZipJobParams* job) {
  JobProgress progress(job->progressWindow);
  QString reason;
  const ArchiveResult result =
      BackupFarm(QString::fromUtf16(job->farmName), QString::fromUtf16(job->description), progress, nullptr, &reason);
  if (result == ArchiveResult::Cancelled) SetErrorText(job, 10838, u"Backup Aborted");
  if (result == ArchiveResult::Failed) SetErrorText(job, 10839, u"Backup Failed");
  if (result != ArchiveResult::Ok) LogFailure(reason);
  EndJob(job, result == ArchiveResult::Ok);
}

void RestoreThread(ZipJobParams* job) {
  JobProgress progress(job->progressWindow);
  QString reason;
  const ArchiveResult result =
      RestoreFarm(QString::fromUtf16(job->farmName), QString::fromUtf16(job->archivePath), progress, &reason);
  // Set before EndJob, so the window finds it in place when the message comes.
  job->replaced = result == ArchiveResult::Ok ? 1 : 0;
  if (result == ArchiveResult::Cancelled) SetErrorText(job, 10840, u"Restore Aborted");
  if (result == ArchiveResult::Failed) SetErrorText(job, 10841, u"Restore Failed");
  if (result != ArchiveResult::Ok) LogFailure(reason);
  EndJob(job, result == ArchiveResult::Ok);
}

void ListBackupsThread(ZipJobParams* job) {
  JobProgress progress(job->progressWindow);
  QString reason;
  // Rows go straight into the job while the thread runs, so they are complete only after the end
  // message.
  const ArchiveResult result = ListBackups(QString::fromUtf16(job->farmName), &job->rows, progress, &reason);
  if (result == ArchiveResult::Cancelled) SetErrorText(job, 10840, u"Restore Aborted");
  if (result == ArchiveResult::Failed) SetErrorText(job, 10841, u"Restore Failed");
  if (result != ArchiveResult::Ok) LogFailure(reason);
  EndJob(job, result == ArchiveResult::Ok);
}
