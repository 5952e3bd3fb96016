#include "main/PendingEntries.h"

#include "main/ACFMMain.h"

int LoadReminderList(DbHandle, void*, PrivateHeap*, RecordId, int, int, const QString&, int* count) {
  if (count) *count = 0;
  return 1;
}

void ShowRemindersList(QWidget*, int, int, int, int) {}

int CountMailFiles(int) { return 0; }

void ShowEmailStatus(QWidget*) {}

void SendQueuedMail(QWidget*) {}

int RunProgramUpdatesDialog(QWidget*) { return 0; }


void AddEventCommand(QWidget*, RecordListView*) {}

int EditDetails1Item(QWidget*, DbHandle) { return 0; }

int EditDetails2Item(QWidget*, DbHandle) { return 0; }

int DeleteDetails1Item(QWidget*, RecordListView*, RecordListView*) { return 0; }
