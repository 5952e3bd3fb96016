/*
 * Opens the reminder editor on a fresh general reminder, with target and database set beforehand,
 * and returns its key only on result 1.
 */
#include "reminders/ACFMReminders.h"

#include "core/ReminderVocabulary.h"
#include "ui/EditReminderDlg.h"

#include <memory>

RecordId RemindersListAdd(QWidget* window, DbHandle database) {
  if (!database) return 0;
  auto reminder = std::make_unique<ReminderRecord>();
  reminder->TARGET = kReminderTypeGeneral;
  reminder->database = database;
  if (EditReminder(window, *reminder) != 1) return 0;
  return reminder->AFID_REM;
}
