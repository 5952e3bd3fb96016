// The main window's milking and egg commands: Add Milking and Add Eggs (Add menu and the
// lists' context menus) for the selected animal, and the editor on a milking or egg row
// of the second details list.
#pragma once

#include "TWACODBC.h"

class QWidget;

enum ProductionCommandId : int {
  kCmdAddMilkingContext = 32947,
  kCmdAddMilking = 32948,
  kCmdAddEggsContext = 32997,
  kCmdAddEggs = 33000,
};

bool IsProductionCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunProductionCommand(QWidget* window, int commandId);

// Add Milking / Add Eggs for the animal selected in the main window; when a record was
// added the lists are refilled from the animals on. 1 when a record was added.
int AddMilkingFromMenu(QWidget* window);
int AddEggsFromMenu(QWidget* window);

// The editor on the selected Details-2 row when it is a milking or egg record; -1 for
// another kind of row, else 1 when saved and 0 when not.
int EditDetails2ProductionRow(QWidget* window, DbHandle database);
// The editor from a milking or egg group row selected in the first details list: on the
// group's record selected in the second list, else on its first one. -1 for another kind
// of row, else 1 when saved (the lists then refilled, so the group's totals follow) and
// 0 when not.
int EditDetails1ProductionRow(QWidget* window, DbHandle database);
