// The reminders of one record kept in line kind after kind (a breeding result has six
// kinds): the record's reminders are read once for all its kinds, the pre-notify
// default once, at the first reminder the pass adds, and the clock once, at its first
// write, so that every reminder the pass writes carries the same timestamp. A pass may go
// on to further records of its kind (BeginInTransaction), keeping both.
#pragma once

#include "db/records/ReminderRecords.h"
#include "TWACODBC.h"

#include <memory>
#include <optional>
#include <vector>

class RecordReminderPass {
 public:
  // `subKey` and `valueName` name the REG_DWORD of the product key that holds the
  // pre-notify period of a reminder the pass adds (see UpdateRemindersOfRecord).
  RecordReminderPass(DbHandle database, RecordId ownerKey, int16_t ownerKind, const char16_t* subKey,
                     const char16_t* valueName);
  ~RecordReminderPass();
  RecordReminderPass(const RecordReminderPass&) = delete;
  RecordReminderPass& operator=(const RecordReminderPass&) = delete;

  // Reads the record's reminders; 0 after a database failure.
  [[nodiscard]] int Begin();
  // Begins on the record `ownerKey`, for a caller that holds one transaction open over
  // this read and the updates that follow: the MODIFIED read is then the stored one, and
  // a write merges it without reading it again. 0 after a database failure.
  [[nodiscard]] int BeginInTransaction(RecordId ownerKey);
  // What UpdateRemindersOfRecord does for the reminders of `kindBits` (0 any), on the
  // reminders read by Begin as the earlier updates of the pass left them. 0 after a
  // database failure.
  [[nodiscard]] int Update(int32_t kindBits, const char16_t* task, const char16_t* date, int32_t time, int force);

 private:
  struct Kept {
    std::unique_ptr<ReminderRecord> row;
    // Written by an earlier update: read again before another kind looks at it, so it
    // is seen as stored.
    bool written = false;
  };
  int ReadAgain(Kept& kept);
  int32_t PreNotifySetting();

  DbHandle database_;
  RecordId ownerKey_;
  int16_t ownerKind_;
  const char16_t* subKey_;
  const char16_t* valueName_;
  std::vector<Kept> reminders_;
  bool readInTransaction_ = false;  // reminders_ were read by BeginInTransaction
  std::optional<int32_t> preNotify_;
  char16_t stamp_[15] = {};
};
