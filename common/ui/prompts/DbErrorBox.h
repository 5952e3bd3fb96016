// Shows what the database layer answered: one error box per failure, through MessageBox
// (which hands the box to the user-interface thread when a worker reports).
#pragma once

#include "db/DbError.h"

class QWidget;

// The error box of `failure` (text 10098 with the library's message), owned by `window`;
// nothing when `failure` is a success or has no message.
void ShowDbError(QWidget* window, const DbResult& failure);

// True when `result` is a success; else shows its failure once (ShowDbError) and
// answers false.
bool CheckDbResult(QWidget* window, const DbResult& result);

// For a dialog's own statements: logs the last failure of `database` (DbFailure) and
// shows it once, in a box owned by `window`; without a window it is only logged.
void ReportDbError(QWidget* window, DbHandle database, const char16_t* sourceModule, int line);
