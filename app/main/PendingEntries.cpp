#include "main/PendingEntries.h"


int CountMailFiles(int) { return 0; }

void SendQueuedMail(QWidget*) {}

int RunProgramUpdatesDialog(QWidget*) { return 0; }


