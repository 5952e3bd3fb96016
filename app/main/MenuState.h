// Which items of the main window's menus can be chosen and which carry a check mark:
// the pop-ups of the menu bar when they open, and the lists' context menus.
#pragma once

#include <cstdint>
#include <vector>

class MainDlg;
class QMenu;
class QMenuBar;

// What the states depend on, read from the main window when a menu opens.
struct MainMenuConditions {
  bool free = true;               // no wait cursor, no Details-2 edit open or pending
  bool farm = false;              // a farm is open
  bool comboSelected = false;     // the farm combo box has a selection
  bool categorySelected = false;  // a category row is selected (the all row included)
  bool categoryHasKey = false;    // ... and it is a category (not the all row)
  bool animalRows = false;        // the animals list has rows
  bool animalSelected = false;    // an animal row is selected
  bool details1Selected = false;  // a Details-1 row is selected
  int details1Kind = 0;           // its kind
  bool details2Selected = false;  // a Details-2 row is selected
  int gender = 0;                 // the selected animal's GENDER
  bool milking = false;           // ... female of a species with milking
  bool eggs = false;              // ... of a species with eggs
  uint32_t menuFlags = 0;
  bool reportsExist = false;  // the Reports folder holds a file
};

struct MenuItemState {
  int32_t commandId;
  bool enabled;
  bool checked;  // for the View options
};

// The states of the items of one pop-up of menu 146 (0 File ... 8 Help).
std::vector<MenuItemState> MainMenuItemStates(int popupIndex, const MainMenuConditions& conditions);
// The states of the items of a list's context menu (173 to 177 by the list's id).
std::vector<MenuItemState> ContextMenuItemStates(int listId, const MainMenuConditions& conditions);

// Reads the conditions from the main window; the selected animal's GENDER, milking and
// eggs are read from the farm (its species into the second species slot).
MainMenuConditions ReadMainMenuConditions(MainDlg* window);
// Sets the states of pop-up `popupIndex` of the menu bar (items of parts not built yet
// stay greyed).
void UpdateMainMenuState(MainDlg* window, QMenuBar* menu, int popupIndex, const MainMenuConditions& conditions);
// The same for a context menu's pop-up.
void UpdateContextMenuState(QMenu* popup, int listId, const MainMenuConditions& conditions);
