#include "db/BreedingReminderRefresh.h"

// Stand-in until breeding results are kept by the program: there are no confirmed
// results whose reminders could need rewriting yet.
int RefreshBreedingReminders(QWidget*, DbHandle, RecordId, RecordId, RecordId) { return 1; }
