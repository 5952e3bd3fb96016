// The reminders of every farm at once, as the reminders program lists and changes them:
// the scan over the farm databases of a folder, and the opening of one farm for a change
// of a listed reminder while the main program may have that farm open.
#pragma once

#include "db/ReminderRecords.h"
#include "TWACODBC.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct FarmReminderScan {
  // The rows that passed the filter, each with its farm's name, in date, time and farm
  // order.
  std::vector<std::unique_ptr<ReminderRecord>> rows;
  // Farms whose reminders could not be read for a reason other than a missing table.
  QStringList failedFarms;
};

// Reads every farm database "<farm>.db" of `databasesFolder` (ending in '/') read-only
// and lists its reminders that pass `filter`. A farm is skipped when its file does not
// open or is busy, when its format is not the current one ("0025", blanks around it and
// case aside), when it has no reminders table, and, with a log line, when its name
// breaks the farm-name rules (too long for the list's farm column, or a character no
// farm name holds). `loadFailed` (may be empty) is called with the open handle when a
// farm's reminders could not be read for another reason, so the caller can report it.
[[nodiscard]] FarmReminderScan ScanFarmReminders(const QString& databasesFolder, int filter,
                                                 const std::function<void(DbHandle)>& loadFailed = {});

// What became of opening a farm for a change of one listed reminder.
enum class ListedReminderCheck {
  Ready,      // the farm is locked and open, the reminder is as it was listed
  InUse,      // another program holds the farm's lock
  NotOpened,  // the lock or the database could not be had; nothing was changed
  Changed,    // the reminder was changed or deleted since it was listed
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
  [[nodiscard]] ListedReminderCheck open(const QString& databasesFolder, const ReminderRecord& listed);
  DbHandle database() const { return database_; }
  void close();

 private:
  int lock_ = -1;
  DbHandle database_ = 0;
};
