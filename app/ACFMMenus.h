// The main window's menu bar (menu 146): its items by position with their text numbers,
// English defaults and command ids, built into a QMenuBar and translated in place.
#pragma once

#include <cstdint>

class QAction;
class QMenuBar;

inline constexpr int kMainMenuId = 146;

// One item: its position in the menu bar, then in each nested pop-up (-1 past its depth;
// positions count separators), its text, whether "..." follows, and its command (0 for a
// pop-up).
struct MenuTextEntry {
  int32_t path[5];
  int32_t textNumber;
  const char16_t* defaultText;
  int32_t ellipsis;
  int32_t commandId;
};

// The entries of `menuId`, ended by an entry whose first position is -1; null when the
// menu has no table.
const MenuTextEntry* FindMenuTextTable(int menuId);

// Fills `bar` with the items of menu 146 in the language in effect; each action carries
// its command id as data.
void BuildMainMenu(QMenuBar* bar);
// Gives every item of the menu that the table of `menuId` lists its text in the
// language in effect.
void TranslateMenu(QMenuBar* bar, int menuId);
// The action of a command, or null.
QAction* FindMenuCommand(QMenuBar* bar, int commandId);
