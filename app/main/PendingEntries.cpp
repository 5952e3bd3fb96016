#include "main/PendingEntries.h"

#include "main/ACFMMain.h"

#include "TWACMisc.h"

int32_t* GetLinkedContactIds(RecordId, int, int) {
  auto* list = static_cast<int32_t*>(fnTWACMisc_Alloc(sizeof(int32_t)));
  if (list) list[0] = -1;
  return list;
}

void FormatContactNames(const int32_t*, char16_t*, int) {}

int32_t ContactListAdd(QWidget*, DbHandle, int) { return 0; }

int ContactListEdit(QWidget*, DbHandle, int32_t) { return 0; }

std::vector<int32_t> PickLinkedContacts(QWidget*, DbHandle, const std::vector<int32_t>& current, int, int,
                                        const char16_t*) {
  return current;
}

void RunPredefinedDataWizard(QWidget*) {}

int LoadReminderList(DbHandle, void*, PrivateHeap*, RecordId, int, int, const QString&, int* count) {
  if (count) *count = 0;
  return 1;
}

void ShowRemindersList(QWidget*, int, int, int, int) {}

int CountMailFiles(int) { return 0; }

void ShowEmailStatus(QWidget*) {}

void SendQueuedMail(QWidget*) {}

int RunProgramUpdatesDialog(QWidget*) { return 0; }


RecordId AnimalListAdd(QWidget*, DbHandle, RecordListView*, int, RecordId) { return 0; }

int AnimalListEdit(QWidget*, DbHandle, RecordListView*) { return 0; }

int AnimalListDelete(QWidget*, DbHandle, RecordListView*) { return 0; }

void AddEventCommand(QWidget*, RecordListView*) {}

int EditDetails1Item(QWidget*, DbHandle) { return 0; }

int EditDetails2Item(QWidget*, DbHandle) { return 0; }

int DeleteDetails1Item(QWidget*, RecordListView*, RecordListView*) { return 0; }
