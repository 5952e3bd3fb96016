// The reminders of every farm at once, as the reminders program lists and changes them:
// the scan over the farm databases of a folder, and the opening of one farm for a change
// of a listed reminder while the main program may have that farm open.
#pragma once

#include "core/lists/BlockStore.h"
#include "db/farm/FarmLock.h"
#include "db/records/ReminderRecords.h"
#include "db/reminders/ReminderList.h"
#include "TWACODBC.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

// Where the rows of a scan live: together farm by farm, not a heap block each (a long
// list's rows are made and freed many thousands at once).
struct ScannedReminders {
  std::vector<std::unique_ptr<BlockStore<ListedReminder>>> farms;
};

struct FarmReminderScan {
  std::shared_ptr<ScannedReminders> store = std::make_shared<ScannedReminders>();
  // The rows that passed the filter, each with its farm's name, in date, time and farm
  // order.
  std::vector<ListedReminder*> rows;
  // Farms whose reminders could not be read for a reason other than those below.
  QStringList failedFarms;
  // Farms another program was writing: not read this time, worth another look soon.
  QStringList busyFarms;
  // Farms whose reading went past the scan's limits (logged): not listed.
  QStringList overLimitFarms;
  // Farms whose name stood for something other than a plain file (a pipe, a device)
  // when the scan opened it (logged): not read.
  QStringList notPlainFileFarms;
  // Farms a killed writer left half changed that this user could not put right (logged),
  // each with the reason: not read.
  struct Interrupted {
    QString farm;
    QString why;
  };
  std::vector<Interrupted> interruptedFarms;
  // Farms whose file is there but did not open for reading (another user's farm this
  // user may not read, a file beside it that the database library refuses), each with
  // the reason (logged): not read.
  std::vector<Interrupted> unreadableFarms;
};

// What reading one farm may cost. A farm database made to read without end (its
// reminders table a recursive view, say) would otherwise fill the memory and hold up
// every other farm. Generous for a real farm: 100,000 reminders read in well under a
// second and give as many rows. Besides, a value or a row longer than any a farm's
// schema allows ends the farm's read as past its limits.
struct FarmScanLimits {
  int milliseconds = 15000;
  int rows = 200000;
  // Set by another thread to end the scan at once (the farm being read is not listed).
  const std::atomic<bool>* stop = nullptr;
};

// Reads every farm database "<farm>.db" of `databasesFolder` (ending in '/') read-only
// (only the farms named in `onlyFarms` when it is not empty) and lists its reminders that
// pass `filter`. A farm is skipped when its file does not open, when its format is not
// the current one ("0025", blanks around it and case aside), when it has no reminders
// table, and, with a log line, when its name breaks the farm-name rules (too long for the
// list's farm column, or a character no farm name holds). A farm that another program is
// writing, whose reading goes past `limits`, or whose name stands for something other
// than a plain file when it is opened (never waited for), or that is there but does not
// open for reading, is named in the answer (and logged). A farm whose writer was killed inside a transaction is put right first (its
// change rolled back under the farm's lock) and then read; when another program holds
// it, it is named as busy, and when this user cannot put it right, as interrupted. A
// farm a restore is just moving in is named as busy.
// `loadFailed` (may be empty) is called with the open handle when a farm's reminders
// could not be read for another reason, so the caller can report it. Needs nothing of
// the user-interface thread: it may run on a thread of its own.
[[nodiscard]] FarmReminderScan ScanFarmReminders(const QString& databasesFolder, int filter,
                                                 const std::function<void(DbHandle)>& loadFailed = {},
                                                 const FarmScanLimits& limits = {},
                                                 const QStringList& onlyFarms = {});

// Puts rows of several farms in date, time and farm order (farm names compared without
// regard to case); rows alike in all three keep their order.
void SortRemindersByDateTimeAndFarm(std::vector<ListedReminder*>& rows);

// What became of opening a farm for a change of one listed reminder.
enum class ListedReminderCheck {
  Ready,      // the farm is locked and open, the reminder is as it was listed
  InUse,      // another program holds the farm's lock
  NotOpened,  // the lock or the database could not be had (see failure()); nothing was changed
  Changed,    // the reminder was changed or deleted since it was listed
  Gone,       // the farm's database is no longer there: the farm was renamed or removed
};

// One farm held for a change: the farm's lock and an open handle on its database. Both
// are let go when the object ends.
class FarmChangeSession {
 public:
  FarmChangeSession() = default;
  FarmChangeSession(const FarmChangeSession&) = delete;
  FarmChangeSession& operator=(const FarmChangeSession&) = delete;
  ~FarmChangeSession();

  // Takes the lock of the listed row's farm in `databasesFolder`, opens its database
  // and compares the stored reminder's TIMESTAMP with the listed one. Anything but
  // Ready leaves the farm unlocked and closed.
  [[nodiscard]] ListedReminderCheck open(const QString& databasesFolder, const ListedReminder& listed);
  DbHandle database() const { return database_; }
  // Why the last open answered NotOpened, as the user is told.
  const QString& failure() const { return failure_; }
  void close();

 private:
  // Answers NotOpened after closing, with `why` (the farm's name filled in) kept.
  ListedReminderCheck notOpened(const QString& farm, const QString& why);

  QString failure_;
  FarmLock lock_;
  DbHandle database_ = 0;
};
