// The main window's event commands: Add Event (menu, context menu and the Insert key of the
// first details list) for the selected animal, the Event Types manager, and the edit and
// delete of an event row of the first details list.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

class QWidget;
class RecordListView;

enum EventCommand : int {
  kCmdAddEvent = 32846,
  kCmdAddEventFromList = 32898,
  kCmdEventTypes = 32848,
};

bool IsEventCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunEventCommand(QWidget* window, int commandId);

// Add Event for the animal selected in the main window, then a refill from level 2.
void AddEventCommand(QWidget* window, RecordListView* details1);
// The editor on the selected Details-1 row when it is an event; -1 for another kind of
// row, else 1 when saved and 0 when not.
int EditDetails1Event(QWidget* window, DbHandle database);
// The delete of the selected Details-1 row when it is an event; -1 for another kind.
int DeleteDetails1Event(QWidget* window, RecordListView* details1);

// Edit Animal's Born and Died buttons: the animal's born or died event in the event
// editor, or a new one of that classification. The event's date key afterwards, 0 when
// the animal no longer has one, -1 when nothing changed.
int32_t EditAnimalLifeEvent(QWidget* window, DbHandle database, int32_t animal, int classification);
