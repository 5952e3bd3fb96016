/*
 * Carries out the event commands of the main window and edits or deletes the event selected in its
 * first details list. The window arrives as a plain QWidget and is cast to MainDlg where its lists
 * or selection are needed. Adding an event or changing the event types refills the main lists, but
 * only when the dialog reports a change.
 */
#include "main/ACFMEventCommands.h"

#include "main/ACFMMain.h"
#include "main/ACFMMainDlg.h"
#include "main/ACFMMainLists.h"

#include "details/ACFMDetailNodes.h"
#include "events/ACFMEvent.h"
#include "events/ACFMEventTypeList.h"

#include "ui/ListView.h"

bool IsEventCommand(int commandId) {
  return commandId == kCmdAddEvent || commandId == kCmdAddEventFromList || commandId == kCmdEventTypes;
}

bool RunEventCommand(QWidget* window, int commandId) {
  if (!IsEventCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  // True means the command was recognised, not that anything was done.
  if (!CurrentDatabase || !main) return true;
  if (commandId == kCmdEventTypes) {
    if (ShowEventTypesList(window, CurrentDatabase))
      RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  } else {
    AddEventCommand(window, main->list(MainDlg::kDetails1));
  }
  return true;
}

void AddEventCommand(QWidget* window, RecordListView* details1) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main || !CurrentDatabase) return;
  const RecordId animal = GetMainSelection(main).animalKey;
  // The selection is read again after the dialog rather than reused from before it.
  if (ShowAddEventWithTypesDialog(window, CurrentDatabase, details1, animal, 0))
    RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
}

// Returns -1 when the window is not the main dialog or the selected row is not an event link;
// otherwise the dialog's own result.
int EditDetails1Event(QWidget* window, DbHandle database) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return -1;
  RecordListView* details1 = main->list(MainDlg::kDetails1);
  const int row = GetSelectedListItem(details1);
  const ListNode* node = DetailNodeAt(details1, row);
  const EventXrefRecord* link = node && node->kind == kRowEventLink ? node->recordAs<EventXrefRecord>() : nullptr;
  if (!link) return -1;
  // The dialog gets a copy to work on, so the record held by the list node is not altered through
  // this pointer.
  EventXrefRecord edited = *link;
  return ShowEditEventDialog(window, database, details1, row, GetMainSelection(main).animalKey, &edited);
}

int DeleteDetails1Event(QWidget* window, RecordListView* details1) {
  const int row = GetSelectedListItem(details1);
  const ListNode* node = DetailNodeAt(details1, row);
  const EventXrefRecord* link = node && node->kind == kRowEventLink ? node->recordAs<EventXrefRecord>() : nullptr;
  if (!link) return -1;
  // Copied so that the record stays valid even if its row is removed from the list during the
  // deletion.
  const EventXrefRecord removed = *link;
  return DeleteAnimalEvent(window, CurrentDatabase, details1, row, removed);
}
