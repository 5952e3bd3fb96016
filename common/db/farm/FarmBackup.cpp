#include "db/farm/FarmBackup.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/files/FileNames.h"
#include "core/files/OtherWriters.h"
#include "core/files/FolderEntries.h"
#include "core/files/PlainFile.h"
#include "core/files/ScratchFolder.h"
#include "core/files/UserAccounts.h"
#include "core/files/WholeFile.h"
#include "core/texts/CaseFold.h"
#include "core/dates/Clock.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/Texts.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmMediaFolder.h"
#include "db/farm/FarmPending.h"
#include "db/farm/FarmSwap.h"
#include "db/farm/SwapRecord.h"
#include "db/farm/ZipScratchTarget.h"
#include "db/queries/QueryIo.h"
#include "db/schema/Schema.h"
#include "db/options/Options.h"

#include "TWACMisc.h"
#include "TWACODBC.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>

#include <algorithm>
#include <optional>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr char16_t kFarmBackupModule[] = u"ACFMFile";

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
  ~FileHandle() {
    if (open_) fnODBCCloseDatabase(handle_, kFarmBackupModule, __LINE__);
    if (handle_) fnODBCReleaseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  // Opens the database at `path`, only as the file `required` when given.
  bool Open(const QString& path, const DbFileIdentity* required = nullptr) {
    open_ = handle_ && (!required || fnODBCRequireDatabaseFile(handle_, required) == 1) &&
            fnODBCOpenDatabase(handle_, kDatabaseSqlite, Utf16(path).c_str(), 0, kFarmBackupModule, __LINE__) == 1;
    return open_;
  }
  DbHandle get() const { return handle_; }

 private:
  DbHandle handle_ = 0;
  bool open_ = false;
};

bool SnapshotDatabase(const QString& databasePath, const QString& copyPath, JobProgress& progress, QString* error,
                      const DbFileIdentity* databaseFile) {
  const EntryLook found = LookAtPath(databasePath);
  if (!found.there || !S_ISREG(found.info.st_mode)) {
    *error = SubjectWithReason(databasePath,
                               found.there ? QStringLiteral("it is %1, not a plain file").arg(EntryKindText(found.info))
                                           : QStringLiteral("the database file does not exist"));
    return false;
  }
  const DbFileIdentity foundFile = DbFileIdentityOf(found.info);
  // A file beside the farm that the engine must not use, named before the engine meets it.
  if (const QString sideFile = FarmSideFileRefusal(databasePath); !sideFile.isEmpty()) {
    *error = SubjectWithReason(databasePath, sideFile);
    return false;
  }
  FileHandle database;
  if (!database.Open(databasePath, databaseFile ? databaseFile : &foundFile)) {
    *error = SubjectWithReason(databasePath, LibraryMessage(database.get()));
    return false;
  }
  const auto keepGoing = [](void* context, int, int) -> int {
    return static_cast<JobProgress*>(context)->Cancelled() ? 0 : 1;
  };
  if (fnODBCSnapshotDatabase(database.get(), Utf16(copyPath).c_str(), keepGoing, &progress) != 1) {
    // The engine met such a file as it read the farm.
    const QString refused = RefusedSideFileOf(database.get());
    *error = refused.isEmpty() ? SubjectWithReason(copyPath, LibraryMessage(database.get()))
                               : SubjectWithReason(databasePath, refused);
    return false;
  }
  return true;
}

// Sound enough to take the farm's place: opens, passes the engine's check, holds a
// format this program can open, and at the current format every table of the schema.
// An older format is brought up to date by the opening, as any older farm is.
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
  OptionRecord format{};
  format.OPTKEY = kOptionFormatVersion;
  if (ReadOption(database.get(), format, nullptr) != 1) {
    *error = QStringLiteral("The archive's database is not a farm database: ") + LibraryMessage(database.get());
    return false;
  }
  // No format row reads as the current format, as the opening takes it.
  const QString current = QString::fromUtf16(kCurrentFormatVersion);
  QString version = QString::fromUtf16(format.TEXTVALUE).trimmed();
  if (version.isEmpty()) version = current;
  if (version.size() != current.size() || version > current || version < QStringLiteral("0001")) {
    *error = QStringLiteral("The archive's database has a format this program cannot open: ") + version;
    return false;
  }
  if (version < current) return true;
  for (const TableDescriptor* table = TableList; table->id != kDescriptorListEnd; ++table) {
    int32_t rows = 0;
    if (CountRows(database.get(), table->id, Conditions{}, &rows) != 1) {
      *error = QStringLiteral("The archive's database lacks a table of its format: ") + LibraryMessage(database.get());
      return false;
    }
  }
  return true;
}

// The database entry of an archive: the first whose name ends in ".db" and lies in no
// folder (media files come after it, and only they keep folders).
int DatabaseEntryIndex(const std::vector<QString>& names) {
  for (size_t i = 0; i < names.size(); ++i) {
    if (!names[i].contains(u'/') && names[i].endsWith(QStringLiteral(".db"), Qt::CaseInsensitive)) return int(i);
  }
  return -1;
}

void SetErrorText(ZipJobParams* job, TextId text, const QString& reason = {}) {
  job->errorText = WithReason(Text(text), reason);
}

// Why a job has no scratch folder: the folder of scratch folders and the system's reason
// (`error`, the errno the making left).
QString ScratchFolderFailure(int error) {
  return ApplicationFolderPath() + QStringLiteral("Temp: ") + SystemErrorText(error);
}

// How to put right a folder a backup writes that it could not write, the system's
// reason being `error`: the backups folder `path` (`backups`), or the folder `path` the
// backup is put together in first. `fd` is the folder open, or -1. Empty where the
// reason names nothing the user can put right.
QString FolderWayOn(const QString& path, int fd, int error, bool backups) {
  struct stat info {};
  const bool seen = fd >= 0 ? ::fstat(fd, &info) == 0 : ::stat(QFile::encodeName(path).constData(), &info) == 0;
  switch (error) {
    case ENOSPC:
    case EDQUOT: return FillPlaceholders(Text(backups ? kTextBackupWayRoomInBackups : kTextBackupWayRoomInTemp), {path});
    case EROFS:
      return FillPlaceholders(Text(backups ? kTextBackupWayReadOnlyBackupsDisk : kTextBackupWayReadOnlyTemp), {path});
    case EACCES:
    case EPERM:
      if (seen && info.st_uid == ::geteuid())
        return FillPlaceholders(Text(backups ? kTextBackupWayOwnBackupsFolder : kTextBackupWayOwnTemp), {path});
      return FillPlaceholders(Text(backups ? kTextBackupWayOthersBackupsFolder : kTextBackupWayOthersTemp),
                              {path, seen ? UserAccountName(info.st_uid) : Text(kTextUnknown)});
    case ENOENT:
    case ENODEV:
    case ENXIO:
    case EIO:
    case kOwnLinkUnreachable:
      return backups ? FillPlaceholders(Text(kTextBackupWayConnectBackupsDisk), {path}) : QString();
    default: return {};
  }
}

// `reason` with the way to put it right after it, as one more sentence.
QString WithWayOn(const QString& reason, const QString& way) {
  if (way.isEmpty()) return reason;
  return reason + (reason.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + way;
}

// Why the open folder `fd` at `path` may not be written by this user, as the kernel
// answers (access(2) with the effective ids, never worked out from its modes), with how
// to put it right; empty when it may, or the kernel's answer says nothing of that.
QString UnwritableFolder(const QString& path, int fd, bool backups) {
  if (::faccessat(fd, "", W_OK | X_OK, AT_EACCESS | AT_EMPTY_PATH) == 0) return {};
  const int error = errno;
  if (error != EACCES && error != EPERM && error != EROFS) return {};
  return WithWayOn(SubjectWithReason(path, SystemErrorText(error)), FolderWayOn(path, fd, error, backups));
}

bool FarmFilesFolderMade(const QString& folder, QString* why) { return OpenFarmFilesFolder(folder, true, why).valid(); }

// A backup of the same second replaces this user's own; how many seconds later a name is
// looked for where another user's entry holds it.
constexpr int kLaterArchiveNames = 60;

// The path of the archive a backup of `farm` now writes into the backups folder `folder`
// (open as `fd`): the name of this second, or where another user's entry (a file, a pipe,
// a link, which a folder every user may write lets anyone put at a name to come) or a
// folder holds it, that of the first second after it whose name is free.
// False, naming the entry at this second's name and its owner, when none is.
bool FreeArchiveName(int fd, const QString& folder, const QString& farm, QString* archive, QString* why) {
  const QDateTime now = ClockNow();
  for (int later = 0; later <= kLaterArchiveNames; ++later) {
    const QString name = BackupFileName(farm, now.addSecs(later));
    const EntryLook look = LookAt(fd, QFile::encodeName(name));
    if (!look.there || IsOwnReplaceableEntry(look.info)) {
      *archive = folder + name;
      return true;
    }
    if (later == 0) *why = TakenArchiveNameText(folder + name, look.info);
  }
  return false;
}

void LogFailure(const QString& reason) {
  if (reason.isEmpty()) return;
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", Utf16(reason).c_str());
}

void EndJob(ZipJobParams* job, bool ok) {
  PostAppMessage(job->progressWindow, kMsgZipProgress, ok ? kJobSucceeded : kJobZipFailed, 0);
}

// Why the entry `info` at `shown` is no picture the backup reads.
QString RefusedMediaEntry(const struct stat& info, const QString& shown) {
  return FillNumbered(
      QStringLiteral("%1 is %2 of the user %3, not a plain file: the backup reads none but plain files, and "
                     "backs the farm up once it is removed"),
      {shown, EntryKindText(info), UserAccountName(info.st_uid)});
}

// Adds to `media` the media files of its open folder `at`, whose path below the media
// folder is `prefix` (empty, or ending in '/'), as CollectMediaFiles walks them. Names
// are bytes, as the folder holds them: a name that is not UTF-8 is a picture all the same.
void CollectMediaFilesAt(size_t at, const QByteArray& prefix, const QString& shown, MediaFiles* media) {
  const int fd = media->folders[at].get();
  std::vector<QByteArray> names = EntryNamesAt(fd);
  std::sort(names.begin(), names.end());
  std::vector<QByteArray> folders;
  for (const QByteArray& name : names) {
    const EntryLook look = LookAt(fd, name);
    if (!look.there) continue;
    if (S_ISDIR(look.info.st_mode)) folders.push_back(name);
    else if (name.toLower() == "thumbs.db") continue;
    else if (S_ISREG(look.info.st_mode)) media->files.push_back({at, name, prefix + name});
    else media->refused << RefusedMediaEntry(look.info, shown + QFile::decodeName(prefix + name));
  }
  for (const QByteArray& name : folders) {
    FolderFd sub(OpenSubFolderAt(fd, name));
    if (!sub.valid()) {
      const int why = errno;
      const EntryLook look = LookAt(fd, name);
      const QString path = shown + QFile::decodeName(prefix + name);
      if (look.there && !S_ISDIR(look.info.st_mode)) media->refused << RefusedMediaEntry(look.info, path);
      else media->refused << SubjectWithReason(path, SystemErrorText(why));
      continue;
    }
    media->folders.push_back(std::move(sub));
    CollectMediaFilesAt(media->folders.size() - 1, prefix + name + '/', shown, media);
  }
}

// Where a restore stages the backup's pictures, when not in its scratch folder (whose
// file system is the application folder's): where the farm's media folder is the user's
// own link, which the restore keeps, in the folder it leads to (`intoLink`); where Media
// is the user's own link to another file system, in Media. So every move of the swap is
// a rename.
struct MediaStagePlace {
  FolderFd folder;  // invalid: in the scratch folder
  QString path;
  bool intoLink = false;
  QString refusal;  // why the pictures cannot be staged where they must
};

MediaStagePlace WhereToStageMedia(const QString& farm, int scratch) {
  MediaStagePlace place;
  FolderFd media = OpenApplicationSubFolder(QStringLiteral("Media"));
  if (!media.valid()) return place;
  const EntryLook look = LookAt(media.get(), QFile::encodeName(farm));
  if (look.there && S_ISLNK(look.info.st_mode)) {
    FarmMediaFolderAccess linked = OpenFarmMediaFolder(farm, false);
    place.refusal = linked.refusal;
    place.folder = std::move(linked.folder);
    place.path = FarmMediaFolder(farm);
    place.intoLink = true;
    return place;
  }
  struct stat pictures {};
  struct stat staging {};
  if (::fstat(media.get(), &pictures) == 0 && ::fstat(scratch, &staging) == 0 && pictures.st_dev != staging.st_dev) {
    place.folder = std::move(media);
    place.path = ApplicationFolderPath() + QStringLiteral("Media");
  }
  return place;
}

}  // namespace

MediaFiles CollectMediaFiles(int fd, const QString& shown) {
  MediaFiles media;
  media.folders.emplace_back(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (media.folders[0].valid()) CollectMediaFilesAt(0, {}, shown.endsWith(u'/') ? shown : shown + u'/', &media);
  else media.refused << SubjectWithReason(shown, SystemErrorText(errno));
  return media;
}

ArchiveResult BackupFarm(const QString& farm, const QString& description, JobProgress& progress,
                         QString* archivePath, QString* error, const DbFileIdentity* databaseFile,
                         QStringList* leftOut) {
  QString reason;
  QString& why = error ? *error : reason;
  if (CheckFarmName(farm, false) != FarmNameCheck::Valid) {
    why = QStringLiteral("Not a farm name: ") + farm;
    return ArchiveResult::Failed;
  }
  const QString folder = BackupsFolder();
  if (folder.isEmpty()) {
    why = QStringLiteral("The backups folder cannot be made: ") + folder;
    return ArchiveResult::Failed;
  }
  const FolderFd backups = OpenFarmFilesFolder(folder, true, &why);
  const QString shownFolder = QDir::cleanPath(folder);
  if (!backups.valid()) {
    // A refused folder (a link not followed) says its own way on.
    if (const int error = errno; error != ELOOP && error != EPERM)
      why = WithWayOn(why, FolderWayOn(shownFolder, -1, error, true));
    return ArchiveResult::Failed;
  }
  // Each folder the backup writes that this user may not write is said at once: the
  // backups folder, and the folder it is put together in first.
  {
    QStringList unwritable;
    if (QString flaw = UnwritableFolder(shownFolder, backups.get(), true); !flaw.isEmpty()) unwritable << flaw;
    const FolderFd temp = OpenApplicationSubFolder(QStringLiteral("Temp"));
    if (temp.valid()) {
      if (QString flaw = UnwritableFolder(ScratchTempFolder(), temp.get(), false); !flaw.isEmpty()) unwritable << flaw;
    }
    if (!unwritable.isEmpty()) {
      why = unwritable.join(u'\n');
      return ArchiveResult::Failed;
    }
  }
  // What an earlier backup killed part way left there goes first.
  RemoveAbandonedScratchFilesAt(backups.get(), IsWholeFileScratchName);
  QString archive;
  if (!FreeArchiveName(backups.get(), folder, farm, &archive, &why)) return ArchiveResult::Failed;
  if (archivePath) *archivePath = archive;
  progress.Status(farm);
  progress.Percent(0);

  // The pictures backed up are the farm's own: a link or another user's folder in the
  // media folder's place fails the backup, named, and so does an entry in it that is no
  // picture to read, never left out unsaid. Every picture is read through the folder so
  // proven.
  const FarmMediaFolderAccess media = OpenFarmMediaFolder(farm, false);
  if (!media.refusal.isEmpty()) {
    why = media.unreachable ? WithWayOn(media.refusal, Text(kTextBackupWayConnectPicturesDisk)) : media.refusal;
    return ArchiveResult::Failed;
  }
  MediaFiles pictures;
  if (media.folder.valid()) {
    pictures = CollectMediaFiles(media.folder.get(), FarmMediaFolder(farm));
    if (!pictures.refused.isEmpty()) {
      why = pictures.refused.join(u'\n');
      return ArchiveResult::Failed;
    }
  }

  ScratchFolder scratch(QStringLiteral("backup"));
  if (!scratch.isValid()) {
    const int error = errno;
    why = WithWayOn(ScratchFolderFailure(error), FolderWayOn(ScratchTempFolder(), -1, error, false));
    return ArchiveResult::Failed;
  }
  const QString snapshot = scratch.filePath(QStringLiteral("farm.db"));
  if (!SnapshotDatabase(FarmDatabasePath(farm), snapshot, progress, &why, databaseFile)) {
    if (progress.Cancelled()) return ArchiveResult::Cancelled;
    // The engine says a full disk in words of its own: the room left tells.
    const EntryLook farmFile = LookAtPath(FarmDatabasePath(farm));
    struct statvfs disk {};
    if (farmFile.there && ::fstatvfs(scratch.fd(), &disk) == 0 &&
        quint64(disk.f_bavail) * disk.f_frsize < quint64(farmFile.info.st_size))
      why = WithWayOn(why, FolderWayOn(ScratchTempFolder(), -1, ENOSPC, false));
    return ArchiveResult::Failed;
  }

  // The media folders' folder, which a restore of the backup needs.
  (void)OpenApplicationSubFolder(QStringLiteral("Media"), true);
  // The database entry is named "<farm>.db"; each media file keeps its path below the
  // media folder, so that files of one name in different folders stay apart.
  std::vector<ArchiveFile> files{
      {scratch.fd(), QByteArrayLiteral("farm.db"), snapshot, (farm + QStringLiteral(".db")).toUtf8(), true}};
  const QString mediaFolder = FarmMediaFolder(farm) + u'/';
  for (const MediaFiles::File& file : pictures.files) {
    files.push_back(
        {pictures.folders[file.folder].get(), file.name, mediaFolder + QFile::decodeName(file.path), file.path});
  }
  // The archive holds the farm's records and pictures: no user may read it who may not
  // read the farm, or any picture in it.
  const EntryLook farmFile = LookAtPath(FarmDatabasePath(farm));
  if (!farmFile.there) {
    why = SubjectWithReason(FarmDatabasePath(farm), SystemErrorText(farmFile.error ? farmFile.error : ENOENT));
    return ArchiveResult::Failed;
  }
  FarmDatabaseLook like;
  like.info = farmFile.info;
  like.accessList = AccessListOf(FarmDatabasePath(farm));
  int writeError = 0;
  const ArchiveResult written =
      WriteArchive(backups.get(), archive, files, description.left(255), progress, &why, &like, leftOut, &writeError);
  if (written == ArchiveResult::Failed && writeError != 0)
    why = WithWayOn(why, FolderWayOn(shownFolder, backups.get(), writeError, true));
  return written;
}

ArchiveResult RestoreFarm(const QString& farm, const QString& archivePath, JobProgress& progress, QString* error,
                          const RestoreStepHook& atStep, std::optional<uid_t> archiveOwner) {
  QString reason;
  QString& why = error ? *error : reason;
  if (CheckFarmName(farm, false) != FarmNameCheck::Valid) {
    why = QStringLiteral("Not a farm name: ") + farm;
    return ArchiveResult::Failed;
  }
  progress.Status(farm);
  progress.Percent(0);
  OpenedArchive archive;
  if (!archive.Open(archivePath, &why)) return ArchiveResult::Failed;
  const uid_t owner = archiveOwner.value_or(::geteuid());
  if (archive.owner() != owner) {
    why = SubjectWithReason(archivePath, FillNumbered(QStringLiteral("the backup belongs to %1, not to %2 as when it "
                                                                     "was chosen"),
                                                      {UserAccountName(archive.owner()), UserAccountName(owner)}));
    return ArchiveResult::Failed;
  }
  std::vector<QString> names;
  quint64 unpackedBytes = 0;
  if (ReadArchiveNames(archive, &names, &why, &unpackedBytes) != ArchiveResult::Ok) return ArchiveResult::Failed;
  const int databaseIndex = DatabaseEntryIndex(names);
  if (databaseIndex < 0) {
    why = SubjectWithReason(archivePath, QStringLiteral("the archive holds no database"));
    return ArchiveResult::Failed;
  }

  // The farm's lock, held to the end: no other program may have it open meanwhile.
  if (!FarmFilesFolderMade(DatabasesFolder(), &why)) return ArchiveResult::Failed;
  const QString existing = ExistingFarmName(farm);
  const QString name = existing.isEmpty() ? farm : existing;
  FarmLock lock;
  int lockError = 0;
  QString lockRefusal;
  const FarmLockResult locked = TryLockFarm(DatabasesFolder(), name, &lock, &lockError, &lockRefusal);
  if (locked == FarmLockResult::Failed || locked == FarmLockResult::ReadOnly || locked == FarmLockResult::KeptBack) {
    why = FarmLockFailedText(name, lockError, lockRefusal);
    return ArchiveResult::Failed;
  }
  if (locked != FarmLockResult::Taken) {
    why = SubjectWithReason(name, QStringLiteral("the farm is in use by another program"));
    return ArchiveResult::InUse;
  }
  // Work pending on the farm's files, or another farm's pictures in the media folder a
  // new farm would take, are never set aside and deleted by a restore.
  if (const FarmObstacle obstacle = FarmCommandObstacle(FarmCommand::Restore, name); obstacle) {
    why = SubjectWithReason(name, obstacle.reason);
    return ArchiveResult::Failed;
  }
  // Nor is a file beside the farm that no connection may use: it stays, and so does the
  // farm.
  if (const QString sideFile = FarmSideFileRefusal(FarmDatabasePath(name)); !sideFile.isEmpty()) {
    why = SubjectWithReason(FarmDatabasePath(name), sideFile);
    return ArchiveResult::Failed;
  }

  // The record the swap takes of the farm's files reads every picture: read while the
  // archive unpacks, the restore does not wait for it once unpacked.
  FarmContentAhead contentAhead(FarmDatabasePath(name), FarmMediaFolder(name));

  ScratchFolder scratch(QStringLiteral("restore"));
  if (!scratch.isValid()) {
    why = ScratchFolderFailure(errno);
    return ArchiveResult::Failed;
  }
  // The declared sizes must fit, with the restored farm, beside what the disk holds.
  struct statvfs disk {};
  if (::fstatvfs(scratch.fd(), &disk) == 0 && quint64(disk.f_bavail) * disk.f_frsize < unpackedBytes) {
    why = SubjectWithReason(archivePath, QStringLiteral("not enough free disk space to unpack the archive (%1 bytes "
                                                        "needed)")
                                             .arg(unpackedBytes));
    return ArchiveResult::Failed;
  }
  FarmSwapPlan plan;
  plan.farm = name;
  plan.scratchFolder = scratch.path();
  plan.scratchFd = scratch.fd();
  plan.stagedDatabase = scratch.filePath(QStringLiteral("farm.db"));
  plan.stagedMedia = scratch.filePath(QStringLiteral("media"));
  plan.contentAhead = &contentAhead;
  plan.lock = &lock;
  // The pictures are staged where a rename can move them in.
  MediaStagePlace place = WhereToStageMedia(name, scratch.fd());
  if (!place.refusal.isEmpty()) {
    why = place.refusal;
    return ArchiveResult::Failed;
  }
  // Nothing is unpacked for a restore that could not set the farm's files aside.
  if (!ClearSetAsideNames(name, place.intoLink, &why)) return ArchiveResult::Failed;
  std::optional<ScratchFolder> mediaScratch;
  if (place.folder.valid()) {
    mediaScratch.emplace(QStringLiteral("restore"), place.folder.get(), place.path);
    if (!mediaScratch->isValid()) {
      why = FillPlaceholders(Text(kTextNoFolderForTheRestoredPictures), {place.path, SystemErrorText(errno)});
      return ArchiveResult::Failed;
    }
    if (::fstatvfs(mediaScratch->fd(), &disk) == 0 && quint64(disk.f_bavail) * disk.f_frsize < unpackedBytes) {
      why = FillPlaceholders(Text(kTextNoRoomForTheRestoredPictures), {place.path, QString::number(unpackedBytes)});
      return ArchiveResult::Failed;
    }
    plan.mediaScratch = mediaScratch->path();
    plan.mediaScratchFd = mediaScratch->fd();
    plan.intoLink = place.intoLink;
    plan.stagedMedia = mediaScratch->filePath(QStringLiteral("media"));
    // Through a link the farm's pictures are set aside in the scratch folder.
    if (place.intoLink && ::mkdirat(mediaScratch->fd(), "replacing", S_IRWXU) != 0) {
      why = SubjectWithReason(mediaScratch->filePath(QStringLiteral("replacing")), SystemErrorText(errno));
      return ArchiveResult::Failed;
    }
  }
  const int mediaFolder = mediaScratch ? mediaScratch->fd() : scratch.fd();
  const QString mediaShown = mediaScratch ? mediaScratch->path() : scratch.path();
  // The pictures come back no more open than the farm, as the database keeps its access
  // (KeepFarmFileAccess): the archive keeps no modes, and they are unpacked where the
  // folder's group may not be the farm's. A farm restored anew gets what a new one does.
  FarmDatabaseLook farmLook;
  const FarmDatabaseLook* restored = LookAtFarmDatabase(name, &farmLook) ? &farmLook : nullptr;
  if (::mkdirat(mediaFolder, "media", restored ? FarmFolderMode(*restored) | S_IRWXU : 0777) != 0) {
    why = SubjectWithReason(plan.stagedMedia, SystemErrorText(errno));
    return ArchiveResult::Failed;
  }
  if (restored) {
    const FolderFd staged(OpenSubFolderAt(mediaFolder, QByteArrayLiteral("media")));
    if (!staged.valid() || !KeepToFarmGroup(staged.get(), *restored)) {
      why = SubjectWithReason(plan.stagedMedia, SystemErrorText(errno));
      return ArchiveResult::Failed;
    }
  }
  const auto destination = [&](int index, const QByteArray& entry) {
    if (index == databaseIndex) return ExtractedEntryPlace{scratch.fd(), scratch.path(), QByteArrayLiteral("farm.db")};
    return ExtractedEntryPlace{mediaFolder, mediaShown, QByteArrayLiteral("media/") + entry, restored};
  };
  const ArchiveResult extracted = ExtractArchive(archive, destination, progress, &why);
  if (extracted != ArchiveResult::Ok) return extracted;
  if (!CheckRestoredDatabase(plan.stagedDatabase, &why)) {
    why = SubjectWithReason(archivePath, why);
    return ArchiveResult::Failed;
  }
  if (!KeepFarmFileAccess(FarmDatabasePath(name), scratch.fd(), QByteArrayLiteral("farm.db"), plan.stagedDatabase, &why))
    return ArchiveResult::Failed;
  if (progress.Cancelled()) return ArchiveResult::Cancelled;
  if (atStep) atStep(RestoreStep::Staged);

  if (!FarmFilesFolderMade(FarmMediaFolder(name).section(u'/', 0, -2), &why))
    return ArchiveResult::Failed;
  {
    const FolderFd staged(OpenSubFolderAt(mediaFolder, QByteArrayLiteral("media")));
    int listing = staged.valid() ? 0 : errno;
    plan.hasMedia = staged.valid() && !EntryNamesAt(staged.get(), &listing).empty();
    if (listing != 0) {
      why = SubjectWithReason(plan.stagedMedia, SystemErrorText(listing));
      return ArchiveResult::Failed;
    }
  }
  // From here on the swap owns the staged files: a swap that failed after the database
  // was moved in is finished at the next start, and its scratch folder must stay for it.
  scratch.keep();
  if (mediaScratch) mediaScratch->keep();
  if (!SwapInRestoredFiles(plan, &why, atStep)) return ArchiveResult::Failed;
  progress.Percent(100);
  return ArchiveResult::Ok;
}

namespace {

// The names in the backups folder `folder`, open as `fd`, that match `pattern` (hidden
// ones left out), sorted; false with the reason when it cannot be listed.
bool BackupNamesAt(int fd, const QString& folder, const QString& pattern, QStringList* names, QString* why) {
  int listing = 0;
  for (const QByteArray& entry : EntryNamesAt(fd, &listing)) {
    const QString name = QFile::decodeName(entry);
    if (!IsHiddenFileName(name) && MatchesFilePattern(name, pattern)) *names << name;
  }
  if (listing != 0) {
    *why = SubjectWithReason(folder, SystemErrorText(listing));
    return false;
  }
  names->sort();
  return true;
}

// The backups folder opened to be read: invalid with `why` empty when there is none (no
// backups folder holds no backups), or with the reason it cannot be opened.
FolderFd OpenBackupsToRead(const QString& folder, QString* why) {
  FolderFd backups = OpenFarmFilesFolder(folder, false, why);
  if (!backups.valid() && errno == ENOENT) why->clear();
  return backups;
}

}  // namespace

bool ListBackupFileNames(QStringList* names, QString* error) {
  names->clear();
  error->clear();
  const QString folder = BackupsFolder();
  if (folder.isEmpty()) return true;
  const FolderFd backups = OpenBackupsToRead(folder, error);
  if (!backups.valid()) return error->isEmpty();
  return BackupNamesAt(backups.get(), folder, QStringLiteral("*.bdb"), names, error);
}

bool RemoveBackup(const QString& fileName, QString* error) {
  const QString folder = BackupsFolder();
  const QString path = folder + fileName;
  // A name from the list is a plain file name; nothing outside the folder is touched.
  if (folder.isEmpty() || fileName.isEmpty() || fileName.contains(u'/') || IsHiddenFileName(fileName)) {
    *error = SubjectWithReason(path, QStringLiteral("not the name of a backup"));
    return false;
  }
  const FolderFd backups = OpenBackupsToRead(folder, error);
  if (!backups.valid()) return error->isEmpty();
  if (::unlinkat(backups.get(), QFile::encodeName(fileName).constData(), 0) == 0 || errno == ENOENT) return true;
  *error = SubjectWithReason(path, SystemErrorText(errno));
  return false;
}

ArchiveResult ListBackups(const QString& farm, std::vector<BackupListRow>* rows, std::vector<UnreadBackup>* unread,
                          JobProgress& progress, QString* error) {
  QString reason;
  QString& why = error ? *error : reason;
  const QString folder = BackupsFolder();
  if (folder.isEmpty()) return ArchiveResult::Ok;
  const FolderFd backups = OpenBackupsToRead(folder, &why);
  if (!backups.valid()) return why.isEmpty() ? ArchiveResult::Ok : ArchiveResult::Failed;
  QStringList files;
  if (!BackupNamesAt(backups.get(), folder, farm + QStringLiteral("_*.bdb"), &files, &why)) return ArchiveResult::Failed;
  for (const QString& file : files) {
    if (progress.Cancelled()) return ArchiveResult::Cancelled;
    const std::u16string name16 = Utf16(file);
    char16_t parsedFarm[kFarmNameMaxLength + 1] = {};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!ParseBackupFileName(name16.c_str(), parsedFarm, kFarmNameMaxLength + 1, &year, &month, &day, &hour, &minute,
                             &second))
      continue;
    // The pattern also finds the backups of a farm "<farm>_B".
    if (!EqualsIgnoringCase(parsedFarm, Utf16(farm))) continue;
    progress.Status(file);
    QString description;
    QString unreadWhy;
    OpenedArchive archive;
    // Whatever is at a backup's name (a link, a pipe, a folder) is opened only as a
    // plain file, never followed nor waited on, and named when it is none.
    if (!archive.OpenAt(backups.get(), QFile::encodeName(file), folder + file, &unreadWhy) ||
        ReadDatabaseEntryComment(archive, &description, &unreadWhy) != ArchiveResult::Ok) {
      LogFailure(unreadWhy);
      if (unread) unread->push_back({file, unreadWhy});
      continue;
    }
    BackupListRow row{};
    row.fileName = file;
    row.time.year = uint16_t(year);
    row.time.month = uint16_t(month);
    row.time.day = uint16_t(day);
    row.time.hour = uint16_t(hour);
    row.time.minute = uint16_t(minute);
    row.time.second = uint16_t(second);
    CopyToField(row.description, description);
    row.owner = archive.owner();
    if (row.owner != ::geteuid()) row.otherOwner = UserAccountName(row.owner);
    rows->push_back(row);
  }
  return ArchiveResult::Ok;
}

void BackupThread(ZipJobParams* job) {
  JobProgress progress(job->progressWindow);
  QString reason;
  const ArchiveResult result =
      BackupFarm(job->farmName, QString::fromUtf16(job->description), progress, nullptr, &reason,
                 job->farmFile ? &*job->farmFile : nullptr, &job->leftOut);
  if (result == ArchiveResult::Cancelled) SetErrorText(job, kTextBackupAborted);
  if (result == ArchiveResult::Failed) SetErrorText(job, kTextBackupFailed, reason);
  if (result != ArchiveResult::Ok) LogFailure(reason);
  else LogFailure(job->leftOut.join(u'\n'));
  EndJob(job, result == ArchiveResult::Ok);
}

void RestoreThread(ZipJobParams* job) {
  JobProgress progress(job->progressWindow);
  QString reason;
  const ArchiveResult result =
      RestoreFarm(job->farmName, job->archivePath, progress, &reason, {}, job->archiveOwner);
  job->replaced = result == ArchiveResult::Ok ? 1 : 0;
  if (result == ArchiveResult::Cancelled) SetErrorText(job, kTextRestoreAborted);
  if (result == ArchiveResult::Failed) SetErrorText(job, kTextRestoreFailed, reason);
  if (result == ArchiveResult::InUse) {
    job->errorText = FarmInUseText(job->farmName, ReadFarmLockHolder(DatabasesFolder(), job->farmName));
  }
  if (result != ArchiveResult::Ok) LogFailure(reason);
  EndJob(job, result == ArchiveResult::Ok);
}

void ListBackupsThread(ZipJobParams* job) {
  JobProgress progress(job->progressWindow);
  QString reason;
  const ArchiveResult result = ListBackups(job->farmName, &job->rows, &job->unreadBackups, progress, &reason);
  if (result == ArchiveResult::Cancelled) SetErrorText(job, kTextRestoreAborted);
  if (result == ArchiveResult::Failed) {
    job->errorText = reason;
    LogFailure(reason);
  }
  EndJob(job, result == ArchiveResult::Ok);
}
