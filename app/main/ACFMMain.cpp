/*
 * Holds the program's global state and runs it from start to end. AcrefieldMain() installs the
 * hooks through which lower layers reach the user interface, then opens the main window, and
 * finally undoes the set-up. The hooks must be in place before the window opens.
 */
#include "main/ACFMMain.h"

#include "animals/ACFMOffspring.h"
#include "animals/AnimalEditorServices.h"
#include "main/ACFMFile.h"
#include "main/ACFMMainDlg.h"
#include "main/MailSender.h"
#include "media/ACFMPicture.h"

#include "core/PromptSettings.h"
#include "core/RegionalState.h"
#include "ui/ApplicationFolderUi.h"
#include "ui/DbErrorBox.h"
#include "ui/RunModal.h"
#include "ui/UpgradeQuestionUi.h"

#include <memory>

AppContextRecord* AppContext = nullptr;
std::atomic<int> KeepStarting{0};
DbHandle CurrentDatabase = 0;
std::vector<AcrefieldTableEntry> AcrefieldTable;
std::atomic<int> AcrefieldMutex{-1};
std::atomic<int> ExitingFlag{0};

int AcrefieldMain() {
  KeepStarting = 1;
  ExitingFlag = 0;
  auto context = std::make_unique<AppContextRecord>();
  AppContext = context.get();

  // The farm layer's error boxes and the upgrade's question are shown by this program.
  InstallDbErrorBox();
  InstallUpgradeQuestion();
  // What the animal editors reach of the program above their own folder.
  AnimalEditorServices animalServices;
  animalServices.farmName = &OpenFarmName;
  animalServices.offspringList = [](QWidget* window, DbHandle database, RecordId animal, int gender) {
    return ShowOffspringList(window, database, animal, gender);
  };
  SetAnimalEditorServices(std::move(animalServices));
  InitRegionalSettings();
  CreateMailEvent();

  // If the folder cannot be set up, no window appears, but the clean-up below still runs.
  if (SetupApplicationFolder()) {
    LoadPromptSettings();
    // Lives only in this block, so the window is destroyed before the mail event and the context
    // go away.
    MainDlg mainWindow;
    RunModal(mainWindow);
  }

  CloseMailEvent();
  DoneFreeImage();
  // Cleared before the record is freed, so the global never points to freed memory.
  AppContext = nullptr;
  context.reset();
  return 0;
}
