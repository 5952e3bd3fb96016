// The main window's breeding commands: Add Breeding (menu, context menus and the first
// details list) for the selected animal, and the edit of a breeding or breeding-result
// row of the first details list.
#pragma once

#include "TWACODBC.h"

class QWidget;

enum BreedingCommand : int {
  kCmdAddBreeding = 32900,
  kCmdAddBreedingFromList = 32899,
};

bool IsBreedingCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunBreedingCommand(QWidget* window, int commandId);
// The Breeding dialog on the selected Details-1 row when it is a breeding or a breeding
// result; -1 for another kind of row, else 1 when saved and 0 when not.
int EditDetails1Breeding(QWidget* window, DbHandle database);
