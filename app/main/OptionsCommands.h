// The Tools > Options commands and the Language command of the main window.
#pragma once

class QWidget;

enum OptionsCommand : int {
  kCmdLanguage = 32820,
  kCmdGeneralOptions = 32983,
  kCmdPromptOptions = 32991,
  kCmdEmailOptions = 32992,
  kCmdEggOptions = 33004,
  kCmdMilkingOptions = 33006,
};

bool IsOptionsCommand(int commandId);
// Runs one of the commands above; false for any other command.
bool RunOptionsCommand(QWidget* window, int commandId);

// General options; on OK the main window refills its lists. Answers the dialog's result.
int RunGeneralOptionsCommand(QWidget* window);
// The regional settings dialog on the `Locale` setting; on OK the setting is written and
// the main window applies it and refreshes. Answers 1 for OK, 2 for Cancel.
int RunRegionalSettingsDialog(QWidget* window);
// "Options - Email"; on OK the mail sender is woken to try queued mail with the new
// settings. The main window's e-mail state is shown again either way.
int RunEmailOptionsCommand(QWidget* window);
// The egg and milking options of the open farm (nothing without one).
int RunEggOptionsCommand(QWidget* window);
int RunMilkingOptionsCommand(QWidget* window);
