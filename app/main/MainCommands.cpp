/*
 * Carries out the main window's commands by id. RunMainCommand offers an id to the subsystems'
 * runners first, then tries it as a lookup list, and last goes through its own switch, whose cases
 * call the helpers above it. IsMainCommandAvailable answers for the same ids without running
 * anything, so the two have to change together. The helpers work on the open farm in
 * CurrentDatabase and the view bits in MenuFlags. Those that change what the lists show hand
 * RefillMainLists a selection, so that the user's place can be found again.
 */
#include "main/MainCommands.h"

#include "animals/AnimalsManager.h"
#include "animals/EditAnimalLaunchers.h"
#include "main/MainSmallDialogs.h"
#include "main/ClipboardCommands.h"
#include "main/ContactCommands.h"
#include "main/EventCommands.h"
#include "main/FarmFileCommands.h"
#include "main/AnimalValueCommands.h"
#include "main/FinanceCommands.h"
#include "main/MedicalCommands.h"
#include "main/ProductionCommands.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"
#include "main/MainMenuBar.h"
#include "main/OptionsCommands.h"
#include "main/BreedingCommands.h"
#include "main/MainDetailEditing.h"
#include "main/IncubationCommands.h"
#include "main/InternetCommands.h"
#include "main/QueryCommands.h"
#include "main/RecordClipboardCommands.h"
#include "main/ReportCommands.h"
#include "main/MailCommands.h"
#include "main/PendingEntries.h"
#include "animals/PedigreeDlg.h"
#include "media/MediaListDlg.h"
#include "media/PictureBox.h"
#include "reference/Categories.h"
#include "reference/ContactLinkLists.h"
#include "reference/LookupLists.h"
#include "reference/LocationsList.h"
#include "reference/SpecieDlg.h"
#include "reference/SpeciesLists.h"
#include "reminders/MainReminders.h"

#include "core/AppInfo.h"
#include "core/settings/GeneralOptions.h"
#include "core/prompts/PromptSettings.h"
#include "core/reminders/ReminderVocabulary.h"
#include "core/settings/SettingsStore.h"
#include "core/texts/Texts.h"
#include "db/animals/AnimalLists.h"
#include "db/reminders/ReminderList.h"
#include "ui/DialogLayout.h"
#include "ui/desktop/Help.h"
#include "ui/lists/ListView.h"
#include "ui/prompts/MessageBox.h"
#include "ui/desktop/ShellOpen.h"
#include "ui/prompts/DbErrorBox.h"

#include <algorithm>
#include <vector>

namespace {

// Most of these ids share one switch in RunMainCommand with MainDlg's control ids and the context
// menus' kCommand ids, so a value used twice there does not compile. The lookup-list ids are the
// exception: they are matched earlier, in LookupListKind, and a repeated value there would
// silently hide the later case.
enum Command : int {
  kNewFarm = 32811,
  kDeleteFarm = 32815,
  kRenameFarm = 32816,
  kBackupFarm = 32818,
  kRestoreFarm = 32819,
  kOpenReport = 32889,
  kAbout = 32807,
  kAddAnimalToCategory = 32901,
  kAddCategory = 32836,
  kAddAnimal = 32837,
  kAddGeneralReminder = 32961,
  kGeneralRemindersList = 32962,
  kRemindersList = 32963,
  kEditAnimal = 32840,
  kEditDetails = 33028,
  kAnimalsList = 32826,
  kOpenExportFolder = 32967,
  kHelpContents = 32974,
  kHelpIndex = 32973,
  kHelpSearch = 32976,
  kEditCategory = 32838,
  kCategoriesList = 32829,
  kLocationsList = 32824,
  kDimensionsList = 32928,
  kRoutesList = 32869,
  kFormsList = 32876,
  kDeliveryMethodsList = 32877,
  kDeliveryLocationsList = 32878,
  kUnitsList = 32879,
  kAddSpecie = 32885,
  kSpeciesList = 32886,
  kBreedsList = 32893,
  kRunWizard = 32833,
  kHideNotActive = 32897,
  kHideNotOwned = 32911,
  kHideEmptyDetails2 = 32968,
  kShowIdsIdFirst = 32917,
  kShowIdsTypeFirst = 32918,
  kShowAltNames = 32922,
  kEditPedigree = 32939,
  kAnimalPedigree = 32937,
};

// The lookup-list kind a Lists or Medical command manages, 0 for other commands.
int LookupListKind(int commandId) {
  switch (commandId) {
    case kRoutesList: return kListRoute;
    case kFormsList: return kListForm;
    case kDeliveryMethodsList: return kListDeliveryMethod;
    case kDeliveryLocationsList: return kListDeliveryLocation;
    case kUnitsList: return kListUnits;
    case kDimensionsList: return kListDimensions;
    default: return 0;
  }
}

// Gives the MenuFlags mask of a View option. An id without a mask gives 0, and toggling with 0
// leaves the flags as they are.
uint32_t ViewOptionBit(int commandId) {
  switch (commandId) {
    case kHideNotActive: return kMenuHideNotActive;
    case kHideNotOwned: return kMenuHideNotOwned;
    case kHideEmptyDetails2: return kMenuHideEmptyDetails2;
    case kShowIdsIdFirst: return kMenuShowIdsIdFirst;
    case kShowIdsTypeFirst: return kMenuShowIdsTypeFirst;
    case kShowAltNames: return kMenuShowAltNames;
    default: return 0;
  }
}

// Writes the whole flag word, not a single bit. MainDlg reads the same value back when it is
// constructed, so a change to MenuFlags that is not followed by this call is lost at the next
// start.
void StoreMenuFlags() { WriteRegistryDword(nullptr, ProductKeyPath, &MenuFlags, kDefaultsSubKey, u"MenuFlags"); }

// Whether the open farm has owners (a failed read counts as none).
bool FarmHasOwners() {
  OwnerLinks owners;
  // The tests run left to right: without an open farm nothing is read, and the owners are looked
  // at only after a read that answered 1.
  return CurrentDatabase && ReadOwnerLinks(CurrentDatabase, &owners) == 1 && !owners.farmOwners.empty();
}

// A View option: toggles its bit of MenuFlags, stores it and refills the lists.
void ToggleViewOption(MainDlg* main, int commandId) {
  const uint32_t bit = ViewOptionBit(commandId);
  // Hiding animals that are not owned needs owners to compare with. A bit still set from earlier,
  // perhaps from another farm, is cleared and stored here, so the option does not stay on for a
  // farm without owners.
  if (commandId == kHideNotOwned && !FarmHasOwners()) {
    if (MenuFlags & bit) {
      MenuFlags &= ~bit;
      StoreMenuFlags();
    }
    MessageBox(main, Text(kTextOptionNotAvailableUntilOwnersAre), ProgramName(),
               MB_OK | MB_ICONERROR);
    // Leaves before the toggle below, which would switch the bit just cleared on again.
    return;
  }
  // The bit still holds its old value here, so the warning comes only when the option is being
  // switched on. It has just an OK button, and the toggle follows in either case.
  if (commandId == kHideEmptyDetails2 && !(MenuFlags & bit))
    MessageBox(main,
               Text(kTextEnablingThisOptionWillDisallowDirect),
               ProgramName(), MB_OK | MB_ICONWARNING);
  // Exclusive-or flips this one bit and keeps the others: flags 0101 with bit 0100 become 0001,
  // and the same command again gives 0101.
  MenuFlags ^= bit;
  StoreMenuFlags();
  RefillMainLists(main, CurrentDatabase, kRefillAll, GetMainSelection(main), 0);
}

// The context menu's Delete: the list's own delete, and a refill when it changed rows.
void DeleteFromMenu(MainDlg* main, QWidget* list) {
  // Taken before the delete, which may remove the selected row and with it the selection to return
  // to.
  const MainSelection selection = GetMainSelection(main);
  DeleteInFocusedList(main, list);
  DialogLayout* layout = main->dialogLayout();
  // The delete reports through this flag of the window's layout, not through a result. A delete
  // that was declined leaves the lists untouched, with their scroll position and selection.
  if (!layout->changed) return;
  // Reset once seen, or the next delete would refill the lists on account of this one.
  layout->changed = false;
  RefillMainLists(main, CurrentDatabase, kRefillAll, selection, 0);
}

// A click on the picture: the multimedia list of the selected animal, then its picture
// again, since the list may have changed or replaced the primary item.
void OpenAnimalMultimedia(MainDlg* main) {
  const MainSelection selection = GetMainSelection(main);
  // A key of 0 means that no animal is selected.
  if (selection.animalKey == 0) return;
  MediaOwner owner;
  owner.database = CurrentDatabase;
  owner.farmName = OpenFarmName();
  owner.ownerKey = selection.animalKey;
  owner.ownerKind = kMediaOwnerAnimal;
  RunMultimediaList(main, owner);
  main->dialogLayout()->changed = true;
  // The key comes from the selection read before the dialog, so the picture belongs to the animal
  // whose list was open.
  LoadMainPicture(main, CurrentDatabase, selection.animalKey);
  main->picture()->update();
}

// The pedigree of the selected animal; the lists follow what it stored.
void EditPedigree(MainDlg* main) {
  const MainSelection selection = GetMainSelection(main);
  if (selection.animalKey == 0) return;
  // The dialog reaches the animal picker's Add and the pedigree report through these function
  // pointers.
  PedigreeDlg::Services services;
  services.newAnimal = &ParentPickerListAdd;
  services.pedigreeReport = &WriteOpenFarmPedigreeReport;
  ShowPedigreeDialog(main, CurrentDatabase, selection.animalKey, services);
  // The dialog's result is not consulted: the refill runs however it was closed.
  RefillMainLists(main, CurrentDatabase, kRefillAnimals, selection, 0);
}

// View "Animals...": every animal of the farm; what it changed shows in the lists of
// every category.
void ShowAllAnimals(MainDlg* main) {
  // Without an open farm the dialog is not shown at all, and any answer but 1 leaves the lists as
  // they are.
  if (!CurrentDatabase || ShowAnimalsList(main, CurrentDatabase) != 1) return;
  MainSelection selection = GetMainSelection(main);
  // Key 0 stands for the "All" row of the categories. Keeping the old category could leave the
  // selected animal out of the refilled list if the dialog moved it elsewhere.
  selection.categoryKey = 0;
  RefillMainLists(main, CurrentDatabase, kRefillAll, selection, 0);
}

// Keys as a set, so that the same owners in another order count as unchanged.
std::vector<RecordId> SortedKeys(std::vector<RecordId> keys) {
  // Sorts its own copy, so the caller's order survives: {7, 3} and {3, 7} both give {3, 7}.
  // Duplicates are kept, so {3, 3} and {3} count as different.
  std::sort(keys.begin(), keys.end());
  return keys;
}

// The owners button: the farm's owners picked again. Without owners the animals cannot
// be filtered by them, so that option goes off with the last owner.
void PickFarmOwners(MainDlg* main) {
  if (!CurrentDatabase) return;
  // The farm's own links are stored under key 0 with kLinkFarm, here and in the write below. The
  // old keys must be read before that write, because they are compared with the new ones after it.
  const std::vector<RecordId> old = GetLinkedContactIds(CurrentDatabase, 0, kLinkFarm, kContactOwner);
  // An absent value and an empty one differ: no value means cancelled, while an empty vector is a
  // real answer that removes every owner.
  const std::optional<std::vector<RecordId>> picked =
      PickLinkedContacts(main, CurrentDatabase, old, kContactOwner, kTextOwnerSOfThisAcrefield);
  if (!picked) return;  // cancelled: the links stay as they were
  // Written before the comparison, so that the same owners in a new order are still stored. The
  // tip has to follow the write because setOwnersTip reads the links from the database again.
  CheckDbResult(main, WriteContactLinks(CurrentDatabase, *picked, 0, kLinkFarm, kContactOwner));
  main->setOwnersTip();
  if (SortedKeys(*picked) == SortedKeys(old)) return;
  // Only the step from some owners to none gets here, as an unchanged choice has already returned.
  // The bit goes before the refill, so that the lists are built without the owner filter.
  if (picked->empty() && (MenuFlags & kMenuHideNotOwned)) {
    MenuFlags &= ~kMenuHideNotOwned;
    StoreMenuFlags();
  }
  RefillMainLists(main, CurrentDatabase, kRefillAll, GetMainSelection(main), 0);
}

// Tools "Open Export Folder": the folder the options name, else the program's own.
void OpenExportFolder() {
  // Trimmed first, so a setting made only of spaces also falls back to the default folder.
  QString folder = LoadGeneralOptions().exports.trimmed();
  if (folder.isEmpty()) folder = DefaultExportsFolder();
  // utf16() points into the string's own zero-terminated buffer, so folder must outlive the call.
  // The cast changes only the type, as both are 16-bit units.
  OpenWithShell(reinterpret_cast<const char16_t*>(folder.utf16()));
}

}  // namespace

void RunMainCommand(QWidget* window, int commandId, int listId) {
  // Each runner answers false for an id that is not its own, and the chain stops at the first
  // true. An id claimed by two runners would therefore go to the earlier one. These runners take
  // the plain window, before it is known to be a MainDlg.
  if (RunOptionsCommand(window, commandId) || RunContactCommand(window, commandId) ||
      RunEventCommand(window, commandId) || RunBreedingCommand(window, commandId) ||
      RunIncubationCommand(window, commandId) ||
      RunFinanceCommand(window, commandId) || RunAnimalValueCommand(window, commandId) ||
      RunMedicalCommand(window, commandId) || RunProductionCommand(window, commandId) ||
      RunQueryCommand(window, commandId) || RunClipboardCommand(window, commandId) ||
      RunRecordClipboardCommand(window, commandId) || RunInternetCommand(window, commandId) ||
      RunReportCommand(window, commandId) ||
      RunMailCommand(window, commandId))
    return;
  auto* main = qobject_cast<MainDlg*>(window);
  if (!main) return;
  // The kind serves as both the test and the argument. Kind 0 means "not a lookup list", so the id
  // goes on to the switch.
  if (const int kind = LookupListKind(commandId)) {
    ShowListEntries(window, CurrentDatabase, kind);
    return;
  }
  // Menu items and buttons come with listId 0 and so have no list; list() also gives null for an
  // id that is not registered. The context-menu cases below depend on these checks.
  QWidget* list = listId ? main->list(listId) : nullptr;
  switch (commandId) {
    case kNewFarm: NewAcrefield(window); break;
    case kDeleteFarm: DeleteCurrentAcrefield(window); break;
    case kRenameFarm: RenameAcrefield(window); break;
    case kBackupFarm: BackupAcrefield(window); break;
    case kRestoreFarm: RestoreAcrefield(window); break;
    case kOpenReport: OpenReportFile(window); break;
    case kAbout: RunAboutDialog(window); break;
    case kAddSpecie: SpeciesListAdd(window, CurrentDatabase, nullptr, 0); break;
    case kSpeciesList: ShowSpeciesList(window, CurrentDatabase, 0, 0); break;
    case kBreedsList: ShowBreedsList(window, CurrentDatabase, 0, 0, 0); break;
    case kRunWizard:
      // False skips the question whether to run the wizard, since the user has just asked for it.
      // The function answers 1 on every path, even when it refuses, so the refill does not depend
      // on it.
      main->askRunDataWizard(false);
      RefillMainLists(main, CurrentDatabase, kRefillAll, GetMainSelection(main), 0);
      break;
    case MainDlg::kLogs: ShowLogViewer(window); break;
    case MainDlg::kSave: SaveDetailsCommand(main); break;
    case MainDlg::kCancelEdits: CancelDetailsCommand(main); break;
    case MainDlg::kUndo: UndoDetailsCommand(main); break;
    case MainDlg::kPicture: OpenAnimalMultimedia(main); break;
    case kCommandAdd:
      // From a context menu, Add works on the categories and the animals only; for other lists it
      // does nothing.
      if (listId == MainDlg::kCategories || listId == MainDlg::kAnimals) AddInFocusedList(main, list);
      break;
    case kCommandEdit:
      if (list) EditInFocusedList(main, list);
      break;
    case kCommandDelete:
      if (list) DeleteFromMenu(main, list);
      break;
    // These menu items name their list themselves, so they work wherever the keyboard focus is.
    // Adding an animal to a category and adding an animal take the same path.
    case kAddAnimalToCategory: AddInFocusedList(main, main->list(MainDlg::kAnimals)); break;
    case kEditCategory: EditInFocusedList(main, main->list(MainDlg::kCategories)); break;
    case kAddCategory: AddInFocusedList(main, main->list(MainDlg::kCategories)); break;
    case kAddAnimal: AddInFocusedList(main, main->list(MainDlg::kAnimals)); break;
    case kEditAnimal: EditInFocusedList(main, main->list(MainDlg::kAnimals)); break;
    case kEditDetails: EditInFocusedList(main, main->list(MainDlg::kDetails1)); break;
    case kAddGeneralReminder: RemindersListAdd(window, CurrentDatabase); break;
    case kGeneralRemindersList:
      ShowRemindersList(window, CurrentDatabase, kRemindersGeneral, 0, kReminderTypeGeneral, kReminderFilterActive);
      break;
    case kRemindersList:
      // Shows the active reminders. MainDlg opens the same list after the first fill with the due
      // filter, when any are due.
      ShowRemindersList(window, CurrentDatabase, kRemindersAll, 0, kReminderTypeAllListGeneral, kReminderFilterActive);
      break;
    case kAnimalsList: ShowAllAnimals(main); break;
    case MainDlg::kOwners: PickFarmOwners(main); break;
    case kOpenExportFolder: OpenExportFolder(); break;
    case kHelpContents:
    case kHelpIndex:
    case kHelpSearch: ShowHelpTopic(QStringLiteral("::/html/AFHome.htm"), window); break;
    case kCategoriesList:
      if (ShowCategoriesList(window, CurrentDatabase))
        RefillMainLists(main, CurrentDatabase, kRefillAll, GetMainSelection(main), 0);
      break;
    case kLocationsList: ShowLocationsList(window, CurrentDatabase); break;
    case kEditPedigree:
    case kAnimalPedigree: EditPedigree(main); break;
    // Every id listed here needs its mask in ViewOptionBit; without one the command would store
    // and refill but change nothing.
    case kHideNotActive:
    case kHideNotOwned:
    case kHideEmptyDetails2:
    case kShowIdsIdFirst:
    case kShowIdsTypeFirst:
    case kShowAltNames: ToggleViewOption(main, commandId); break;
    default: break;
  }
}

// MainDlg asks this while it builds the menu, and disables the items that get false. A new case in
// RunMainCommand therefore needs its id here as well, or its menu item starts out greyed. The
// answer depends on the id alone, not on an open farm or a selection. Buttons such as kLogs and
// kSave have no case here, because MainDlg enables them by its own rules.
bool IsMainCommandAvailable(int commandId) {
  switch (commandId) {
    case kNewFarm:
    case kDeleteFarm:
    case kRenameFarm:
    case kBackupFarm:
    case kRestoreFarm:
    case kOpenReport:
    case kAbout:
    case kCommandAdd:
    case kCommandEdit:
    case kCommandDelete:
    case kEditCategory:
    case kCategoriesList:
    case kLocationsList:
    case kAddSpecie:
    case kSpeciesList:
    case kBreedsList:
    case kRunWizard:
    case kHideNotActive:
    case kHideNotOwned:
    case kHideEmptyDetails2:
    case kShowIdsIdFirst:
    case kShowIdsTypeFirst:
    case kShowAltNames:
    case kEditPedigree:
    case kAnimalPedigree:
      return true;
    case kAddAnimalToCategory:
    case kAddCategory:
    case kAddAnimal:
    case kAddGeneralReminder:
    case kGeneralRemindersList:
    case kRemindersList:
    case kEditAnimal:
    case kEditDetails:
    case kAnimalsList:
    case MainDlg::kOwners:
    case kOpenExportFolder:
    case kHelpContents:
    case kHelpIndex:
    case kHelpSearch:
      return true;
    default:
      // Each test here pairs with a runner in RunMainCommand's chain, and LookupListKind with the
      // step after it. A new subsystem has to be added in both places.
      return LookupListKind(commandId) != 0 || IsOptionsCommand(commandId) || IsContactCommand(commandId) ||
             IsEventCommand(commandId) || IsBreedingCommand(commandId) || IsIncubationCommand(commandId) ||
             IsFinanceCommand(commandId) ||
             IsAnimalValueCommand(commandId) || IsMedicalCommand(commandId) || IsProductionCommand(commandId) ||
             IsQueryCommand(commandId) || IsClipboardCommand(commandId) ||
             IsRecordClipboardCommand(commandId) || IsInternetCommand(commandId) || IsReportCommand(commandId) ||
             IsMailCommand(commandId);
  }
}

// The list id is not used: a command gets the same answer for every list.
bool IsListCommandAvailable(int, int commandId) { return IsMainCommandAvailable(commandId); }
