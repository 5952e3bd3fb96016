/*
 * Opens one of four query dialogs on the open farm, starting from the selected category, and
 * refills the main window's lists from the animals on afterwards.
 */
#include "main/QueryCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

#include "queries/QueryLaunchers.h"

bool IsQueryCommand(int commandId) {
  return commandId == kCmdQueryEvents || commandId == kCmdQueryFinancial || commandId == kCmdQueryMilking ||
         commandId == kCmdQueryEggs;
}

bool RunQueryCommand(QWidget* window, int commandId) {
  if (!IsQueryCommand(commandId)) return false;
  auto* main = qobject_cast<MainDlg*>(window);
  // True although nothing ran: the answer says that the id belongs here, not that a query was
  // shown.
  if (!CurrentDatabase || !main) return true;
  // Read before the query opens; the refill below reads the selection afresh.
  const RecordId category = GetMainSelection(main).categoryKey;
  switch (commandId) {
    case kCmdQueryEvents: ShowEventsQuery(window, CurrentDatabase, category); break;
    case kCmdQueryFinancial: ShowFinancialQuery(window, CurrentDatabase, category); break;
    case kCmdQueryMilking: ShowMilkingQuery(window, CurrentDatabase, category); break;
    case kCmdQueryEggs: ShowEggsQuery(window, CurrentDatabase, category); break;
    default: break;
  }
  // A query may have edited or deleted records the main window shows.
  RefillMainLists(main, CurrentDatabase, kRefillAnimals, GetMainSelection(main), 0);
  return true;
}
