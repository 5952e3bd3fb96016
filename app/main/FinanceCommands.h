// The main window's finance commands: the currency, account and category lists, adding
// a financial record of the farm or of the selected animal, and the list of the farm's
// general financial records.
#pragma once

class QWidget;

enum FinanceCommandId : int {
  kCmdCurrencyList = 33021,
  kCmdFinAccountList = 33022,
  kCmdFinCategoryList = 33023,
  kCmdAddFinancialContext = 33024,
  kCmdAddFinancial = 33025,
  kCmdAddGeneralFinancial = 33026,
  kCmdEditGeneralFinancial = 33027,
};

bool IsFinanceCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunFinanceCommand(QWidget* window, int commandId);

// Add Financial for the animal selected in the main window; when a record was stored
// the animal and detail lists are refilled. The refill's result, or 1 when nothing was
// added.
int AddFinancialFromMenu(QWidget* window);
