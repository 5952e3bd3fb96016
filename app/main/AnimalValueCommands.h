// The main window's commands over the animals' alternate names, identifiers and
// characteristics: the Name Types and Identifier Types managers, Add Name, Add ID and
// Add Characteristics for the selected animal, and the edit and delete of such a row of
// the first details list.
#pragma once

#include "TWACODBC.h"

class QWidget;
class RecordListView;

enum AnimalValueCommand : int {
  kCmdIdTypes = 32912,
  kCmdAddIdFromList = 32913,
  kCmdAddId = 32914,
  kCmdNameTypes = 32919,
  kCmdAddNameFromList = 32920,
  kCmdAddName = 32921,
  kCmdAddCharacteristic = 32923,
  kCmdAddCharacteristicFromList = 32924,
};

bool IsAnimalValueCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunAnimalValueCommand(QWidget* window, int commandId);

// The editor of the selected Details-1 row when it is a name, identifier or
// characteristic; -1 for another kind of row, else 1.
int EditDetails1Value(QWidget* window, DbHandle database);
// The delete of that row; -1 for another kind, else 1 when deleted and 0 when not.
int DeleteDetails1Value(QWidget* window, DbHandle database, RecordListView* details1);
