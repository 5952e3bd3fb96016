// The main window's Query menu: the events, financial, milking and eggs queries over the
// open farm, offered first the animals of the selected category.
#pragma once

class QWidget;

enum QueryCommand : int {
  kCmdQueryEvents = 33008,
  kCmdQueryFinancial = 33029,
  kCmdQueryMilking = 32951,
  kCmdQueryEggs = 33002,
};

bool IsQueryCommand(int commandId);
// Runs one of the commands above on the open farm; false for any other command.
bool RunQueryCommand(QWidget* window, int commandId);
