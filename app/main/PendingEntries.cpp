#include "main/PendingEntries.h"

#include "breeding/ACFMBreedingDelete.h"
#include "main/ACFMAnimalValueCommands.h"
#include "main/ACFMBreedingCommands.h"
#include "main/ACFMEventCommands.h"
#include "main/ACFMMain.h"
#include "main/ACFMProductionCommands.h"

#include <algorithm>

int LoadReminderList(DbHandle, void*, PrivateHeap*, RecordId, int, int, const QString&, int* count) {
  if (count) *count = 0;
  return 1;
}

void ShowRemindersList(QWidget*, int, int, int, int) {}

int CountMailFiles(int) { return 0; }

void ShowEmailStatus(QWidget*) {}

void SendQueuedMail(QWidget*) {}

int RunProgramUpdatesDialog(QWidget*) { return 0; }


int EditDetails1Item(QWidget* window, DbHandle database) {
  const int breeding = EditDetails1Breeding(window, database);
  if (breeding >= 0) return breeding;
  const int value = EditDetails1Value(window, database);
  if (value >= 0) return value;
  const int production = EditDetails1ProductionRow(window, database);
  return production >= 0 ? production : std::max(EditDetails1Event(window, database), 0);
}

int EditDetails2Item(QWidget* window, DbHandle database) {
  return std::max(EditDetails2ProductionRow(window, database), 0);
}

int DeleteDetails1Item(QWidget* window, RecordListView* details1, RecordListView*) {
  const int breeding = DeleteDetails1Breeding(window, CurrentDatabase, details1);
  if (breeding >= 0) return breeding;
  const int value = DeleteDetails1Value(window, CurrentDatabase, details1);
  return value >= 0 ? value : std::max(DeleteDetails1Event(window, details1), 0);
}
