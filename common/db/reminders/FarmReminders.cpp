#include "db/reminders/FarmReminders.h"

#include "core/texts/CaseFold.h"
#include "core/files/FileNames.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/settings/SettingsStore.h"
#include "core/dates/StoredDate.h"
#include "core/dates/StoredTime.h"
#include "core/texts/TextBuffer.h"
#include "core/texts/TextUtil.h"
#include "db/farm/FarmFiles.h"
#include "db/farm/FarmLock.h"
#include "db/options/Options.h"
#include "db/reminders/ReminderList.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "TWACMisc.h"
#include "TWACODBCReadOnly.h"

#include <QFile>
#include <QHash>

#include <algorithm>
#include <iterator>
#include <tuple>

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
enum class FarmRead { Listed, Skipped, Busy, OverLimit, NotPlainFile, Failed };

// The outcome of a failed read, by the library's last error.
FarmRead FailedRead(DbHandle database) {
  switch (fnODBCGetLastError(database, nullptr, 0, nullptr)) {
    case kDbErrNoSuchTable: return FarmRead::Skipped;
    case kDbErrBusy: return FarmRead::Busy;
    case kDbErrReadLimit: return FarmRead::OverLimit;
    case kDbErrNotPlainFile: return FarmRead::NotPlainFile;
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
    return failed == FarmRead::Busy || failed == FarmRead::OverLimit || failed == FarmRead::NotPlainFile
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

// Adds the reminders of the open farm `database` that pass `filter` to `scan`; the rows of
// a read that failed half-way are dropped.
FarmRead ReadFarm(DbHandle database, const QString& farm, int filter, FarmReminderScan& scan) {
  const FarmRead format = CheckFormat(database);
  if (format != FarmRead::Listed) return format;
  auto store = std::make_unique<BlockStore<ListedReminder>>();
  int count = 0;
  const auto take = [&scan, &store](ListedReminder&& reminder) { scan.rows.push_back(&store->add(std::move(reminder))); };
  const size_t before = scan.rows.size();
  if (LoadListedReminders(database, 0, kReminderTypeAllListGeneral, filter, Utf16Chars(farm), take, &count) == 1) {
    scan.store->farms.push_back(std::move(store));
    return FarmRead::Listed;
  }
  scan.rows.resize(before);
  return FailedRead(database);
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
  for (const QString& file : MatchingFiles(databasesFolder, QStringLiteral("*.db"))) {
    if (stopped()) break;
    const QString farm = FarmOfFile(file);
    if (farm.isEmpty() || (!onlyFarms.isEmpty() && !onlyFarms.contains(farm))) continue;
    const QString path = databasesFolder + file;
    FarmRead read = FarmRead::Failed;
    const bool opened = fnODBCOpenDatabase(database, kDatabaseSqlite, Utf16Chars(path), kOpenReadOnly,
                                           u"FarmReminders", __LINE__) == 1;
    if (!opened) {
      // Gone since the folder was listed, say: nothing to name, unless something else took its name.
      read = FailedRead(database) == FarmRead::NotPlainFile ? FarmRead::NotPlainFile : FarmRead::Skipped;
    } else if (fnODBCSetReadLimits(database, limits.milliseconds, limits.rows, limits.stop, LongestValueBytes()) ==
               1) {
      read = ReadFarm(database, farm, filter, scan);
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
  ReleaseFarmLock(&lock_);
}

ListedReminderCheck FarmChangeSession::open(const QString& databasesFolder, const ListedReminder& listed) {
  close();
  const QString& farm = listed.farmName;
  switch (TryLockFarm(databasesFolder, farm, &lock_)) {
    case FarmLockResult::Taken: break;
    case FarmLockResult::InUse: return ListedReminderCheck::InUse;
    case FarmLockResult::Failed: return ListedReminderCheck::NotOpened;
  }
  const QString path = databasesFolder + farm + QStringLiteral(".db");
  if (fnODBCGetHandle(&database_, 0) != 1) database_ = 0;
  if (!database_ || !QFile::exists(path) ||
      fnODBCOpenDatabase(database_, kDatabaseSqlite, Utf16Chars(path), 0, u"FarmReminders", __LINE__) != 1) {
    close();
    return ListedReminderCheck::NotOpened;
  }
  auto stored = std::make_unique<ReminderRecord>();
  ReminderRecord* slot = stored.get();
  if (ReadReminder(database_, listed.AFID_REM, &slot) != 1) {
    close();
    return ListedReminderCheck::NotOpened;
  }
  if (stored->AFID_REM != listed.AFID_REM ||
      QString::fromUtf16(stored->TIMESTAMP) != QString::fromUtf16(listed.TIMESTAMP)) {
    close();
    return ListedReminderCheck::Changed;
  }
  return ListedReminderCheck::Ready;
}
