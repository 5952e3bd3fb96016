/*
 * Maps the main window's option command ids to the dialogs that change them. Each runner opens one
 * dialog and answers its result, after which the effect is passed on: a list refill, a posted
 * refill message, or a wake-up for the mail sender. The egg and milking runners work on
 * CurrentDatabase and load that farm's settings before their dialog opens.
 */
#include "main/OptionsCommands.h"

#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"
#include "main/EmailStatus.h"
#include "main/MailSender.h"
#include "mail/EmailOptionsDlg.h"
#include "options/FarmOptionsDlgs.h"
#include "options/GeneralOptionsDlg.h"
#include "production/MilkingEditor.h"

#include "core/AppMessage.h"
#include "core/prompts/PromptSettings.h"
#include "core/settings/SettingsStore.h"
#include "ui/prompts/PromptOptionsDlg.h"
#include "ui/settings/RegionalSettingsDlg.h"
#include "ui/RunModal.h"

namespace {

constexpr char16_t kOptionsLocaleValue[] = u"Locale";

}  // namespace

bool IsOptionsCommand(int commandId) {
  switch (commandId) {
    case kCmdLanguage:
    case kCmdGeneralOptions:
    case kCmdPromptOptions:
    case kCmdEmailOptions:
    case kCmdEggOptions:
    case kCmdMilkingOptions: return true;
    default: return false;
  }
}

bool RunOptionsCommand(QWidget* window, int commandId) {
  switch (commandId) {
    case kCmdLanguage: RunRegionalSettingsDialog(window); return true;
    case kCmdGeneralOptions: RunGeneralOptionsCommand(window); return true;
    case kCmdPromptOptions: {
      PromptOptionsDlg dialog(window);
      RunModal(dialog);
      return true;
    }
    case kCmdEmailOptions: RunEmailOptionsCommand(window); return true;
    case kCmdEggOptions: RunEggOptionsCommand(window); return true;
    case kCmdMilkingOptions: RunMilkingOptionsCommand(window); return true;
    default: return false;
  }
}

int RunGeneralOptionsCommand(QWidget* window) {
  const int result = RunGeneralOptions(window);
  // The current selection goes into the refill with kRefillAll. A window that is not a MainDlg
  // skips the refill, and the result is still answered.
  if (result == 1)
    if (auto* main = qobject_cast<MainDlg*>(window))
      RefillMainLists(main, CurrentDatabase, kRefillAll, GetMainSelection(main), 0);
  return result;
}

int RunRegionalSettingsDialog(QWidget* window) {
  // Starts at 0 so that the dialog gets a defined value even if the read stores nothing.
  uint32_t locale = 0;
  ReadRegistryDword(nullptr, ProductKeyPath, &locale, kDefaultsSubKey, kOptionsLocaleValue);
  RegionalSettingsDlg dialog(locale, window);
  const int result = RunModal(dialog);
  // Every result but 1 is folded into 2, so callers have just two answers to tell apart.
  if (result != 1) return 2;
  // The main window applies the locale again and rebuilds its lists.
  if (window) PostAppMessage(window, kMsgRefill, 1, 0);
  return 1;
}

int RunEmailOptionsCommand(QWidget* window) {
  const int result = RunEmailOptions(window);
  if (result == 1) SignalMailEvent();
  ShowEmailStatus(window);
  return result;
}

int RunEggOptionsCommand(QWidget* window) {
  // With no farm open the answer is 2, the same as for a cancelled regional settings dialog, and
  // no dialog appears.
  if (!CurrentDatabase) return 2;
  EggSettings settings;
  settings.fromOptionsMenu = 1;
  LoadEggSettings(CurrentDatabase, settings);
  return RunEggOptions(window, CurrentDatabase, settings);
}

int RunMilkingOptionsCommand(QWidget* window) {
  if (!CurrentDatabase) return 2;
  MilkingSettings settings;
  settings.fromOptionsMenu = 1;
  LoadMilkingSettings(CurrentDatabase, settings);
  return RunMilkingOptions(window, CurrentDatabase, settings, MilkerContactDialogs());
}
