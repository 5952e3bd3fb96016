// The main window's commands of the Animals Clipboard and the events clipboard: the
// Clipboards menu items and the category list's context-menu items.
#pragma once

class QWidget;

enum ClipboardCommand : int {
  kCmdAnimalsClipboard = 33033,
  kCmdAnimalsClipboardFromCategories = 33032,
  kCmdEventsClipboard = 33038,
  kCmdEventsClipboardFromCategories = 33039,
};

bool IsClipboardCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunClipboardCommand(QWidget* window, int commandId);
