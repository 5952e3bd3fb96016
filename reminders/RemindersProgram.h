// The reminders program from its start to its end.
#pragma once

class ReminderAttention;

// Sets up the regional settings and the application folder, hands over to a copy that
// runs already (which then comes forward and refills) or runs the reminders window until
// the user closes it. Needs a QApplication. Answers the program's exit code, 0.
int RemindersProgramMain(ReminderAttention& attention);

// Has every large block the program frees go back to the system at once. The allocator
// otherwise raises its bar for such blocks each time one is freed, and the rows of the
// next refill then come from its heap, between blocks still in use: a program that
// refills a long list all day grew by a part of the list with each refill.
void ReturnLargeBlocksWhenFreed();
