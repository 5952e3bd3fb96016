#include "main/PendingEntries.h"


int LoadReminderList(DbHandle, void*, PrivateHeap*, RecordId, int, int, const QString&, int* count) {
  if (count) *count = 0;
  return 1;
}

void ShowRemindersList(QWidget*, int, int, int, int) {}

int CountMailFiles(int) { return 0; }

void SendQueuedMail(QWidget*) {}



