// The main window's Internet commands: Tools "Check for Update" and Help "Ask a
// question or suggest a program enhancement".
#pragma once

class QWidget;

enum InternetCommand : int {
  kCmdCheckForUpdate = 32891,
  kCmdAskQuestion = 32935,
};

bool IsInternetCommand(int commandId);
// Runs one of the commands above; false for any other command.
bool RunInternetCommand(QWidget* window, int commandId);
