#include "db/reminders/FarmReminders.h"

#include "core/texts/CaseFold.h"
#include "core/files/FileNames.h"
#include "core/files/FolderEntries.h"
#include "core/files/HeldFile.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "core/texts/Texts.h"
#include "db/DbError.h"
#include "db/farm/FarmAccess.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmJournal.h"
#include "db/farm/FarmSwap.h"
#include "db/farm/FarmLock.h"
#include "db/farm/FarmPending.h"
#include "db/options/Options.h"
#include "db/reminders/ReminderList.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "TWACMisc.h"
#include "TWACODBCDatabaseFile.h"
#include "TWACODBCSideFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <memory>
#include <optional>
#include <tuple>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// One database handle, released with the object.
class ScanHandle {
 public:
  ScanHandle() {
    if (fnODBCGetHandle(&handle_, 0) != 1) handle_ = 0;
  }
  ~ScanHandle() {
    if (handle_) fnODBCReleaseHandle(handle_);
  }
  DbHandle get() const { return handle_; }

 private:
  DbHandle handle_ = 0;
};

// What reading one farm came to.
enum class FarmRead { Listed, Skipped, Busy, OverLimit, NotPlainFile, SideFileRefused, Interrupted, Unreadable, Failed };

// The outcome of a failed read, by the library's last error.
FarmRead FailedRead(DbHandle database) {
  switch (fnODBCGetLastError(database, nullptr, 0, nullptr)) {
    case kDbErrNoSuchTable: return FarmRead::Skipped;
    case kDbErrBusy: return FarmRead::Busy;
    case kDbErrReadLimit: return FarmRead::OverLimit;
    case kDbErrNotPlainFile: return FarmRead::NotPlainFile;
    case kDbErrSideFileRefused: return FarmRead::SideFileRefused;
    case kDbErrNotRequiredFile: return FarmRead::Unreadable;
    default: return FarmRead::Failed;
  }
}

// The longest value or stored row a farm's read may meet. SQLite measures a stored row
// as a whole against it, so it is the longest row any farm table can hold, twice over: a
// farm made with one huge value is given up before the value is read.
int32_t LongestValueBytes() {
  static const int32_t bytes = int32_t(2 * LongestFarmRowBytes());
  return bytes;
}

// Listed when the farm's format is the current one; Skipped when it is not (or unknown).
FarmRead CheckFormat(DbHandle database) {
  OptionRecord option{};
  option.OPTKEY = kOptionFormatVersion;
  int found = 0;
  if (ReadOption(database, option, &found) != 1) {
    const FarmRead failed = FailedRead(database);
    return failed == FarmRead::Busy || failed == FarmRead::OverLimit || failed == FarmRead::NotPlainFile ||
                   failed == FarmRead::SideFileRefused
               ? failed
               : FarmRead::Skipped;
  }
  if (found != 1) return FarmRead::Skipped;
  TrimText(u'B', option.TEXTVALUE);
  return FoldCase(option.TEXTVALUE) == FoldCase(kCurrentFormatVersion) ? FarmRead::Listed : FarmRead::Skipped;
}

// The farm a file name stands for; empty (with a log line) when no farm could be named so.
QString FarmOfFile(const QString& file) {
  // Only the exact ".db" ending names a file the farm's path finds again.
  if (file.size() <= 3 || !file.endsWith(QStringLiteral(".db"), Qt::CaseSensitive)) return {};
  const QString farm = file.left(file.size() - 3);
  if (CheckFarmName(farm, false) == FarmNameCheck::Valid) return farm;
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"Reminders: the farm database '%s' is skipped: its name is not a farm name",
           Utf16Chars(file));
  return {};
}

// Adds the reminders of the open farm `database` (the file `farmFile`) that pass `filter`
// to `scan`, each with that file; the rows of a read that failed half-way are dropped.
FarmRead ReadFarm(DbHandle database, const QString& farm, const DbFileIdentity& farmFile, int filter, TextPool& texts,
                  FarmReminderScan& scan) {
  const FarmRead format = CheckFormat(database);
  if (format != FarmRead::Listed) return format;
  auto store = std::make_unique<BlockStore<ListedReminder>>();
  int count = 0;
  const auto take = [&scan, &store, &farmFile](ListedReminder&& reminder) {
    reminder.farmFile = farmFile;
    scan.rows.push_back(&store->add(std::move(reminder)));
  };
  const size_t before = scan.rows.size();
  if (LoadListedReminders(database, 0, kReminderTypeAllListGeneral, filter, Utf16Chars(farm), take, &count, &texts) ==
      1) {
    scan.store->farms.push_back(std::move(store));
    return FarmRead::Listed;
  }
  scan.rows.resize(before);
  return FailedRead(database);
}

// The farm database files of `folder`, and the farms whose file a restore has just set
// aside to move the restored one in (as "<farm>.db", found missing when opened).
QStringList FarmFilesAndThoseBeingReplaced(const QString& folder) {
  QStringList files = MatchingFiles(folder, QStringLiteral("*.db"));
  constexpr QLatin1StringView kSuffix(".db.replaced");
  // The set-aside files are looked for in the folder as it was opened, never through a
  // link in its place; only a plain file there counts.
  const FolderFd opened = OpenFolderAnywhere(folder, false, nullptr, OutsideFolder::AsPathLeads);
  if (!opened.valid()) return files;
  for (const QByteArray& entry : EntryNamesAt(opened.get())) {
    const QString name = QString::fromUtf8(entry);
    if (name.size() <= kSuffix.size() + 1 || !name.startsWith(u'.') || !name.endsWith(kSuffix)) continue;
    const EntryLook look = LookAt(opened.get(), entry);
    if (!look.there || !S_ISREG(look.info.st_mode)) continue;
    const QString file = name.mid(1, name.size() - 1 - kSuffix.size() + 3);
    if (!files.contains(file) && QFileInfo(ReplacedFilePath(folder + file)).fileName() == name) files << file;
  }
  return files;
}

// Between the two renames of a restore the farm's file is missing and the one it
// replaces lies under its set-aside name.
bool BeingReplaced(const QString& path) {
  return !QFileInfo::exists(path) && QFileInfo::exists(ReplacedFilePath(path));
}

// A rollback journal beside the database: a writer was killed inside a transaction, or
// one is writing now.
bool JournalLeftBehind(const QString& path) {
  const QFileInfo journal(path + QStringLiteral("-journal"));
  return journal.isFile() && !journal.isSymLink() && journal.size() > 0;
}

// Why the farm database `path` that is still there did not open for reading (another
// user's farm this user may not read, say); empty when it is gone.
QString WhyNotOpened(const QString& path, DbHandle database) {
  const QByteArray name = QFile::encodeName(path);
  struct stat info {};
  if (::lstat(name.constData(), &info) != 0 && errno == ENOENT) return {};
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return SystemErrorText(errno);
  ::close(fd);
  return QString::fromStdU16String(DbLastFailure(database).message);
}

// The last failure of `database` for the user: a file beside the farm that the library
// refused, named with who may remove it, or the library's message.
QString FailureOf(DbHandle database) {
  const QString refused = RefusedSideFileOf(database);
  return refused.isEmpty() ? QString::fromStdU16String(DbLastFailure(database).message) : refused;
}

enum class Recovery { Done, InUse, Failed };

// Undoes the half-done change of a killed writer of farm `farm` (database `path`, the
// file `farmFile` when given): under the farm's lock, a read on a connection that may
// write rolls the journal back. InUse when another program holds the farm or is writing
// it (it puts the farm right itself); Failed with `why` when this user cannot (a farm or
// folder it may not write, another file at the farm's name).
Recovery RollBackInterruptedChange(const QString& folder, const QString& farm, const QString& path,
                                   const std::optional<DbFileIdentity>& farmFile, QString* why) {
  FarmLock lock;
  int error = 0;
  QString refusal;
  switch (TryLockFarm(folder, farm, &lock, &error, &refusal, farmFile ? &*farmFile : nullptr)) {
    case FarmLockResult::Taken: break;
    case FarmLockResult::InUse: return Recovery::InUse;
    case FarmLockResult::ReadOnly:
    case FarmLockResult::KeptBack:
    case FarmLockResult::Failed: *why = refusal.isEmpty() ? SystemErrorText(error) : refusal; return Recovery::Failed;
  }
  Recovery result = Recovery::Failed;
  const auto fileType = [](const QString& name) {
    struct stat info {};
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0;
  };
  // A file beside the farm that no connection may use, or a journal left by another
  // user's program that this user may not write to end it.
  const QString obstacle = SideFileObstacle(path);
  if (fileType(path) != S_IFREG) {
    *why = Text(kTextUnknown);
  } else if (!obstacle.isEmpty()) {
    *why = obstacle;
  } else if (fileType(path + QStringLiteral("-journal")) == 0) {
    // Put right by another program meanwhile.
    result = Recovery::Done;
  } else {
    ScanHandle writer;
    if (writer.get() && (!farmFile || fnODBCRequireDatabaseFile(writer.get(), &*farmFile) == 1) &&
        fnODBCOpenDatabase(writer.get(), kDatabaseSqlite, Utf16Chars(path), 0, u"FarmReminders", __LINE__) == 1) {
      OptionRecord option{};
      option.OPTKEY = kOptionFormatVersion;
      int found = 0;
      if (ReadOption(writer.get(), option, &found) == 1)
        result = Recovery::Done;
      else if (fnODBCGetLastError(writer.get(), nullptr, 0, nullptr) == kDbErrBusy)
        result = Recovery::InUse;
      else
        *why = FailureOf(writer.get());
      fnODBCCloseDatabase(writer.get(), u"FarmReminders", __LINE__);
    } else if (writer.get()) {
      *why = FailureOf(writer.get());
    }
  }
  return result;
}

void LogUnreadFarm(DbHandle database, const QString& farm, FarmRead read) {
  char16_t message[kDbMessageCapacity] = {};
  fnODBCGetLastError(database, message, kDbMessageCapacity, nullptr);
  const char16_t* why = read == FarmRead::Busy           ? u"another program is writing it"
                        : read == FarmRead::NotPlainFile ? u"its name stands for something other than a plain file"
                                                         : u"reading it went past its limit";
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"Reminders: the farm '%s' was not read: %s (%s)", Utf16Chars(farm), why,
           message);
}

}  // namespace

void SortRemindersByDateTimeAndFarm(std::vector<ListedReminder*>& rows) {
  // Each key is worked out once: a comparison then only compares numbers.
  QStringList farms;
  for (const auto& row : rows) {
    const QString& farm = row->farmName;
    if (farms.isEmpty() || farms.constLast() != farm) farms << farm;
  }
  std::sort(farms.begin(), farms.end(),
            [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
  // Farms that differ only in case share a rank: they compare alike.
  QHash<QString, int> farmRank;
  for (qsizetype i = 0; i < farms.size(); ++i) {
    const bool likePrevious = i > 0 && farms[i].compare(farms[i - 1], Qt::CaseInsensitive) == 0;
    farmRank.insert(farms[i], likePrevious ? farmRank.value(farms[i - 1]) : int(i));
  }
  struct Key {
    int32_t date;
    uint32_t time;
    int farm;
    size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    const ListedReminder& row = *rows[i];
    keys.push_back({StoredDateSortKey(row.date, 0), StoredTime24(row.TIME), farmRank.value(row.farmName), i});
  }
  std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return std::tie(a.date, a.time, a.farm, a.index) < std::tie(b.date, b.time, b.farm, b.index);
  });
  std::vector<ListedReminder*> sorted;
  sorted.reserve(rows.size());
  for (const Key& key : keys) sorted.push_back(rows[key.index]);
  rows = std::move(sorted);
}

FarmReminderScan ScanFarmReminders(const QString& databasesFolder, int filter,
                                   const std::function<void(DbHandle)>& loadFailed, const FarmScanLimits& limits,
                                   const QStringList& onlyFarms) {
  FarmReminderScan scan;
  ScanHandle handle;
  if (!handle.get()) return scan;
  const DbHandle database = handle.get();
  const auto stopped = [&limits] { return limits.stop && limits.stop->load(); };
  // The farms' rows share the characters of their equal texts (tasks, dates, names).
  TextPool texts;
  for (const QString& file : FarmFilesAndThoseBeingReplaced(databasesFolder)) {
    if (stopped()) break;
    const QString farm = FarmOfFile(file);
    if (farm.isEmpty() || (!onlyFarms.isEmpty() && !onlyFarms.contains(farm))) continue;
    const QString path = databasesFolder + file;
    bool opened = false;
    QString unreadable;
    // The file at the farm's name: every open of the farm here, and every change of a row
    // listed from it, reaches that file and no other put at its name meanwhile. Held while
    // this farm is read (one farm at a time), so that its number stays its own between the
    // opens here even where the file system keeps no birth time; its rows keep its
    // identity alone, with the birth time the engine's open found (nothing per listed farm
    // stays open: a desktop session lets a program have about a thousand files open).
    HeldFile held = HeldFile::At(path);
    std::optional<DbFileIdentity> farmFile;
    if (held.valid()) farmFile = DbFileIdentityOf(held.info());
    const auto openAndReadOnce = [&] {
      (void)fnODBCRequireDatabaseFile(database, farmFile ? &*farmFile : nullptr);
      opened = fnODBCOpenDatabase(database, kDatabaseSqlite, Utf16Chars(path), kOpenReadOnly, u"FarmReminders",
                                  __LINE__) == 1;
      if (!opened) {
        // Gone since the folder was listed, say: nothing to name, unless something else
        // took its name, a restore is moving its restored file in, or it is there and
        // this user may not read it.
        const FarmRead failed = FailedRead(database);
        if (failed == FarmRead::NotPlainFile || failed == FarmRead::SideFileRefused) return failed;
        if (failed == FarmRead::Unreadable) {
          unreadable = QString::fromStdU16String(DbLastFailure(database).message);
          return failed;
        }
        if (BeingReplaced(path)) return FarmRead::Busy;
        unreadable = WhyNotOpened(path, database);
        return unreadable.isEmpty() ? FarmRead::Skipped : FarmRead::Unreadable;
      }
      // The file the engine has open (whose number no other file can take meanwhile), with
      // its birth time.
      DbFileIdentity found;
      if (fnODBCGetDatabaseFile(database, &found) != 1) return FarmRead::Busy;
      if (!held.valid()) {
        // Put at the name only after it was looked for: held now when it is still the
        // file the engine has open.
        HeldFile at = HeldFile::At(path);
        if (!at.valid() || !IsRequiredDbFile(found, DbFileIdentityOf(at.info()))) return FarmRead::Busy;
        held = std::move(at);
      }
      farmFile = found;
      if (fnODBCSetReadLimits(database, limits.milliseconds, limits.rows, limits.stop, LongestValueBytes()) != 1)
        return FarmRead::Failed;
      return ReadFarm(database, farm, found, filter, texts, scan);
    };
    const auto openAndRead = [&] {
      const FarmRead read = openAndReadOnce();
      // Named with the file and who may remove it, as a farm this user may not read is.
      if (read == FarmRead::SideFileRefused) unreadable = RefusedSideFileOf(database);
      return read;
    };
    FarmRead read = openAndRead();
    QString interrupted;
    if ((read == FarmRead::Skipped || read == FarmRead::Failed) && opened && JournalLeftBehind(path) && !stopped()) {
      // A read-only reader cannot undo what a killed writer left half done: the farm is
      // put right under its lock, as the main program would when it opens it, and read
      // again; by a user who may change it only: one who may only view it takes no lock.
      fnODBCCloseDatabase(database, u"FarmReminders", __LINE__);
      opened = false;
      Recovery recovery = Recovery::Failed;
      if (const FarmAccess access = held.valid() ? JudgeFarmFile(held.fd(), path) : FarmAccess{}; access.viewOnly())
        interrupted = ViewOnlyReasonText(access);
      else
        recovery = RollBackInterruptedChange(databasesFolder, farm, path, farmFile, &interrupted);
      switch (recovery) {
        case Recovery::Done: read = openAndRead(); break;
        case Recovery::InUse: read = FarmRead::Busy; break;
        case Recovery::Failed: read = FarmRead::Interrupted; break;
      }
    }
    if (stopped()) read = FarmRead::Skipped;
    switch (read) {
      case FarmRead::Listed:
      case FarmRead::Skipped: break;
      case FarmRead::Busy:
        scan.busyFarms << farm;
        LogUnreadFarm(database, farm, read);
        break;
      case FarmRead::OverLimit:
        scan.overLimitFarms << farm;
        LogUnreadFarm(database, farm, read);
        break;
      case FarmRead::NotPlainFile:
        scan.notPlainFileFarms << farm;
        LogUnreadFarm(database, farm, read);
        break;
      case FarmRead::Interrupted:
        scan.interruptedFarms.push_back({farm, interrupted});
        fnLogMsg(0, ProductKeyPath, kLogNotice, 0,
                 u"Reminders: the farm '%s' was not read: a change to it was cut short and cannot be undone here (%s)",
                 Utf16Chars(farm), Utf16Chars(interrupted));
        break;
      case FarmRead::SideFileRefused:
      case FarmRead::Unreadable:
        scan.unreadableFarms.push_back({farm, unreadable});
        fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"Reminders: the farm '%s' was not read: it cannot be opened (%s)",
                 Utf16Chars(farm), Utf16Chars(unreadable));
        break;
      case FarmRead::Failed:
        scan.failedFarms << farm;
        if (loadFailed) loadFailed(database);
        break;
    }
    if (opened) fnODBCCloseDatabase(database, u"FarmReminders", __LINE__);
  }
  SortRemindersByDateTimeAndFarm(scan.rows);
  return scan;
}

FarmChangeSession::~FarmChangeSession() { close(); }

void FarmChangeSession::close() {
  if (database_) {
    fnODBCCloseDatabase(database_, u"FarmReminders", __LINE__);
    fnODBCReleaseHandle(database_);
    database_ = 0;
  }
  lock_.Release();
}

ListedReminderCheck FarmChangeSession::notOpened(const QString& farm, const QString& why) {
  close();
  failure_ = FillPlaceholders(Text(kTextFarmCannotBeOpenedBecause), {farm, why});
  return ListedReminderCheck::NotOpened;
}

ListedReminderCheck FarmChangeSession::open(const QString& databasesFolder, const ListedReminder& listed) {
  close();
  failure_.clear();
  const QString& farm = listed.farmName;
  const QString path = databasesFolder + farm + QStringLiteral(".db");
  // A farm this user may only view is read, never changed: the change is refused before
  // anything is taken or opened, judged on the file at the farm's name where it is the
  // one the row was read from (any other is refused below, as it is opened).
  const HeldFile at = HeldFile::At(path);
  const bool listedFile =
      !listed.farmFile ||
      IsRequiredDbFile(WithBirthTime(DbFileIdentityOf(at.info()), at.fd(), "", AT_EMPTY_PATH), *listed.farmFile);
  if (at.valid() && S_ISREG(at.info().st_mode) && listedFile) {
    if (const FarmAccess access = JudgeFarmFile(at.fd(), path); access.viewOnly()) {
      failure_ = ViewOnlyRefusal(farm, access);
      return ListedReminderCheck::NotOpened;
    }
  }
  int error = 0;
  QString refusal;
  switch (TryLockFarm(databasesFolder, farm, &lock_, &error, &refusal)) {
    case FarmLockResult::Taken: break;
    case FarmLockResult::InUse: return ListedReminderCheck::InUse;
    case FarmLockResult::KeptBack:
    case FarmLockResult::ReadOnly:
    case FarmLockResult::Failed:
      close();
      failure_ = FarmLockFailedText(farm, error, refusal);
      return ListedReminderCheck::NotOpened;
  }
  // Under the lock: a restore, which holds it, has put the farm's file back by now.
  if (!QFileInfo::exists(path)) {
    close();
    return ListedReminderCheck::Gone;
  }
  if (const FarmObstacle pending = PendingFarmWork(databasesFolder, farm); pending)
    return notOpened(farm, pending.reason);
  if (const QString sideFile = SideFileObstacle(path); !sideFile.isEmpty()) return notOpened(farm, sideFile);
  if (fnODBCGetHandle(&database_, 0) != 1) {
    database_ = 0;
    return notOpened(farm, Text(kTextUnknown));
  }
  // Only the file the row was read from: another put at the farm's name since (a link to
  // another farm, a file made after the listed one was deleted) is refused before anything
  // of it is read or written.
  if (listed.farmFile && fnODBCRequireDatabaseFile(database_, &*listed.farmFile) != 1)
    return notOpened(farm, Text(kTextUnknown));
  if (fnODBCOpenDatabase(database_, kDatabaseSqlite, Utf16Chars(path), 0, u"FarmReminders", __LINE__) != 1) {
    LogDbFailure(database_, u"FarmReminders", __LINE__);
    return notOpened(farm, FailureOf(database_));
  }
  auto stored = std::make_unique<ReminderRecord>();
  ReminderRecord* slot = stored.get();
  if (ReadReminder(database_, listed.AFID_REM, &slot) != 1) return notOpened(farm, FailureOf(database_));
  if (stored->AFID_REM != listed.AFID_REM ||
      QString::fromUtf16(stored->TIMESTAMP) != QString::fromUtf16(listed.TIMESTAMP)) {
    close();
    return ListedReminderCheck::Changed;
  }
  return ListedReminderCheck::Ready;
}
