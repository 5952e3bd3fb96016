// The reminders of the main program: a general reminder added from the main window.
#pragma once

#include "db/RowRecords.h"

#include "TWACODBC.h"

class QWidget;

// Opens the reminder editor on a new general reminder of `database`; the editor writes
// it on OK. The new reminder's key, 0 when the user cancelled.
RecordId RemindersListAdd(QWidget* window, DbHandle database);
