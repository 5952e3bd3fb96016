/*
 * Connects the main window to the shared reminder code: it adds a general reminder, shows the
 * reminders list and counts what is due.
 */
#include "reminders/MainReminders.h"

#include "core/reminders/ReminderVocabulary.h"
#include "db/reminders/ReminderList.h"
#include "ui/lists/ListManagerDlg.h"
#include "ui/reminders/RemindersList.h"

RecordId RemindersListAdd(QWidget* window, DbHandle database) {
  if (!database) return 0;
  // Calls the longer overload, not itself; the null list means no row to insert.
  return RemindersListAdd(window, database, nullptr, 0, 0, kReminderTypeGeneral, kReminderFilterAll);
}

void ShowRemindersList(QWidget* window, DbHandle database, int view, RecordId key, int16_t target, int filter) {
  if (!database) return;
  ListDialogParams params;
  SetUpRemindersList(params, database, view, key, target, filter);
  RunListDialog(window, params);
}

int CountDueReminders(DbHandle database) {
  int due = 0;
  if (!LoadReminderList(database, 0, kReminderTypeAllListGeneral, kReminderFilterDue, u"", {}, &due)) return 0;
  return due;
}
