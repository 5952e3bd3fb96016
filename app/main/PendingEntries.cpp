#include "main/PendingEntries.h"


int CountMailFiles(int) { return 0; }

void SendQueuedMail(QWidget*) {}



