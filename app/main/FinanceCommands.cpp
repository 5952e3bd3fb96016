/*
 * Routes the finance commands to their dialogs, which work on the farm in CurrentDatabase.
 * RunFinanceCommand turns away ids that IsFinanceCommand does not list, then runs the rest. Adding
 * for an animal needs the main window's selection and refills its lists after a stored record.
 */
#include "core/texts/TextTable.h"
#include "main/FinanceCommands.h"

#include "finance/CurrencyDlg.h"
#include "finance/FinAccountDlg.h"
#include "finance/FinCategoryDlg.h"
#include "finance/FinancialLists.h"
#include "db/finance/FinanceRows.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"

// An id missing here is refused by RunFinanceCommand; one listed here but missing from its switch
// counts as handled and does nothing.
bool IsFinanceCommand(int commandId) {
  switch (commandId) {
    case kCmdCurrencyList:
    case kCmdFinAccountList:
    case kCmdFinCategoryList:
    case kCmdAddFinancialContext:
    case kCmdAddFinancial:
    case kCmdAddGeneralFinancial:
    case kCmdEditGeneralFinancial: return true;
    default: return false;
  }
}

int AddFinancialFromMenu(QWidget* window) {
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main || !CurrentDatabase) return 1;
  const MainSelection selection = GetMainSelection(main);
  // Without a selected animal nothing is added; key 0 goes only with the farm target.
  if (selection.animalKey == 0) return 1;
  if (!FinancialListAdd(main, CurrentDatabase, nullptr, 0, selection.animalKey, kFinancialTargetAnimal)) return 1;
  return RefillMainLists(main, CurrentDatabase, kRefillAnimals, selection, 0);
}

bool RunFinanceCommand(QWidget* window, int commandId) {
  if (!IsFinanceCommand(commandId)) return false;
  // With no farm open the command is still claimed: true means recognised, not carried out.
  if (!CurrentDatabase) return true;
  switch (commandId) {
    case kCmdCurrencyList: ShowCurrencyList(window, CurrentDatabase, 0, 0); break;
    case kCmdFinAccountList: ShowFinAccountList(window, CurrentDatabase, 0, 0); break;
    case kCmdFinCategoryList: ShowFinCategoryList(window, CurrentDatabase, 0, 0); break;
    case kCmdAddGeneralFinancial:
      FinancialListAdd(window, CurrentDatabase, nullptr, 0, 0, kFinancialTargetFarm);
      break;
    case kCmdAddFinancial:
    case kCmdAddFinancialContext: AddFinancialFromMenu(window); break;
    case kCmdEditGeneralFinancial:
      ShowFinancialList(window, CurrentDatabase, 0, kFinancialTargetFarm, kTextGeneralFinancial);
      break;
    default: break;
  }
  return true;
}
