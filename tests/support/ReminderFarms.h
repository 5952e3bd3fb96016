// Farm databases with reminders in a Databases folder, as the reminders program finds
// them: each a copy of the new farm file with its format version and a few reminders.
#pragma once

#include "core/reminders/ReminderVocabulary.h"
#include "core/texts/TextUtil.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/KeyCounters.h"
#include "db/options/Options.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "support/NewFarmFile.h"
#include "db/records/OptionRecords.h"
#include "db/records/ReminderRecords.h"

#include <QString>

#include <memory>
#include <vector>

struct FarmReminderRow {
  const char16_t* task;
  const char16_t* date;  // stored form, "a20240310"
  int32_t time = 0;      // stored form, 900001 for 09:00
  int32_t flags = kReminderUnitDays;
};

// Makes "<folder><farm>.db" with format `version` (null: no version row) and the
// reminders; answers the new reminders' keys (empty when the farm could not be made).
inline std::vector<RecordId> MakeReminderFarm(const QString& folder, const QString& farm, const char16_t* version,
                                              const std::vector<FarmReminderRow>& reminders) {
  const QString path = folder + farm + QStringLiteral(".db");
  std::vector<RecordId> keys;
  DbHandle db = 0;
  if (!CopyNewFarmFile(path) || fnODBCGetHandle(&db, 0) != 1) return keys;
  if (fnODBCOpenDatabase(db, kDatabaseSqlite, path.toStdU16String().c_str(), 0, u"ReminderFarms", __LINE__) == 1) {
    LoadKeyCounters(db);
    if (version) {
      OptionRecord option{};
      option.OPTKEY = kOptionFormatVersion;
      CopyToField(option.TEXTVALUE, version);
      (void)WriteOption(db, option);
    }
    auto reminder = std::make_unique<ReminderRecord>();
    for (const FarmReminderRow& row : reminders) {
      *reminder = ReminderRecord{};
      reminder->AFID_REM = NewRecordId(db, kTableReminders, 1);
      reminder->MODIFIED = kNewRow;
      CopyToField(reminder->TASK, row.task);
      CopyToField(reminder->DATE, row.date);
      reminder->TIME = row.time;
      reminder->FLAGS = row.flags;
      GetNowTimestamp(reminder->TIMESTAMP);
      if (WriteReminder(db, *reminder, false) == 1) keys.push_back(reminder->AFID_REM);
    }
    fnODBCCloseDatabase(db, u"ReminderFarms", __LINE__);
  }
  fnODBCReleaseHandle(db);
  return keys;
}
