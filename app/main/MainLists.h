// The four lists of the main window: categories, animals of the selected category,
// the records of the selected animal (Details 1) and the fields of the selected record
// (Details 2), refilled from a level while keeping the user's selections; the picture
// of the selected animal; the lists' context menus.
#pragma once

#include "animals/AnimalListRows.h"

#include "db/records/RecordBasics.h"
#include "TWACODBC.h"

#include <QPoint>

#include <cstdint>
#include <memory>

class MainDlg;
class QMenu;
class QWidget;

// The categories list holds CategoryRecord rows; its first row, standing for all
// categories, holds a record whose key is 0.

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
// reselecting the rows of `selection` (the category key at level 1 only, the animal
// keys at levels 1 and 2, the Details-1 values at levels 1 to 3). `quiet` suppresses
// the log line about the animals. Each list ends enabled only when the list to its left
// has a selection. Answers 1, or 0 when a fill failed (the lists to its right stay
// empty).
// Animal rows read ahead for the animal list's fill are used when they are its rows.
// With `animalPartsLater` the selected animal's picture and details lists are left
// empty, for the caller to fill with RefillSelectedAnimalParts.
int RefillMainLists(MainDlg* window, DbHandle db, int level, const MainSelection& selection, int quiet,
                    std::shared_ptr<const AnimalRowsRead> animalsReadAhead = nullptr, bool animalPartsLater = false);
// Refills the selected animal's picture and both details lists, keeping the Details-1
// selection. Answers as RefillMainLists.
int RefillSelectedAnimalParts(MainDlg* window, DbHandle db);
// The animal list's request for `category` under the view options `menuFlags`,
// selecting the animal row of `selection`.
AnimalListRequest MainAnimalListRequest(uint32_t menuFlags, RecordId category, const MainSelection& selection);
// Reads the current selections.
MainSelection GetMainSelection(MainDlg* window);
// Empties and disables the four lists and drops the picture. Answers 1.
int ClearMainLists(MainDlg* window);

// The row of a list moved, whatever moved it: the lists to its right and the picture
// follow it (Details 2: the edit buttons). And the add, edit and delete of the list's
// kind of record (Insert, Enter or a double click, Delete).
int OnMainSelectionChanged(MainDlg* window, QWidget* list);
int AddInFocusedList(MainDlg* window, QWidget* list);
int EditInFocusedList(MainDlg* window, QWidget* list);
int DeleteInFocusedList(MainDlg* window, QWidget* list);

// The picture of the animal `animalKey` (its default media item) in control 1259, or the
// no-picture bitmap; 0 releases it.
void LoadMainPicture(MainDlg* window, DbHandle db, RecordId animalKey);
// Shows the picture file again at the control's size (after a resize).
void ReloadMainPicture(MainDlg* window);
// Reloads the picture whenever the control's size changed (window resized, splitter
// moved) and a picture is shown.
void WatchMainPictureSize(MainDlg* window);

// The context menu of a list (translated, its items enabled by the selections), or
// null when the list opens none (Details 2 while an edit is open or pending). The
// caller owns the menu.
QMenu* BuildListContextMenu(MainDlg* window, int listId);
// Opens the list's context menu at `globalPos`; a chosen command reaches the main
// window's commands with the list's id.
void ShowListContextMenu(MainDlg* window, int listId, const QPoint& globalPos);
