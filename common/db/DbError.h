// The one reporter of database failures: the library's message and the failing
// statement go to the log, and the message to a box when the caller has a window.
#pragma once

#include "TWACODBC.h"

class QWidget;

// Reports the last failure of `database`: logs "Database error: <message> (See Log for
// more information)" at level 3 (text 10598); when `window` is given, shows that text
// (text 10098) in an error box owned by the window and waits for the user; then logs
// the failing statement with `sourceModule` and `line` at level 2 (text 10099) when the
// library kept one.
void ReportDbError(QWidget* window, DbHandle database, const char16_t* sourceModule, int line);

// The box is shown by the user-interface layer, which installs this hook; the hook
// shows the box on the user-interface thread (also when a worker reports) and returns
// when the user has closed it. Without a hook nothing is shown.
using DbErrorBoxHook = void (*)(QWidget* owner, const char16_t* text);
void SetDbErrorBoxHook(DbErrorBoxHook hook);
