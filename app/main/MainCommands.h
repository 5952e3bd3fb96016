// The commands of the main window: its menu items, the commands of the lists' context
// menus and its buttons, each run by its id.
#pragma once

class QWidget;

// Runs a menu command, button or context-menu command of the main window (`listId`:
// the list a context menu belongs to, 0 otherwise). Commands whose parts are not built
// yet do nothing.
void RunMainCommand(QWidget* window, int commandId, int listId);
// Whether a command does anything yet; the menu shows the others greyed.
bool IsMainCommandAvailable(int commandId);
// Whether a command of a list's context menu (list id of the main window) is built.
bool IsListCommandAvailable(int listId, int commandId);
