// The question both programs ask when another program holds a farm they need.
#pragma once

#include <QString>

class QWidget;

// Shows `message` with OK (give up), Retry and, when `offerSwitch`, "Switch To" (go to
// the program that holds the farm); answers the button pressed (kPromptFirst,
// kPromptSecond, kPromptThird) or 0.
int RunFarmInUsePrompt(QWidget* window, const QString& message, bool offerSwitch = true);
