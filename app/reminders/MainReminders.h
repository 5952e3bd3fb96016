// The reminders of the main program: the reminders lists and the general reminder added
// from the main window.
#pragma once

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

class QWidget;

// Opens the editor on a new general reminder of `database` and writes it with its
// copies. The new reminder's key, 0 when the user cancelled.
RecordId RemindersListAdd(QWidget* window, DbHandle database);

// The reminders list of `database` on the generic list dialog: view 0 all reminders
// (target -1), 1 general reminders (target 0), 2 the reminders of record `key` of kind
// `target`; `filter` is the status filter chosen first.
void ShowRemindersList(QWidget* window, DbHandle database, int view, RecordId key, int16_t target, int filter);

// The count of the reminders of `database` that are due now, overdue ones included; 0
// after a failure.
int CountDueReminders(DbHandle database);
