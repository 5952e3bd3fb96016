/*
 * Lists the reminders of all farms in a folder and holds one farm ready for a change. The scan
 * takes a single handle and opens, reads and closes each database in turn, gathering the rows and
 * sorting them once at the end. A change goes through FarmChangeSession, which takes the farm's
 * lock before it opens the database and then compares the stored reminder with the listed one. The
 * scan itself takes no lock.
 */
#include "db/FarmReminders.h"

#include "core/CaseFold.h"
#include "core/FileNames.h"
#include "core/ReminderVocabulary.h"
#include "core/SettingsStore.h"
#include "core/TextBuffer.h"
#include "core/TextUtil.h"
#include "db/FarmFiles.h"
#include "db/FarmLock.h"
#include "db/Options.h"
#include "db/ReminderList.h"
#include "db/RowAccess.h"

#include "TWACMisc.h"
#include "TWACODBCReadOnly.h"

#include <QFile>

#include <algorithm>
#include <iterator>

namespace {

// One database handle, released with the object.
class ScanHandle {
 public:
  // A handle of 0 means none was had; the destructor then releases nothing.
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

// A failed read and a missing option both count as another format, so such a farm is skipped.
bool IsCurrentFormat(DbHandle database) {
  OptionRecord option{};
  option.OPTKEY = kOptionFormatVersion;
  int found = 0;
  if (ReadOption(database, option, &found) != 1 || found != 1) return false;
  TrimText(u'B', option.TEXTVALUE);
  return FoldCase(option.TEXTVALUE) == FoldCase(kCurrentFormatVersion);
}

// The farm a file name stands for; empty (with a log line) when no farm could be named so.
QString FarmOfFile(const QString& file) {
  // Only the exact ".db" ending names a file the farm's path finds again.
  if (file.size() <= 3 || !file.endsWith(QStringLiteral(".db"), Qt::CaseSensitive)) return {};
  const QString farm = file.left(file.size() - 3);
  // The existence check stays off: the file being scanned could itself make the name count as
  // Taken.
  if (CheckFarmName(farm, false) == FarmNameCheck::Valid) return farm;
  fnLogMsg(0, ProductKeyPath, kLogNotice, 0, u"Reminders: the farm database '%s' is skipped: its name is not a farm name",
           Utf16Chars(file));
  return {};
}

}  // namespace

FarmReminderScan ScanFarmReminders(const QString& databasesFolder, int filter,
                                   const std::function<void(DbHandle)>& loadFailed) {
  FarmReminderScan scan;
  ScanHandle handle;
  if (!handle.get()) return scan;
  const DbHandle database = handle.get();
  for (const QString& file : MatchingFiles(databasesFolder, QStringLiteral("*.db"))) {
    const QString farm = FarmOfFile(file);
    if (farm.isEmpty()) continue;
    const QString path = databasesFolder + file;
    if (fnODBCOpenDatabase(database, kDatabaseSqlite, Utf16Chars(path), kOpenReadOnly, u"FarmReminders", __LINE__) !=
        1)
      continue;
    if (IsCurrentFormat(database)) {
      int count = 0;
      const auto take = [&scan](const ReminderRecord& reminder) {
        scan.rows.push_back(std::make_unique<ReminderRecord>(reminder));
      };
      // Marks where this farm's rows begin. With 40 rows so far and 3 more taken before a failure,
      // the list goes back to 40.
      const size_t before = scan.rows.size();
      if (LoadReminderList(database, 0, kReminderTypeAllListGeneral, filter, Utf16Chars(farm), take, &count) != 1) {
        // Rows of a load that failed half-way are not listed.
        scan.rows.resize(before);
        // The error is read, and the callback run, while the database is still open; the close
        // comes after both.
        if (fnODBCGetLastError(database, nullptr, 0, nullptr) != kDbErrNoSuchTable) {
          scan.failedFarms << farm;
          if (loadFailed) loadFailed(database);
        }
      }
    }
    fnODBCCloseDatabase(database, u"FarmReminders", __LINE__);
  }
  // Rows that compare equal keep the order in which they were read. Only the pointers move, not
  // the records.
  std::stable_sort(scan.rows.begin(), scan.rows.end(), [](const auto& first, const auto& second) {
    return CompareReminderRows(*first, *second, -1, 1, {}) < 0;
  });
  return scan;
}

FarmChangeSession::~FarmChangeSession() { close(); }

// The database is closed before the lock is let go, so whoever takes the lock next does not find
// it still open here. Both members are reset, so a second call does nothing.
void FarmChangeSession::close() {
  if (database_) {
    fnODBCCloseDatabase(database_, u"FarmReminders", __LINE__);
    fnODBCReleaseHandle(database_);
    database_ = 0;
  }
  ReleaseFarmLock(&lock_);
}

ListedReminderCheck FarmChangeSession::open(const QString& databasesFolder, const ReminderRecord& listed) {
  // Lets go of a farm held from an earlier call, so one session can serve several changes in a
  // row.
  close();
  const QString farm = QString::fromUtf16(listed.farmName);
  // When the lock is not taken, lock_ is -1 and no database is open, so these answers need no
  // close().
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
  // The key is compared as well as the time stamp, so a record that is not the listed reminder
  // counts as Changed.
  if (stored->AFID_REM != listed.AFID_REM ||
      QString::fromUtf16(stored->TIMESTAMP) != QString::fromUtf16(listed.TIMESTAMP)) {
    close();
    return ListedReminderCheck::Changed;
  }
  return ListedReminderCheck::Ready;
}
