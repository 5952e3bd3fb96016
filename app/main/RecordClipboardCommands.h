// The main window's commands of the breeding, incubation, milking and eggs clipboards:
// the Clipboards menu items and the category list's context-menu items.
#pragma once

class QWidget;

enum RecordClipboardCommand : int {
  kCmdBreedingClipboard = 32954,
  kCmdBreedingClipboardContext = 32956,
  kCmdIncubationClipboard = 33012,
  kCmdIncubationClipboardContext = 33014,
  kCmdMilkingClipboard = 32955,
  kCmdMilkingClipboardContext = 32949,
  kCmdEggsClipboard = 32993,
  kCmdEggsClipboardContext = 32995,  // by Bird for the selected category, without the prompt
};

bool IsRecordClipboardCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunRecordClipboardCommand(QWidget* window, int commandId);
