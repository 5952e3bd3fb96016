/*
 * Connects the main window's selection to the event dialogs. Adding takes the selected animal and
 * refills the main lists after a save, while editing and deleting take the selected Details-1 row
 * and hand the list and row number on to the called function. The life event functions at the end
 * work from an animal and a classification instead, with no list involved.
 */
#include "main/EventCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "details/DetailNodes.h"
#include "events/EditEventDlg.h"
#include "events/EventTypeLists.h"

#include "core/dates/StoredDate.h"
#include "db/events/EventLifeCycle.h"
#include "db/events/EventTypes.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/DbErrorBox.h"

#include <memory>

bool IsEventCommand(int commandId) {
  return commandId == kCmdAddEvent || commandId == kCmdAddEventFromList || commandId == kCmdEventTypes;
}

bool RunEventCommand(QWidget* window, int commandId) {
  if (!IsEventCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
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
  // Checked here as well because this can be called directly, without RunEventCommand's checks
  // before it.
  if (!main || !CurrentDatabase) return;
  const RecordId animal = GetMainSelection(main).animalKey;
  if (ShowAddEventWithTypesDialog(window, CurrentDatabase, details1, animal, 0))
    RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
}

int EditDetails1Event(QWidget* window, DbHandle database) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return -1;
  RecordListView* details1 = main->list(MainDlg::kDetails1);
  const int row = GetSelectedListItem(details1);
  const ListNode* node = DetailNodeAt(details1, row);
  // A missing row and a row of another kind both give a null link, so a single test answers -1 for
  // either.
  const EventXrefRecord* link = node && node->kind == kRowEventLink ? node->recordAs<EventXrefRecord>() : nullptr;
  if (!link) return -1;
  // The editor gets a copy, so what it writes there does not reach the record behind the list row.
  EventXrefRecord edited = *link;
  return ShowEditEventDialog(window, database, details1, row, GetMainSelection(main).animalKey, &edited);
}

int DeleteDetails1Event(QWidget* window, RecordListView* details1) {
  const int row = GetSelectedListItem(details1);
  const ListNode* node = DetailNodeAt(details1, row);
  const EventXrefRecord* link = node && node->kind == kRowEventLink ? node->recordAs<EventXrefRecord>() : nullptr;
  if (!link) return -1;
  // Copied before the call, since the link points into the record of the very row that is to be
  // deleted.
  const EventXrefRecord removed = *link;
  return DeleteAnimalEvent(window, CurrentDatabase, details1, row, removed);
}

// Edit Animal's Born and Died buttons: the animal's born or died event in the event
// editor, or a new one of that classification. The event's date key afterwards, 0 when
// the animal no longer has one, -1 when nothing changed.
int32_t EditAnimalLifeEvent(QWidget* window, DbHandle database, RecordId animal, int classification) {
  const auto kind = static_cast<int16_t>(classification);
  auto link = std::make_unique<EventXrefRecord>();
  auto event = std::make_unique<EventRecord>();
  if (!CheckDbResult(window, FindAnimalEventByClassification(database, animal, link.get(), event.get(), kind))) return -1;
  // A key other than 0 means the lookup found an event, which is edited; with 0 the add dialog
  // gets the same two records and the classification.
  const int saved = link->AFID_EVX != 0 ? ShowEditEventDialog(window, database, nullptr, 0, animal, link.get())
                                        : ShowAddEventDialog(window, database, animal, link.get(), event.get(), kind);
  if (!saved) return -1;
  // Looked up again because the dialog may have changed or removed the event; a link key of 0 now
  // means the animal has none.
  if (!CheckDbResult(window, FindAnimalEventByClassification(database, animal, link.get(), event.get(), kind))) return -1;
  if (link->AFID_EVX == 0) return 0;
  // A birth counts from the start of its date, a death from its end, as the lists sort them.
  return StoredDateSortKey(event->DATE, kind == kEventClassDied ? 1 : 0);
}
