// The four lists of the main window: categories, animals of the selected category,
// the records of the selected animal (Details 1) and the fields of the selected record
// (Details 2), refilled from a level while keeping the user's selections.
#pragma once

#include "TWACODBC.h"

#include <cstdint>

class MainDlg;
class QWidget;

// The current selections; each 0 when there is nothing to read.
struct MainSelection {
  int32_t categoryKey = 0;
  int32_t animalKey = 0;
  int32_t details1Key = 0;
  int32_t details1Kind = 0;
  int32_t animalSecondKey = 0;
  int32_t animalRowKind = 0;
};

// Refill levels: which lists are emptied and filled again.
enum RefillLevel : int { kRefillAll = 1, kRefillAnimals = 2, kRefillDetails1 = 3, kRefillDetails2 = 4 };

// Refills the lists from `level` with database `db` (0: no farm, the lists stay empty),
// reselecting the rows of `selection`. `quiet` suppresses the log line about the
// animals. Answers 1, or 0 when a fill failed.
int RefillMainLists(MainDlg* window, DbHandle db, int level, const MainSelection& selection, int quiet);
// Reads the current selections.
MainSelection GetMainSelection(MainDlg* window);
// Empties and disables the four lists and drops the picture. Answers 1.
int ClearMainLists(MainDlg* window);

// A click or a movement key in a list, and the add, edit and delete of the list's kind
// of record (Insert, Enter or a double click, Delete).
int OnMainSelectionChanged(MainDlg* window, QWidget* list);
int AddInFocusedList(MainDlg* window, QWidget* list);
int EditInFocusedList(MainDlg* window, QWidget* list);
int DeleteInFocusedList(MainDlg* window, QWidget* list);
