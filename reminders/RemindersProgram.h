// The reminders program from its start to its end.
#pragma once

class ReminderAttention;

// Sets up the regional settings and the application folder, hands over to a copy that
// runs already (which then comes forward and refills) or runs the reminders window until
// the user closes it. Needs a QApplication. Answers the program's exit code, 0.
int RemindersProgramMain(ReminderAttention& attention);
