// The main window's menu bar (menu 146): its items by position with their text numbers,
// English defaults and command ids, built into a QMenuBar and translated in place.
#pragma once

#include "core/texts/TextTable.h"

#include <cstdint>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

inline constexpr int kMainMenuId = 146;
// The context menus of the main window's lists.
inline constexpr int kListMenuId = 173;
inline constexpr int kDetails1MenuId = 174;
inline constexpr int kAnimalsMenuId = 175;
inline constexpr int kCategoriesMenuId = 176;
inline constexpr int kDetails2MenuId = 177;

// The commands the context menus share: Add, Edit and Delete of the list's records.
enum : int32_t { kCommandAdd = 32852, kCommandEdit = 32855, kCommandDelete = 32856 };

// One item: its position in the menu bar, then in each nested pop-up (-1 past its depth;
// positions count separators), its text, whether "..." follows, and its command (0 for a
// pop-up).
struct MenuTextEntry {
  int32_t path[5];
  TextId text;
  int32_t ellipsis;
  int32_t commandId;
};

// The entries of `menuId`, ended by an entry whose first position is -1; null when the
// menu has no table.
const MenuTextEntry* FindMenuTextTable(int menuId);

// Fills `bar` with the items of menu 146 in the language in effect; each action carries
// its command id as data. Here and below, every item gets a mnemonic of its menu level
// (MenuMnemonics.h), so the keyboard reaches it.
void BuildMainMenu(QMenuBar* bar);
// Gives every item of the menu that the table of `menuId` lists its text in the
// language in effect.
void TranslateMenu(QMenuBar* bar, int menuId);
// The action of a command, or null.
QAction* FindMenuCommand(QMenuBar* bar, int commandId);
QAction* FindMenuCommand(QMenu* popup, int commandId);

// A context menu (173 to 177): its one pop-up with the items in the language in
// effect, each carrying its command id as data. Null for another id.
QMenu* BuildContextMenu(int menuId, QWidget* parent);
// Gives the items of a context menu's pop-up their texts in the language in effect.
void TranslateMenu(QMenu* popup, int menuId);
