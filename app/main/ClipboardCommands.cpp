/*
 * Opens the two clipboards and refills the main lists when they report a change. Each has two
 * command numbers, one per menu, that do the same thing. The animals clipboard starts from the
 * selected category and refills from the animals on; the events clipboard refills everything.
 */
#include "main/ClipboardCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "clipboards/AnimalsClipboardDlg.h"
#include "clipboards/EventsClipboardList.h"

bool IsClipboardCommand(int commandId) {
  switch (commandId) {
    case kCmdAnimalsClipboard:
    case kCmdAnimalsClipboardFromCategories:
    case kCmdEventsClipboard:
    case kCmdEventsClipboardFromCategories: return true;
    default: return false;
  }
}

bool RunClipboardCommand(QWidget* window, int commandId) {
  if (!IsClipboardCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  if (!CurrentDatabase || !main) return true;
  if (commandId == kCmdAnimalsClipboard || commandId == kCmdAnimalsClipboardFromCategories) {
    const MainSelection selection = GetMainSelection(main);
    if (ShowAnimalsClipboard(window, CurrentDatabase, selection.categoryKey) == 1)
      RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
    return true;
  }
  if (ShowEventsClipboardList(window, CurrentDatabase)) {
    MainSelection selection = GetMainSelection(main);
    // The refill runs with no category selected, while the rest of the selection just read is
    // kept.
    selection.categoryKey = 0;
    RefillMainLists(main, CurrentDatabase, kRefillAll, selection, 0);
  }
  return true;
}
