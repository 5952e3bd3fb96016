/*
 * Decides which menu items are enabled or ticked and applies that to the menu bar and the context
 * menus. ReadMainMenuConditions takes a snapshot of the window, the open farm and the selected
 * rows; MainMenuItemStates and ContextMenuItemStates turn it into a list of states without
 * touching a widget; the two Update functions find each action by command id and set it. The
 * snapshot does not follow later changes, so it has to be read again after the selection or the
 * edit state changes.
 */
#include "main/MenuState.h"

#include "main/MainCommands.h"
#include "main/AppContext.h"
#include "main/MainDlg.h"
#include "main/MainLists.h"
#include "main/MainMenuBar.h"

#include "core/files/ApplicationFolder.h"
#include "core/files/NewestFile.h"
#include "core/texts/TextBuffer.h"
#include "db/rows/RowAccess.h"
#include "ui/DialogLayout.h"
#include "ui/lists/ListView.h"
#include "ui/lists/ListedRow.h"
#include "db/reference/SpeciesRules.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>

namespace {

// Commands by menu, by their command ids (named apart from the command table of the
// main window, which gives some of them other names).
namespace menu_command {
// These values must match the command ids the menu bar's actions carry: an id that FindMenuCommand
// does not find is skipped silently, and its item keeps its old state.
enum : int32_t {
  kNew = 32811, kDelete = 32815, kRename = 32816, kBackup = 32818, kRestore = 32819, kCheckRepair = 32909,
  kWizard = 32833, kLanguage = 32820, kExit = 32794,
  kAddCategory = 32836, kAddSpecie = 32885, kAddAnimal = 32837, kAddReminder = 32961, kAddGeneralFinancial = 33026,
  kAddEvent = 32846, kAddCharacteristic = 32923, kAddBreeding = 32900, kAddIncubation = 33017, kAddId = 32914,
  kAddName = 32921, kAddMilking = 32948, kAddEggs = 33000, kAddFinancial = 33025,
  kEditCategory = 32838, kEditAnimal = 32840, kEditReminder = 32962, kEditGeneralFinancial = 33027,
  kEditDetails = 33028, kEditPedigree = 32939,
  kReportAll = 32888, kReportCategory = 32940, kReportAnimal = 32930, kReportPedigree = 32933, kReportOpen = 32889,
  kToolsGeneral = 32983, kToolsPrompts = 32991, kToolsEmail = 32992, kToolsMilking = 33006, kToolsEggs = 33004,
  kToolsUpdate = 32891, kToolsExports = 32967, kAskQuestion = 32935, kAbout = 32807,
};
}  // namespace menu_command

// The View options in menu order with their MenuFlags bits.
constexpr struct {
  // An item is ticked when its bit is set: MenuFlags 0x5 ticks 32897 (0x1) and 32917 (0x4) and
  // leaves the others clear.
  int32_t command;
  uint32_t bit;
} kViewOptions[] = {{32897, 0x1}, {32911, 0x2}, {32968, 0x20}, {32917, 0x4}, {32918, 0x8}, {32922, 0x10}};
// View items without a tick; an open farm and a free window are all they need.
constexpr int32_t kViewItems[] = {32826, 32906, 32963, 32965, 32829, 32886, 32893, 32824, 32848, 32912, 32919,
                                  32928, 32868, 32869, 32876, 32877, 32878, 32879, 32874, 32875, 33022, 33023, 33021};
// Enabled only while a category row is selected, even one whose key is 0.
constexpr int32_t kClipboards[] = {33033, 32954, 33012, 32955, 32993, 33038};
constexpr int32_t kQueries[] = {33008, 33029, 32951, 33002};

// The Add items that need a selected animal, with the species' rules.
void AddAnimalItems(std::vector<MenuItemState>& items, bool on, const MainMenuConditions& c, int32_t event,
                    int32_t characteristic, int32_t breeding, int32_t incubation, int32_t id, int32_t name,
                    int32_t milking, int32_t eggs, int32_t financial) {
  // The ids come in as parameters because the menu bar and the animal list's pop-up use different
  // ones for the same items. `on` is the caller's own condition, which every item here needs.
  items.push_back({event, on, false});
  items.push_back({characteristic, on, false});
  // Breeding and Incubation exclude each other: a species with the eggs option gets Incubation,
  // any other gets Breeding.
  items.push_back({breeding, on && !c.eggs, false});
  items.push_back({incubation, on && c.eggs, false});
  items.push_back({id, on, false});
  items.push_back({name, on, false});
  items.push_back({milking, on && c.milking, false});
  // The gender is tested here because c.eggs describes the species alone; c.milking already
  // includes gender 2 when it comes from ReadMainMenuConditions.
  items.push_back({eggs, on && c.eggs && c.gender == 2, false});
  items.push_back({financial, on, false});
}

}  // namespace

// `popupIndex` is the pop-up's position in the menu bar, 0 to 8; any other value gives an empty
// list, so nothing is changed.
std::vector<MenuItemState> MainMenuItemStates(int popupIndex, const MainMenuConditions& c) {
  std::vector<MenuItemState> items;
  // `open` asks for a farm and a free window together; items that work without a farm test c.free
  // alone.
  const bool open = c.farm && c.free;
  switch (popupIndex) {
    case 0:
      // Delete goes by the farm chosen in the combo box, which need not be open; Rename, Backup
      // and the wizard need the open one.
      items = {{menu_command::kNew, c.free, false},      {menu_command::kDelete, c.free && c.comboSelected, false}, {menu_command::kRename, c.free && c.farm, false},
               {menu_command::kBackup, c.free && c.farm, false}, {menu_command::kRestore, c.free, false}, {menu_command::kCheckRepair, false, false},
               {menu_command::kWizard, c.free && c.farm, false}, {menu_command::kLanguage, c.free, false}, {menu_command::kExit, c.free, false}};
      break;
    case 1:
      for (int32_t command : {menu_command::kAddCategory, menu_command::kAddSpecie, menu_command::kAddReminder, menu_command::kAddGeneralFinancial, menu_command::kAddAnimal})
        items.push_back({command, open, false});
      AddAnimalItems(items, open && c.animalSelected, c, menu_command::kAddEvent, menu_command::kAddCharacteristic, menu_command::kAddBreeding, menu_command::kAddIncubation,
                     menu_command::kAddId, menu_command::kAddName, menu_command::kAddMilking, menu_command::kAddEggs, menu_command::kAddFinancial);
      break;
    case 2:
      items = {{menu_command::kEditReminder, open, false},
               {menu_command::kEditGeneralFinancial, open, false},
               {menu_command::kEditCategory, open && c.categoryHasKey, false},
               {menu_command::kEditAnimal, open && c.animalSelected, false},
               {menu_command::kEditPedigree, open && c.animalSelected, false},
               {menu_command::kEditDetails, open && c.animalSelected && c.details1Selected, false}};
      break;
    case 3:
      // The tick also depends on `open`: without a farm the options show unticked, whatever
      // MenuFlags holds.
      for (const auto& option : kViewOptions)
        items.push_back({option.command, open, open && (c.menuFlags & option.bit) != 0});
      for (int32_t command : kViewItems) items.push_back({command, open, false});
      break;
    case 4:
      for (int32_t command : kClipboards) items.push_back({command, open && c.categorySelected, false});
      break;
    case 5:
      // A category row with key 0 can still be reported on if the animal list has rows. Opening a
      // report needs no farm, only a file in the Reports folder.
      items = {{menu_command::kReportAll, open, false},
               {menu_command::kReportCategory, open && (c.categoryHasKey || c.animalRows), false},
               {menu_command::kReportAnimal, open && c.animalSelected, false},
               {menu_command::kReportPedigree, open && c.animalSelected, false},
               {menu_command::kReportOpen, c.free && c.reportsExist, false}};
      break;
    case 6:
      for (int32_t command : kQueries) items.push_back({command, open, false});
      break;
    case 7:
      items = {{menu_command::kToolsGeneral, c.free, false}, {menu_command::kToolsPrompts, c.free, false}, {menu_command::kToolsEmail, c.free, false},
               {menu_command::kToolsMilking, open, false},   {menu_command::kToolsEggs, open, false},    {menu_command::kToolsUpdate, c.free, false},
               {menu_command::kToolsExports, c.free, false}};
      break;
    case 8:
      items = {{menu_command::kAskQuestion, c.free, false}, {menu_command::kAbout, c.free, false}};
      break;
    default:
      break;
  }
  return items;
}

// Unlike the menu bar's states, these do not look at c.free or c.farm; a caller that needs those
// conditions has to check them itself.
std::vector<MenuItemState> ContextMenuItemStates(int listId, const MainMenuConditions& c) {
  std::vector<MenuItemState> items;
  switch (listId) {
    case MainDlg::kCategories: {
      // Two levels of selection: Edit and Delete need a row with a key, while most other items
      // accept any selected row. With a key-0 row selected, 33032 is on and Edit is off.
      const bool category = c.categoryHasKey;
      const bool anyRow = c.categorySelected;
      items = {{kCommandAdd, true, false},    {kCommandEdit, category, false}, {kCommandDelete, category, false},
               {32901, category, false},      {33032, anyRow, false},        {32956, anyRow, false},
               {33014, anyRow, false},        {32949, anyRow, false},        {32995, anyRow, false},
               {33039, true, false},          {32943, anyRow, false}};
      break;
    }
    case MainDlg::kAnimals: {
      const bool animal = c.animalSelected;
      items = {{kCommandAdd, true, false}, {kCommandEdit, animal, false}, {kCommandDelete, animal, false},
               {32937, animal, false},     {32945, animal, false}};
      // The same species rules as in the Add menu, with this pop-up's ids.
      AddAnimalItems(items, animal, c, 32898, 32924, 32899, 33018, 32913, 32920, 32947, 32997, 33024);
      break;
    }
    case MainDlg::kDetails1: {
      // Without a Details-1 row the animal's traits are not read: Breeding on, Incubation off.
      MainMenuConditions traits = c;
      if (!c.details1Selected) {
        traits.gender = 0;
        traits.milking = false;
        traits.eggs = false;
      }
      const bool row = c.details1Selected;
      items = {{32898, true, false}, {32924, true, false}, {32899, !traits.eggs, false}, {33018, traits.eggs, false},
               {32913, true, false}, {32920, true, false}, {32947, row && traits.milking, false},
               {32997, row && traits.eggs && traits.gender == 2, false}, {33024, row, false}};
      // For these two kinds Edit and Delete move to the Details-2 list. With kind 25 and a milking
      // animal they are off here and on there once a Details-2 row is selected.
      const bool group = (c.details1Kind == 25 && traits.milking) || (c.details1Kind == 28 && traits.eggs);
      items.push_back({kCommandEdit, row && !group, false});
      items.push_back({kCommandDelete, row && !group, false});
      break;
    }
    case MainDlg::kDetails2: {
      // Here the kind alone decides; the animal's traits are not consulted.
      const bool group = c.details1Kind == 25 || c.details1Kind == 28;
      items = {{kCommandEdit, c.details2Selected && group, false}, {kCommandDelete, c.details2Selected && group, false}};
      break;
    }
    default:
      break;
  }
  return items;
}

MainMenuConditions ReadMainMenuConditions(MainDlg* window) {
  MainMenuConditions c;
  // The window is free only with no wait cursor, no cell editor open and no field edits pending.
  c.free = !window->dialogLayout()->waitCursorShown() && !window->edits.CellEditOpen && window->edits.PendingFieldBits == 0;
  c.farm = CurrentDatabase != 0;
  c.comboSelected = window->farmCombo()->currentIndex() >= 0;
  c.menuFlags = MenuFlags;
  const ListedRow* category = SelectedRecord<ListedRow>(window->list(MainDlg::kCategories));
  // Selection and key are kept apart because a selected row may have key 0.
  c.categorySelected = GetSelectedListItem(window->list(MainDlg::kCategories)) >= 0;
  c.categoryHasKey = category && category->key != 0;
  c.animalRows = window->list(MainDlg::kAnimals)->records()->count() > 0;
  const AnimalListRow* animal = SelectedRecord<AnimalListRow>(window->list(MainDlg::kAnimals));
  // A row whose animal id is 0 does not count as a selected animal.
  c.animalSelected = animal && animal->animal.AFID_ANI != 0;
  const MainSelection selection = GetMainSelection(window);
  c.details1Selected = GetSelectedListItem(window->list(MainDlg::kDetails1)) >= 0;
  c.details1Kind = selection.details1Kind;
  c.details2Selected = GetSelectedListItem(window->list(MainDlg::kDetails2)) >= 0;
  if (c.animalSelected && CurrentDatabase) {
    c.gender = animal->animal.GENDER;
    // The species is read into the shared AppContext->species2, replacing what was there. Its
    // options are used only when the read returns 1 and the record has a nonzero id.
    if (ReadSpecie(CurrentDatabase, animal->animal.AFID_SPE, &AppContext->species2, &AppContext->heap) == 1 &&
        AppContext->species2->AFID_SPE != 0) {
      // Milking takes the gender in, eggs does not, since Incubation depends on the species alone.
      // For an animal of gender 1 in an egg species, Incubation is on and the Eggs item off.
      c.milking = c.gender == 2 && (AppContext->species2->OPTIONS & kSpeciesMilking) != 0;
      c.eggs = (AppContext->species2->OPTIONS & kSpeciesEggs) != 0;
    }
  }
  // The folder is searched at each call, so a new report counts from the next snapshot on.
  c.reportsExist = FindNewestFile(ApplicationFolderPath() + QStringLiteral("Reports")) > 0;
  return c;
}

void UpdateMainMenuState(MainDlg*, QMenuBar* menu, int popupIndex, const MainMenuConditions& conditions) {
  for (const MenuItemState& item : MainMenuItemStates(popupIndex, conditions)) {
    QAction* action = FindMenuCommand(menu, item.commandId);
    if (!action) continue;
    // Availability can only switch an item off further. Exit skips that test and depends on its
    // state alone.
    action->setEnabled(item.enabled && (item.commandId == menu_command::kExit || IsMainCommandAvailable(item.commandId)));
    // setChecked() emits toggled() but not triggered(), so setting the tick does not act as a
    // click on the item.
    if (action->isCheckable()) action->setChecked(item.checked);
  }
}

// Sets only the enabled state, no ticks. The list id goes into the availability test because lists
// share the ids of Add, Edit and Delete.
void UpdateContextMenuState(QMenu* popup, int listId, const MainMenuConditions& conditions) {
  for (const MenuItemState& item : ContextMenuItemStates(listId, conditions)) {
    if (QAction* action = FindMenuCommand(popup, item.commandId))
      action->setEnabled(item.enabled && IsListCommandAvailable(listId, item.commandId));
  }
}
