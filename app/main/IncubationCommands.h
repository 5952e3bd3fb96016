// The main window's incubation commands: Add Incubation (menu, context menus and the
// first details list) for the selected animal.
#pragma once

class QWidget;

enum IncubationCommand : int {
  kCmdAddIncubation = 33017,
  kCmdAddIncubationFromList = 33018,
};

bool IsIncubationCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunIncubationCommand(QWidget* window, int commandId);
