#include "db/farm/FarmFiles.h"

#include "core/files/AbandonedScratch.h"
#include "core/files/ApplicationFolder.h"
#include "core/texts/CaseFold.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "core/files/WholeFile.h"
#include "db/DbError.h"
#include "db/farm/FarmPending.h"
#include "db/options/Options.h"
#include "db/schema/Schema.h"

#include "TWACMisc.h"
#include "TWACODBCDatabaseFile.h"
#include "Utf16.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::u16string_view View(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size())};
}

bool AllDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

int Number(std::u16string_view digits) {
  int value = 0;
  for (char16_t c : digits) value = value * 10 + (c - u'0');
  return value;
}

}  // namespace

FarmNameCheck CheckFarmName(const QString& name, bool checkExisting, QChar* badCharacter) {
  if (badCharacter) *badCharacter = QChar();
  if (name.isEmpty()) return FarmNameCheck::Empty;
  if (name.size() > kFarmNameMaxLength) return FarmNameCheck::TooLong;
  // Readers of text take a U+FEFF or U+FFFE at its start for a byte-order mark: they drop
  // it, or read the rest with its bytes swapped, and the listings of files and the farm's
  // markers would show another farm's name.
  if (name.front().unicode() == 0xFEFF || name.front().unicode() == 0xFFFE) {
    if (badCharacter) *badCharacter = name.front();
    return FarmNameCheck::BadCharacter;
  }
  for (qsizetype i = 0; i < name.size(); ++i) {
    const QChar c = name[i];
    // A surrogate without its other half cannot be written in a file's name: the file
    // would be made under another name.
    const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
    if (pair) {
      ++i;
      continue;
    }
    if (c.unicode() < 0x20 || c.isSurrogate() ||
        std::u16string_view(kFarmNameForbidden).find(c.unicode()) != std::u16string_view::npos) {
      if (badCharacter) *badCharacter = c;
      return FarmNameCheck::BadCharacter;
    }
  }
  if (checkExisting && !ExistingFarmName(name).isEmpty()) return FarmNameCheck::Taken;
  return FarmNameCheck::Valid;
}

bool SameFarmName(const QString& a, const QString& b) { return EqualsIgnoringCase(View(a), View(b)); }

QString ExistingFarmName(const QString& name) {
  if (name.isEmpty()) return {};
  for (const QString& farm : ListFarmNames()) {
    if (EqualsIgnoringCase(View(farm), View(name))) return farm;
  }
  return {};
}

QStringList ListFarmNames() {
  QStringList farms;
  // Farms only of a Databases folder that may hold them: none of one that is a link or
  // another user's who may not change the farms.
  const FolderFd databases = OpenApplicationSubFolder(QStringLiteral("Databases"));
  if (!databases.valid()) return farms;
  for (const QByteArray& entry : EntryNamesAt(databases.get())) {
    const QString file = QFile::decodeName(entry);
    // Only the exact ".db" ending names a file FarmDatabasePath can find again.
    if (IsHiddenFileName(file) || file.size() <= 3 || !file.endsWith(QStringLiteral(".db"), Qt::CaseSensitive))
      continue;
    const EntryLook look = LookAt(databases.get(), entry);
    if (!look.there || !S_ISREG(look.info.st_mode)) continue;
    const QString farm = file.left(file.size() - 3);
    if (CheckFarmName(farm, false) == FarmNameCheck::Valid) farms << farm;
  }
  return farms;
}

QString DatabasesFolder() { return ApplicationFolderPath() + QStringLiteral("Databases/"); }

QString FarmDatabasePath(const QString& farm) { return DatabasesFolder() + farm + QStringLiteral(".db"); }

QString FarmMediaFolder(const QString& farm) { return ApplicationFolderPath() + QStringLiteral("Media/") + farm; }

QString BackupsFolder() {
  QString folder = LocationSetting(u"Backups");
  if (folder.isEmpty()) {
    folder = ApplicationFolderPath();
    if (folder.isEmpty()) return {};
    folder += QStringLiteral("Backups");
  }
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder;
}

FolderFd OpenFarmFilesFolder(const QString& folder, bool create, QString* why) {
  QString refusal;
  FolderFd opened = OpenFolderAnywhere(folder, create, &refusal, OutsideFolder::AsPathLeads);
  if (!opened.valid()) {
    const int error = errno;
    *why = refusal.isEmpty() ? SubjectWithReason(folder, SystemErrorText(error)) : refusal;
    errno = error;
  }
  return opened;
}

QString BackupFileName(const QString& farm, const QDateTime& when) {
  return farm + when.toString(QStringLiteral("_yyyyMMdd_HHmmss")) + QStringLiteral(".bdb");
}

int ParseBackupFileName(const char16_t* fileName, char16_t* name, int capacity, int* year, int* month, int* day,
                        int* hour, int* minute, int* second) {
  if (name && capacity > 0) std::fill(name, name + capacity, u'\0');
  for (int* number : {year, month, day, hour, minute, second}) {
    if (number) *number = 0;
  }
  const std::u16string_view file(fileName ? fileName : u"");
  if (file.size() <= size_t(kBackupSuffixLength)) return 0;
  const std::u16string_view farm = file.substr(0, file.size() - kBackupSuffixLength);
  const std::u16string_view suffix = file.substr(farm.size());
  const std::u16string_view date = suffix.substr(1, 8);
  const std::u16string_view time = suffix.substr(10, 6);
  if (!AllDigits(date) || !AllDigits(time)) return 0;
  // The name becomes a file name again when the backup is restored: it obeys the rules
  // of a typed name, blanks at its ends included.
  const QString farmName = QString::fromUtf16(farm.data(), qsizetype(farm.size()));
  if (farm.front() == u' ' || farm.back() == u' ' || CheckFarmName(farmName, false) != FarmNameCheck::Valid) return 0;
  if (name && capacity > 0) CopyToBuffer(farmName, name, capacity);
  if (year) *year = Number(date.substr(0, 4));
  if (month) *month = Number(date.substr(4, 2));
  if (day) *day = Number(date.substr(6, 2));
  if (hour) *hour = Number(time.substr(0, 2));
  if (minute) *minute = Number(time.substr(2, 2));
  if (second) *second = Number(time.substr(4, 2));
  return 1;
}

namespace {

constexpr char16_t kFileModule[] = u"ACFMFile";
// Less the umask, like the program's other files: the umask decides whether the other
// members of a shared folder's group may write the farm, as they must to save in it.
constexpr mode_t kNewDatabaseMode = 0666;


// A new farm whose file could not be made at `path` for the system's reason `error`.
FarmCreation NotMade(const QString& farm, const QString& path, int error) {
  const QString why =
      FillPlaceholders(Text(kTextNewFarmFileNotMade), {farm, path, SystemErrorText(error)});
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", Utf16Chars(why));
  return {FarmCreateResult::Failed, DbSuccess(), why, {}, {}};
}

void RemoveDatabaseFile(const QString& path) {
  UnlinkAtPath(path);
  for (const char* suffix : kDatabaseSideSuffixes) UnlinkAtPath(path + QLatin1String(suffix));
}

bool WriteFormatVersion(DbHandle handle, const QString& path) {
  const std::u16string native = path.toStdU16String();
  if (fnODBCOpenDatabase(handle, kDatabaseSqlite, native.c_str(), 0, kFileModule, __LINE__) != 1) return false;
  OptionRecord format{};
  format.OPTKEY = kOptionFormatVersion;
  CopyToField(format.TEXTVALUE, kCurrentFormatVersion);
  const bool written = WriteOption(handle, format) == 1;
  fnODBCCloseDatabase(handle, kFileModule, __LINE__);
  return written;
}

}  // namespace

QString NewFarmObstacle(const QString& farm) {
  const FarmObstacle obstacle = FarmCommandObstacle(FarmCommand::New, farm);
  switch (obstacle.kind) {
    case FarmObstacle::None:
      return {};
    case FarmObstacle::MediaInUse:
      return FillNumbered(
          QStringLiteral("The Acrefield %1 cannot be made: %2. Choose another name, or first move what it holds "
                         "elsewhere."),
          {farm, obstacle.reason});
    default:
      return FillNumbered(
          QStringLiteral("The Acrefield %1 cannot be made now: %2. Choose another name, or make it after that "
                         "start."),
          {farm, obstacle.reason});
  }
}

FarmCreation CreateFarmDatabase(const QString& farm) {
  fnLogMsg(0, ProductKeyPath, kLogNotice, kTextCreatingAcrefieldManagerDatabase.number, kTextCreatingAcrefieldManagerDatabase.text);
  if (CheckFarmName(farm, false) != FarmNameCheck::Valid) return {FarmCreateResult::Failed, DbSuccess(), {}, {}, {}};
  if (QString obstacle = NewFarmObstacle(farm); !obstacle.isEmpty())
    return {FarmCreateResult::Refused, DbSuccess(), std::move(obstacle), {}, {}};
  const QString path = FarmDatabasePath(farm);
  const QString folder = QFileInfo(path).absolutePath();
  // Made where it is missing; a folder that is a link, or that a user who may not change
  // the farms made, gets nothing of the farm.
  QString refusal;
  const FolderFd databases = OpenApplicationSubFolder(QStringLiteral("Databases"), true, &refusal);
  if (!refusal.isEmpty()) {
    fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"%s", Utf16Chars(refusal));
    return {FarmCreateResult::Refused, DbSuccess(),
            FillNumbered(QStringLiteral("The Acrefield %1 cannot be made: %2."), {farm, refusal}), {}, {}};
  }
  // A scratch file like any other (hidden, so that no farm list shows it while it is
  // being made), taken exclusively; the engine makes its database in the empty file.
  QString scratch;
  const int reserved =
      databases.valid() ? CreateScratchFileAt(databases.get(), folder, kNewDatabaseMode, &scratch) : -1;
  // Held until the farm's first open has it: no other file can take its number meanwhile.
  HeldFile held = reserved >= 0 ? HeldFile::Of(reserved) : HeldFile();
  if (!held.valid()) {
    const int error = errno;
    if (reserved >= 0) {
      ::close(reserved);
      RemoveDatabaseFile(scratch);
    }
    return NotMade(farm, path, error);
  }
  // The engine writes the database only into the file just made, never into another put
  // at its name.
  const DbFileIdentity scratchFile = DbFileIdentityOf(held.info());

  DbHandle handle = 0;
  fnODBCGetHandle(&handle, 0);
  const std::u16string native = scratch.toStdU16String();
  bool created = fnODBCRequireDatabaseFile(handle, &scratchFile) == 1 &&
                 fnODBCCreateDatabase(handle, kDatabaseSqlite, TableList, native.c_str()) == 1;
  if (created) created = WriteFormatVersion(handle, scratch);
  FarmLock lock;
  if (created) (void)LockDatabaseFile(reserved, &lock);
  ::close(reserved);
  if (!created) {
    DbResult failure = DbFailure(handle, kFileModule, __LINE__);
    fnODBCReleaseHandle(handle);
    RemoveDatabaseFile(scratch);
    return {FarmCreateResult::Failed, std::move(failure), {}, {}, {}};
  }
  fnODBCReleaseHandle(handle);
  ReachScratchStep(scratch);
  const bool exists = !ExistingFarmName(farm).isEmpty();
  const int renamed = exists ? EEXIST : RenameNoReplace(scratch, path) ? 0 : errno;
  if (renamed != 0) {
    lock.Release();
    RemoveDatabaseFile(scratch);
    if (renamed == EEXIST) return {FarmCreateResult::Exists, DbSuccess(), {}, {}, {}};
    return NotMade(farm, path, renamed);
  }
  // The older versions' lock file of the farm's name too, now that the farm has it.
  if (lock.held()) (void)TryLockFarm(DatabasesFolder(), farm, &lock, nullptr, nullptr, &scratchFile);
  return {FarmCreateResult::Created, DbSuccess(), {}, std::move(held), std::move(lock)};
}

namespace {

// The name the backup `file` of the backups folder takes when the farm `from` is renamed
// `to`. Empty when it is not one of `from`'s backups still to be renamed: a farm's whose
// name begins with from's and "_" (Hill_B of Hill), or one already under its new name,
// spelled exactly so (after a change of case only, "HILL_..." matches "Hill" too).
// `parsed` says whether the name is a backup's.
QString RenamedBackup(const QString& file, const QString& from, const QString& to, bool* parsed) {
  char16_t farm[kFarmNameMaxLength + 1] = {};
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  *parsed = ParseBackupFileName(file.toStdU16String().c_str(), farm, kFarmNameMaxLength + 1, &year, &month, &day,
                                &hour, &minute, &second) != 0;
  if (!*parsed || !EqualsIgnoringCase(farm, View(from)) || QString::fromUtf16(farm) == to) return {};
  return to + QString::asprintf("_%04d%02d%02d_%02d%02d%02d.bdb", year, month, day, hour, minute, second);
}

}  // namespace

namespace {

// The backups of `from` in the backups folder `folder`, open as `fd`: the plain files
// whose names match "<from>_*.bdb", hidden ones left out, each looked at through the
// folder as it was opened, never through a link.
QStringList BackupsOf(int fd, const QString& from) {
  QStringList files;
  for (const QByteArray& entry : EntryNamesAt(fd)) {
    const QString name = QFile::decodeName(entry);
    if (IsHiddenFileName(name) || !MatchesFilePattern(name, from + QStringLiteral("_*.bdb"))) continue;
    const EntryLook look = LookAt(fd, entry);
    if (look.there && S_ISREG(look.info.st_mode)) files << name;
  }
  return files;
}

}  // namespace

QString TakenBackupName(const QString& from, const QString& to) {
  const QString folder = BackupsFolder();
  QString why;
  const FolderFd backups = OpenFarmFilesFolder(folder, false, &why);
  if (!backups.valid()) return {};
  for (const QString& file : BackupsOf(backups.get(), from)) {
    bool parsed = false;
    const QString renamed = RenamedBackup(file, from, to, &parsed);
    if (!renamed.isEmpty() && LookAt(backups.get(), QFile::encodeName(renamed)).there &&
        !IsSameEntryInOtherCase(folder + file, folder + renamed))
      return folder + renamed;
  }
  return {};
}

QString BackupsFolderRefusal() {
  QString why;
  const FolderFd backups = OpenFarmFilesFolder(BackupsFolder(), false, &why);
  return backups.valid() || errno == ENOENT ? QString() : why;
}

int RenameFarmBackups(const QString& from, const QString& to, JobProgress& progress, QString* errorText) {
  progress.Percent(0);
  const QString folder = BackupsFolder();
  const QString failure = Text(kTextAnErrorOccurredRenamingBackups);
  QString why;
  const FolderFd backups = OpenFarmFilesFolder(folder, false, &why);
  if (!backups.valid()) {
    // No backups folder holds no backups to rename.
    if (errno == ENOENT) return kJobSucceeded;
    if (errorText) *errorText = WithReason(failure, why);
    return kJobFailed;
  }
  const QStringList files = BackupsOf(backups.get(), from);
  const int count = int(files.size());
  int done = 0;
  int result = kJobSucceeded;
  for (const QString& file : files) {
    bool parsed = false;
    const QString renamed = RenamedBackup(file, from, to, &parsed);
    if (!parsed) {
      result = kJobFailed;
      if (errorText)
        *errorText = WithReason(failure, SubjectWithReason(folder + file, QStringLiteral("not the name of a backup")));
      continue;
    }
    if (renamed.isEmpty()) {
      ++done;
      continue;
    }
    progress.Status(file);
    if (count > 0) progress.Percent((done + 1) * 100 / count);
    if (const int error = RenameNoReplaceAt(backups.get(), QFile::encodeName(file), backups.get(),
                                            QFile::encodeName(renamed))) {
      result = kJobFailed;
      if (errorText) *errorText = WithReason(failure, SubjectWithReason(folder + file, SystemErrorText(error)));
      break;
    }
    ++done;
  }
  return result;
}

void RenameBackupsThread(RenameAcrefieldParams* params) {
  JobProgress progress(params->progressWindow);
  QString error;
  const int result = RenameFarmBackups(QString::fromUtf16(params->currentName), QString::fromUtf16(params->newName),
                                       progress, &error);
  if (!error.isEmpty()) params->errorText = error;
  PostAppMessage(params->progressWindow, kMsgWorkEnd, result, 0);
}
