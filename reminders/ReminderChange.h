// Changing a reminder of the reminders program's list in its farm: only while holding
// the farm's lock (the main program holds it while the farm is open), only when the
// reminder is still as it was listed, and then through the reminders list's own edit,
// complete and delete.
#pragma once

#include <QString>

class QWidget;
class RecordListView;

enum class ReminderCommand { Edit, Complete, Delete };

// Runs `command` on the selected row of `list` (a reminders list whose rows carry their
// farm's name). While the farm is in use the user may retry, switch to the main program
// (started beside this one and waited for, the window still painting) or give up. A
// reminder changed or deleted since the list was filled is only warned about; a farm
// renamed or removed since is said, and `window` is sent kMsgRefill to read the list
// again. A farm that cannot be locked or opened is said with the reason. Answers
// the list command's result, or -1 when it did not run.
int ChangeListedReminder(QWidget* window, RecordListView* list, int filter, ReminderCommand command);

// The main program beside this one.
QString MainProgramPath();
// Starts `program` (no arguments) on its own and waits until it ends while the event loop
// runs on; `window` takes no input meanwhile. Returns at once when it cannot be started,
// and when the application quits meanwhile, leaving the program running.
void StartProgramAndWait(QWidget* window, const QString& program);
