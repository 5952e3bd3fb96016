/*
 * Holds the program's global state and runs the main program from set-up to teardown.
 * AcrefieldMain creates the context, hands the animal editors the functions they need from
 * elsewhere in the program, prepares settings and mail, and shows the main window modally. When
 * the window has closed, mail, rendering and the picture library are shut down and the context
 * goes last. AppContext only borrows the record that a local unique_ptr owns, so it is valid only
 * while AcrefieldMain runs.
 */
#include "main/AppContext.h"

#include "animals/OffspringList.h"
#include "animals/AnimalEditorServices.h"
#include "finance/FinancialLists.h"
#include "db/finance/FinanceRows.h"
#include "main/EventCommands.h"
#include "main/FarmFileCommands.h"
#include "main/MainDlg.h"
#include "main/MailCommands.h"
#include "main/MailSender.h"
#include "media/MediaWorker.h"
#include "media/PictureLibrary.h"
#include "reference/BreedDlg.h"
#include "reference/Categories.h"
#include "reference/ContactLinkLists.h"
#include "reference/LookupLists.h"
#include "reference/SpecieDlg.h"
#include "reference/SpeciesLists.h"
#include "reminders/MainReminders.h"

#include "core/prompts/PromptSettings.h"
#include "core/StartupHeap.h"
#include "core/settings/RegionalState.h"
#include "core/reminders/ReminderVocabulary.h"
#include "db/reminders/ReminderList.h"
#include "ui/settings/ApplicationFolderUi.h"
#include "ui/icons/ProgramIcon.h"
#include "ui/RunModal.h"

#include <QApplication>
#include <QDialog>

#include <memory>

AppContextRecord* AppContext = nullptr;
std::atomic<int> KeepStarting{0};
DbHandle CurrentDatabase = 0;
std::vector<AcrefieldTableEntry> AcrefieldTable;
FarmLockSlot AcrefieldMutex;
std::atomic<int> ExitingFlag{0};

namespace {

// Edit Animal's financial records: the animal's own rows of the financial records list.
int AnimalFinancialRecords(FinanceCommand command, QWidget* window, DbHandle database, RecordListView* list,
                           RecordId animal) {
  // Fill, Add and ShowList pass the animal's id with kFinancialTargetAnimal; Edit and Delete take
  // no animal and work from the list.
  switch (command) {
    case FinanceCommand::Fill:
      return FinancialListFill(qobject_cast<QDialog*>(window), database, list, FinancialListCompare, 1, animal,
                               kFinancialTargetAnimal, 0);
    case FinanceCommand::Add:
      return FinancialListAdd(window, database, list, 0, animal, kFinancialTargetAnimal) != 0 ? 1 : 0;
    case FinanceCommand::Edit:
      return FinancialListEdit(window, database, list);
    case FinanceCommand::Delete:
      return FinancialListDelete(window, database, list);
    case FinanceCommand::ShowList:
      return ShowFinancialList(window, database, animal, kFinancialTargetAnimal, TextId{0, u""});
  }
  return 0;
}

}  // namespace

void SetUpProgramApplication() {
  // Enough for the main window's backing store and its first lists.
  PrefaultStartupHeap(8 << 20);
  QApplication::setApplicationName(ProgramName());
  // Linux desktops match windows to the program's desktop entry by this name.
  QApplication::setDesktopFileName(QStringLiteral("acrefield"));
  SetProgramIcon();
}

int AcrefieldMain() {
  KeepStarting = 1;
  ExitingFlag = 0;
  auto context = std::make_unique<AppContextRecord>();
  AppContext = context.get();

  // The farm layer's error boxes and the upgrade's question are shown by this program.
  // What the animal editors reach of the program above their own folder.
  AnimalEditorServices animalServices;
  animalServices.farmName = &OpenFarmName;
  animalServices.offspringList = [](QWidget* window, DbHandle database, RecordId animal, int gender) {
    return ShowOffspringList(window, database, animal, gender);
  };
  animalServices.finance = &AnimalFinancialRecords;
  animalServices.editLifeEvent = &EditAnimalLifeEvent;
  animalServices.remindersList = [](QWidget* window, DbHandle database, RecordId animal) {
    ShowRemindersList(window, database, kRemindersOfRecord, animal, kReminderTypeAnimal, kReminderFilterActive);
  };
  animalServices.addSpecies = [](QWidget* window, DbHandle database) {
    return SpeciesListAdd(window, database, nullptr, 0);
  };
  animalServices.chooseSpecies = [](QWidget* window, DbHandle database, RecordId select) {
    return ShowSpeciesList(window, database, select, 1);
  };
  animalServices.addBreed = [](QWidget* window, DbHandle database, RecordId species) {
    return BreedListAdd(window, database, nullptr, 0, species);
  };
  animalServices.addCategory = [](QWidget* window, DbHandle database, RecordListView* list) {
    return CategoryListAdd(window, database, list, 1);
  };
  animalServices.addListEntry = [](QWidget* window, DbHandle database, int kind, TextId label) {
    return AddListEntry(window, database, kind, label, nullptr, 0);
  };
  animalServices.pickContacts = &PickLinkedContacts;
  // The services are moved out, so animalServices must not be filled further after this.
  // Installing them before the window runs means an editor opened from it finds them.
  SetAnimalEditorServices(std::move(animalServices));
  InitRegionalSettings();
  CreateMailEvent();
  InstallEmailComposer();

  // When the folder cannot be set up, no window is shown, yet the teardown below still runs and
  // the answer is still 0.
  if (SetupApplicationFolder()) {
    LoadPromptSettings();
    // Declared inside the block so that the window is destroyed before the mail event, the picture
    // library and the context are taken down.
    MainDlg mainWindow;
    RunModal(mainWindow);
  }

  // Undone in the opposite order of installing: the composer was put in after the mail event was
  // made.
  RemoveEmailComposer();
  CloseMailEvent();
  // A render the user moved on from may still be at its step: it ends before the
  // picture library goes.
  MediaWorker::JoinAbandoned();
  DoneFreeImage();
  // Cleared first, so the global never points to a record that has been freed.
  AppContext = nullptr;
  context.reset();
  return 0;
}
