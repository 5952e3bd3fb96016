/*
 * Runs the update check and the question dialog; neither needs an open farm.
 */
#include "main/InternetCommands.h"

#include "internet/AskQuestionDlg.h"
#include "internet/ProgramUpdatesDlg.h"

#include "core/AppMessage.h"

bool IsInternetCommand(int commandId) { return commandId == kCmdCheckForUpdate || commandId == kCmdAskQuestion; }

// Does not consult IsInternetCommand, so a new id has to be added in both places.
bool RunInternetCommand(QWidget* window, int commandId) {
  switch (commandId) {
    case kCmdCheckForUpdate:
      // An update that needs the program closed ends it.
      if (RunProgramUpdatesDialog(window) == 1) PostAppMessage(window, kMsgClose, 0);
      return true;
    case kCmdAskQuestion: RunAskQuestion(window); return true;
    default: return false;
  }
}
