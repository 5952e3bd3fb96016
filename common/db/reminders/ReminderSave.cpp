/*
 * Saves, completes and deletes single reminders and keeps an event's NEXTPLANNED in step with its
 * next-planned reminder. Saving goes through Write, which inserts the row or compares it with the
 * stored one to build the change mask, then updates the event in the same transaction. Deleting
 * first asks ReminderDeletionOf what is allowed, then empties the event's date and removes the row
 * together. Saving and completing work on a copy of the caller's record and assign it back only
 * after success.
 */
#include "db/DbError.h"
#include "db/reminders/ReminderSave.h"

#include "core/reminders/ReminderVocabulary.h"
#include "db/rows/ChangeTracking.h"
#include "db/rows/ColumnBits.h"
#include "db/DbTransaction.h"
#include "db/rows/KeyCounters.h"
#include "db/queries/Queries.h"
#include "db/rows/RowAccess.h"
#include "db/schema/Schema.h"

#include "core/texts/TextUtil.h"

#include <memory>
#include <string_view>

namespace {

// Texts compared exactly, but without the blanks around them: an update stores an
// empty text as one blank, and the editor trims what it reads.
std::u16string_view WithoutBlanks(const char16_t* text) {
  // `text` must not be null. The view points into the caller's buffer, and a text of blanks alone
  // ends as an empty view.
  std::u16string_view view(text);
  while (!view.empty() && view.front() == u' ') view.remove_prefix(1);
  while (!view.empty() && view.back() == u' ') view.remove_suffix(1);
  return view;
}

// " " equals "" and "Feed " equals "Feed", but "feed" differs from "Feed".
bool Differs(const char16_t* first, const char16_t* second) { return WithoutBlanks(first) != WithoutBlanks(second); }

// The change bits of `edited` against the stored row.
int32_t ChangedColumns(const ReminderRecord& edited, const ReminderRecord& stored) {
  int32_t mask = 0;
  if (edited.AFID_XXX != stored.AFID_XXX) mask |= kReminderTargetKeyBit;
  if (edited.TARGET != stored.TARGET) mask |= kReminderTargetBit;
  if (edited.FLAGS != stored.FLAGS) mask |= kReminderFlagsBit;
  if (Differs(edited.TASK, stored.TASK)) mask |= kReminderTaskBit;
  // Date and time share one bit, so a changed time alone marks the date as changed.
  if (Differs(edited.DATE, stored.DATE) || edited.TIME != stored.TIME) mask |= kReminderDateBit;
  if (edited.REMINDER != stored.REMINDER) mask |= kReminderPreNotifyBit;
  if (Differs(edited.RESULT, stored.RESULT)) mask |= kReminderResultBit;
  return mask;
}

bool IsNextPlannedOfEvent(const ReminderRecord& reminder) {
  // Both tests are needed: AFID_XXX is used as an event key only when TARGET says event.
  return reminder.TARGET == kReminderTypeEvent && (reminder.FLAGS & kReminderNextPlanned);
}

// The event's next planned procedure follows the reminder's date.
int WriteEventNextPlanned(DbHandle database, const ReminderRecord& reminder) {
  auto event = std::make_unique<EventRecord>();
  if (!ReadRecordInto(database, reminder.AFID_XXX, *event, ReadEvent)) return 0;
  // The record starts zeroed, so a key still 0 after a successful read means there is no such
  // event. That counts as success, and the reminder can still be committed.
  if (event->AFID_EVT == 0) return 1;
  CopyToField(event->NEXTPLANNED, reminder.DATE);
  event->MODIFIED = kEventNextPlannedBit | kChangedTimestamp;
  GetNowTimestamp(event->TIMESTAMP);
  return WriteEvent(database, *event, false);
}

QString LastError(DbHandle database) { return QString::fromStdU16String(DbLastFailure(database).message).left(500); }

// The writes in one transaction; a failure's text is taken before the rollback, which
// may clear it.
int Write(DbHandle database, ReminderRecord& row, bool isNew, QString* error) {
  DbTransaction transaction(database);
  const auto fail = [&] {
    if (error) *error = LastError(database);
    return 0;
  };
  if (!transaction.IsOpen()) return fail();
  if (isNew) {
    row.AFID_REM = NewRecordId(database, kTableReminders, 1);
    row.MODIFIED = kNewRow;
  } else {
    auto stored = std::make_unique<ReminderRecord>();
    if (!ReadRecordInto(database, row.AFID_REM, *stored, ReadReminder)) return fail();
    // The timestamp bit is set even when no column differs, so saving an unedited reminder still
    // stores a new stamp.
    row.MODIFIED = ChangedColumns(row, *stored) | kChangedTimestamp;
  }
  GetNowTimestamp(row.TIMESTAMP);
  if (!WriteReminder(database, row, false)) return fail();
  // Runs inside the same transaction, so a failure here also undoes the reminder's own write. An
  // empty DATE empties NEXTPLANNED as well.
  if (IsNextPlannedOfEvent(row) && !WriteEventNextPlanned(database, row)) return fail();
  return transaction.Commit() ? 1 : fail();
}

// Empties the event's next planned procedure, which a deleted reminder held.
int ClearEventNextPlanned(DbHandle database, RecordId eventKey) {
  auto event = std::make_unique<EventRecord>();
  if (!ReadRecordInto(database, eventKey, *event, ReadEvent)) return 0;
  // A missing event has no date to clear, so the deletion goes on.
  if (event->AFID_EVT == 0) return 1;
  event->NEXTPLANNED[0] = 0;
  event->MODIFIED = kEventNextPlannedBit | kChangedTimestamp;
  GetNowTimestamp(event->TIMESTAMP);
  return WriteEvent(database, *event, false);
}

}  // namespace

ReminderDeletion ReminderDeletionOf(const ReminderRecord& reminder) {
  if (reminder.TARGET != kReminderTypeEvent) return ReminderDeletion::kReminderOnly;
  if (!(reminder.FLAGS & kReminderNextPlanned)) return ReminderDeletion::kNotHere;
  // A DATE of blanks alone counts as no date, as in the comparison of edits, and then the event is
  // not touched.
  return WithoutBlanks(reminder.DATE).empty() ? ReminderDeletion::kReminderOnly : ReminderDeletion::kClearsEventDate;
}

int DeleteListedReminder(DbHandle database, const ReminderRecord& reminder, QString* error) {
  const ReminderDeletion deletion = ReminderDeletionOf(reminder);
  // Leaves before a transaction is opened and without setting `error`, so a caller that needs to
  // tell this 0 from a database failure asks ReminderDeletionOf first.
  if (deletion == ReminderDeletion::kNotHere) return 0;
  DbTransaction transaction(database);
  const auto fail = [&] {
    if (error) *error = LastError(database);
    return 0;
  };
  if (!transaction.IsOpen()) return fail();
  if (deletion == ReminderDeletion::kClearsEventDate && !ClearEventNextPlanned(database, reminder.AFID_XXX))
    return fail();
  if (!DeleteReminderRow(database, reminder.AFID_REM)) return fail();
  return transaction.Commit() ? 1 : fail();
}

int CompleteReminder(DbHandle database, ReminderRecord& reminder, QString* error) {
  auto row = std::make_unique<ReminderRecord>(reminder);
  row->FLAGS |= kReminderCompleted;
  // Marks just FLAGS and the stamp as changed. The other FLAGS bits stay: 0x20 becomes 0x40000020.
  row->MODIFIED = kReminderFlagsBit | kChangedTimestamp;
  GetNowTimestamp(row->TIMESTAMP);
  if (!WriteReminder(database, *row, false)) {
    if (error) *error = LastError(database);
    return 0;
  }
  reminder = *row;
  return 1;
}

int SaveEditedReminder(DbHandle database, ReminderRecord& reminder, bool isNew, QString* error) {
  auto row = std::make_unique<ReminderRecord>(reminder);
  if (!Write(database, *row, isNew, error)) return 0;
  reminder = *row;
  return 1;
}
