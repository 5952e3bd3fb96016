/*
 * Builds the menu bar and the context menus from constant tables, and sets their texts again when
 * needed. Each table row holds a path of positions, a text number with a default, an ellipsis flag
 * and a command id, and a row whose path starts with N ends the table. Building pads gaps in the
 * positions with separators so that an item lands where its path says, and translating and finding
 * a main-menu command walk the same positions. An action inserted into a built menu would
 * therefore shift the ones behind it away from their rows.
 */
#include "main/ACFMMenus.h"

#include "core/Texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Fills the unused tail of a path. As the first element it marks the closing row, which the loops
// over a table need because no table carries its length.
constexpr int N = -1;

// Menu 146 in menu order. Pop-ups come before their items.
const MenuTextEntry kMainMenu[] = {
    {{0, N, N, N, N}, 10399, u"File", 0, 0},
    {{0, 0, N, N, N}, 10453, u"New Acrefield", 1, 32811},
    {{0, 2, N, N, N}, 10454, u"Delete Acrefield", 0, 32815},
    {{0, 3, N, N, N}, 10455, u"Rename Acrefield", 1, 32816},
    {{0, 5, N, N, N}, 10396, u"Backup", 1, 32818},
    {{0, 6, N, N, N}, 10395, u"Restore", 1, 32819},
    {{0, 8, N, N, N}, 10441, u"Check/Repair", 1, 32909},
    {{0, 10, N, N, N}, 10394, u"Run Wizard", 1, 32833},
    {{0, 12, N, N, N}, 10314, u"Language", 1, 32820},
    {{0, 14, N, N, N}, 10119, u"Exit", 0, 32794},
    {{1, N, N, N, N}, 10408, u"Add", 0, 0},
    {{1, 0, N, N, N}, 10334, u"Category", 1, 32836},
    {{1, 1, N, N, N}, 10321, u"Specie", 1, 32885},
    {{1, 2, N, N, N}, 10392, u"Animal", 1, 32837},
    {{1, 4, N, N, N}, 10130, u"General Reminder", 1, 32961},
    {{1, 5, N, N, N}, 10143, u"General Financial", 1, 33026},
    {{1, 7, N, N, N}, 10391, u"Event", 1, 32846},
    {{1, 8, N, N, N}, 10461, u"Characteristics", 1, 32923},
    {{1, 9, N, N, N}, 10964, u"Breeding", 1, 32900},
    {{1, 10, N, N, N}, 10965, u"Incubation", 1, 33017},
    {{1, 11, N, N, N}, 10393, u"ID", 1, 32914},
    {{1, 12, N, N, N}, 10306, u"Name", 1, 32921},
    {{1, 13, N, N, N}, 10024, u"Milking", 1, 32948},
    {{1, 14, N, N, N}, 10027, u"Eggs", 1, 33000},
    {{1, 15, N, N, N}, 10033, u"Financial", 1, 33025},
    {{2, N, N, N, N}, 10404, u"Edit", 0, 0},
    {{2, 0, N, N, N}, 10334, u"Category", 1, 32838},
    {{2, 1, N, N, N}, 10392, u"Animal", 1, 32840},
    {{2, 3, N, N, N}, 10130, u"General Reminder", 1, 32962},
    {{2, 4, N, N, N}, 10143, u"General Financial", 1, 33027},
    {{2, 6, N, N, N}, 10821, u"Details", 1, 33028},
    {{2, 8, N, N, N}, 10353, u"Pedigree", 1, 32939},
    {{3, N, N, N, N}, 10390, u"View", 0, 0},
    {{3, 0, N, N, N}, 10444, u"Hide Animals not 'Active' (U+2717)", 0, 32897},
    {{3, 1, N, N, N}, 10445, u"Hide Animals not 'Owned' by this Acrefield", 0, 32911},
    {{3, 2, N, N, N}, 10478, u"Hide Unpopulated 'Detail 2 List' Fields", 0, 32968},
    {{3, 4, N, N, N}, 10451, u"Show ID's in Animal List: ID [Type|", 0, 32917},
    {{3, 5, N, N, N}, 10452, u"Show ID's in Animal List: [Type] ID", 0, 32918},
    {{3, 6, N, N, N}, 10459, u"Show 'Alternate' Names in Animal List", 0, 32922},
    {{3, 8, N, N, N}, 10003, u"Animals", 1, 32826},
    {{3, 9, N, N, N}, 10012, u"Contacts", 1, 32906},
    {{3, 10, N, N, N}, 10025, u"Reminders", 1, 32963},
    {{3, 11, N, N, N}, 10026, u"Medical Inventory", 1, 32965},
    {{3, 13, N, N, N}, 10010, u"Lists", 0, 0},
    {{3, 13, 0, N, N}, 10001, u"Categories", 1, 32829},
    {{3, 13, 1, N, N}, 10005, u"Species", 1, 32886},
    {{3, 13, 2, N, N}, 10006, u"Breeds", 1, 32893},
    {{3, 13, 4, N, N}, 10002, u"Locations", 1, 32824},
    {{3, 13, 6, N, N}, 10007, u"Event Types", 1, 32848},
    {{3, 13, 7, N, N}, 10016, u"Identifier Types", 1, 32912},
    {{3, 13, 8, N, N}, 10019, u"Name Types", 1, 32919},
    {{3, 13, 10, N, N}, 11550, u"Dimension Types", 1, 32928},
    {{3, 13, 12, N, N}, 10348, u"Medication", 0, 0},
    {{3, 13, 12, 0, N}, 11549, u"Medication Name", 1, 32868},
    {{3, 13, 12, 1, N}, 11551, u"Route of Administration", 1, 32869},
    {{3, 13, 12, 2, N}, 11552, u"Form of Medication", 1, 32876},
    {{3, 13, 12, 3, N}, 11553, u"Delivery Method", 1, 32877},
    {{3, 13, 12, 4, N}, 11554, u"Delivery Location", 1, 32878},
    {{3, 13, 12, 5, N}, 11557, u"Units", 1, 32879},
    {{3, 13, 12, 6, N}, 10350, u"Source of Medication", 1, 32874},
    {{3, 13, 12, 7, N}, 10360, u"Administered by", 1, 32875},
    {{3, 13, 14, N, N}, 10033, u"Financial", 0, 0},
    {{3, 13, 14, 0, N}, 10494, u"Account", 1, 33022},
    {{3, 13, 14, 1, N}, 10334, u"Category", 1, 33023},
    {{3, 13, 14, 2, N}, 10030, u"Currency", 1, 33021},
    {{4, N, N, N, N}, 10756, u"Clipboards", 0, 0},
    {{4, 0, N, N, N}, 10003, u"Animals", 1, 33033},
    {{4, 1, N, N, N}, 10964, u"Breeding", 1, 32954},
    {{4, 2, N, N, N}, 10965, u"Incubation", 1, 33012},
    {{4, 3, N, N, N}, 10024, u"Milking", 1, 32955},
    {{4, 4, N, N, N}, 10027, u"Eggs", 1, 32993},
    {{4, 6, N, N, N}, 10009, u"Events", 1, 33038},
    {{5, N, N, N, N}, 10389, u"Reports", 0, 0},
    {{5, 0, N, N, N}, 10117, u"All Data", 0, 32888},
    {{5, 1, N, N, N}, 10126, u"By Category", 0, 32940},
    {{5, 2, N, N, N}, 10122, u"By Animal", 0, 32930},
    {{5, 3, N, N, N}, 10124, u"Basic Pedigree", 0, 32933},
    {{5, 5, N, N, N}, 10116, u"Open...", 1, 32889},
    {{6, N, N, N, N}, 10470, u"Query", 0, 0},
    {{6, 0, N, N, N}, 10009, u"Events", 1, 33008},
    {{6, 1, N, N, N}, 10033, u"Financial", 1, 33029},
    {{6, 2, N, N, N}, 10024, u"Milking", 1, 32951},
    {{6, 3, N, N, N}, 10027, u"Eggs", 1, 33002},
    {{7, N, N, N, N}, 10388, u"Tools", 0, 0},
    {{7, 0, N, N, N}, 10330, u"Options", 0, 0},
    {{7, 0, 0, N, N}, 10342, u"General", 1, 32983},
    {{7, 0, 1, N, N}, 10489, u"Prompts", 1, 32991},
    {{7, 0, 2, N, N}, 10378, u"Email", 1, 32992},
    {{7, 0, 4, N, N}, 10490, u"per Acrefield", 1, 0},
    {{7, 0, 4, 0, N}, 10024, u"Milking", 1, 33006},
    {{7, 0, 4, 1, N}, 10027, u"Eggs", 1, 33004},
    {{7, 1, N, N, N}, 10318, u"Check for Update", 1, 32891},
    {{7, 3, N, N, N}, 11647, u"Open Export Folder...", 1, 32967},
    {{8, N, N, N, N}, 10386, u"Help", 0, 0},
    {{8, 0, N, N, N}, 10140, u"Contents", 0, 32974},
    {{8, 1, N, N, N}, 10141, u"Index", 0, 32973},
    {{8, 2, N, N, N}, 10142, u"Search", 0, 32976},
    {{8, 4, N, N, N}, 10547, u"Ask a question or suggest a program enhancement", 0, 32935},
    {{8, 6, N, N, N}, 10109, u"About", 0, 32807},
    {{N, N, N, N, N}, 0, u"", 0, 0},
};

// The context menus: one untitled pop-up each (position 0), items below it.
const MenuTextEntry kListMenu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, 10408, u"Add", 1, kCommandAdd},
    {{0, 1, N, N, N}, 10404, u"Edit", 1, kCommandEdit},
    {{0, 2, N, N, N}, 10406, u"Delete", 0, kCommandDelete},
    {{N, N, N, N, N}, 0, u"", 0, 0},
};

// The missing positions 3, 5 and 12 become separators when the menu is built.
const MenuTextEntry kCategoriesMenu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, 10408, u"Add", 1, kCommandAdd},
    {{0, 1, N, N, N}, 10404, u"Edit", 1, kCommandEdit},
    {{0, 2, N, N, N}, 10406, u"Delete", 0, kCommandDelete},
    {{0, 4, N, N, N}, 10440, u"Add Animal", 1, 32901},
    {{0, 6, N, N, N}, 11538, u"Animals Clipboard", 1, 33032},
    {{0, 7, N, N, N}, 10960, u"Breeding Clipboard", 1, 32956},
    {{0, 8, N, N, N}, 10961, u"Incubation Clipboard", 1, 33014},
    {{0, 9, N, N, N}, 10715, u"Milking Clipboard", 1, 32949},
    {{0, 10, N, N, N}, 10940, u"Eggs Clipboard", 1, 32995},
    {{0, 11, N, N, N}, 11540, u"Events Clipboard", 1, 33039},
    {{0, 13, N, N, N}, 10128, u"Report (by Category)", 1, 32943},
    {{N, N, N, N, N}, 0, u"", 0, 0},
};

// Add ID, Add Name and Add Characteristics carry 32913, 32920 and 32924, where the main menu's Add
// pop-up has 32914, 32921 and 32923. RunAnimalValueCommand treats both ids of a pair alike.
const MenuTextEntry kAnimalsMenu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, 10408, u"Add", 1, kCommandAdd},
    {{0, 1, N, N, N}, 10404, u"Edit", 1, kCommandEdit},
    {{0, 2, N, N, N}, 10406, u"Delete", 0, kCommandDelete},
    {{0, 4, N, N, N}, 10353, u"Pedigree", 1, 32937},
    {{0, 5, N, N, N}, 10127, u"Report (by Animal)", 1, 32945},
    {{0, 7, N, N, N}, 10437, u"Add Event", 1, 32898},
    {{0, 8, N, N, N}, 10460, u"Add Characteristics", 1, 32924},
    {{0, 9, N, N, N}, 10962, u"Add Breeding", 1, 32899},
    {{0, 10, N, N, N}, 10963, u"Add Incubation", 1, 33018},
    {{0, 11, N, N, N}, 10450, u"Add ID", 1, 32913},
    {{0, 12, N, N, N}, 10458, u"Add Name", 1, 32920},
    {{0, 13, N, N, N}, 10468, u"Add Milking", 1, 32947},
    {{0, 14, N, N, N}, 10491, u"Add Eggs", 1, 32997},
    {{0, 15, N, N, N}, 10493, u"Add Financial", 1, 33024},
    {{N, N, N, N, N}, 0, u"", 0, 0},
};

// Repeats the nine Add rows of the Animals menu with the same texts and command ids, but from
// position 0 instead of 7. Position 9 is left out and becomes the separator before Edit and
// Delete.
const MenuTextEntry kDetails1Menu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, 10437, u"Add Event", 1, 32898},
    {{0, 1, N, N, N}, 10460, u"Add Characteristics", 1, 32924},
    {{0, 2, N, N, N}, 10962, u"Add Breeding", 1, 32899},
    {{0, 3, N, N, N}, 10963, u"Add Incubation", 1, 33018},
    {{0, 4, N, N, N}, 10450, u"Add ID", 1, 32913},
    {{0, 5, N, N, N}, 10458, u"Add Name", 1, 32920},
    {{0, 6, N, N, N}, 10468, u"Add Milking", 1, 32947},
    {{0, 7, N, N, N}, 10491, u"Add Eggs", 1, 32997},
    {{0, 8, N, N, N}, 10493, u"Add Financial", 1, 33024},
    {{0, 10, N, N, N}, 10404, u"Edit", 1, kCommandEdit},
    {{0, 11, N, N, N}, 10406, u"Delete", 0, kCommandDelete},
    {{N, N, N, N, N}, 0, u"", 0, 0},
};

const MenuTextEntry kDetails2Menu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, 10404, u"Edit", 1, kCommandEdit},
    {{0, 1, N, N, N}, 10406, u"Delete", 0, kCommandDelete},
    {{N, N, N, N, N}, 0, u"", 0, 0},
};

// View options carry a check mark.
bool IsCheckable(int commandId) {
  // These are the Hide and Show rows of the main menu's View pop-up. A new option with a check
  // mark has to be listed here as well as in kMainMenu.
  switch (commandId) {
    case 32897: case 32911: case 32968: case 32917: case 32918: case 32922:
      return true;
    default:
      return false;
  }
}

// The number of used path elements: {0, 2, N, N, N} gives 2, {3, 13, 12, 0, N} gives 4 and the
// closing row gives 0. The bound of 5 stops the scan on a path without any N.
int Depth(const MenuTextEntry& entry) {
  int depth = 0;
  while (depth < 5 && entry.path[depth] != N) ++depth;
  return depth;
}

QString EntryText(const MenuTextEntry& entry) {
  QString text = Text(entry.textNumber, entry.defaultText);
  // Some texts already end in the ellipsis (the Reports "Open..." default, and
  // translations may too): it is never doubled.
  if (entry.ellipsis && !text.endsWith(QStringLiteral("..."))) text += QStringLiteral("...");
  return text;
}

// The action at `position` of `actions`, or null.
QAction* ActionAt(const QList<QAction*>& actions, int position) {
  // A position past the end is answered with null rather than read, which lets a path be tried on
  // a menu that is shorter than its table or not built yet.
  return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

// The action an entry's path names, or null when the path does not reach it.
QAction* FindEntryAction(QMenuBar* bar, const MenuTextEntry& entry) {
  // The path is followed one menu per level. For Breeds, {3, 13, 2, N, N}, the bar's action 3 is
  // View, action 13 of its pop-up is Lists and action 2 of that pop-up is the result.
  QAction* action = ActionAt(bar->actions(), entry.path[0]);
  for (int level = 1; action && level < Depth(entry); ++level) {
    QMenu* popup = action->menu();
    // An action without a pop-up ends the walk with null when the path still goes deeper.
    action = popup ? ActionAt(popup->actions(), entry.path[level]) : nullptr;
  }
  return action;
}

// Adds separators to `popup` until its next item lands at `position`.
void PadTo(QMenu* popup, int position) {
  while (popup->actions().size() < position) popup->addSeparator();
}

}  // namespace

const MenuTextEntry* FindMenuTextTable(int menuId) {
  switch (menuId) {
    case kMainMenuId: return kMainMenu;
    case kListMenuId: return kListMenu;
    case kDetails1MenuId: return kDetails1Menu;
    case kAnimalsMenuId: return kAnimalsMenu;
    case kCategoriesMenuId: return kCategoriesMenu;
    case kDetails2MenuId: return kDetails2Menu;
    default: return nullptr;
  }
}

// Makes a new pop-up on each call, owned by parent; with a null parent it belongs to the caller.
// Each item stores its command id as data, which is what FindMenuCommand compares.
QMenu* BuildContextMenu(int menuId, QWidget* parent) {
  const MenuTextEntry* table = FindMenuTextTable(menuId);
  // The main menu has several pop-ups and nested ones, which one flat QMenu cannot hold.
  if (!table || menuId == kMainMenuId) return nullptr;
  auto* popup = new QMenu(parent);
  for (const MenuTextEntry* entry = table; entry->path[0] != N; ++entry) {
    if (Depth(*entry) != 2) continue;
    // In the Categories menu Delete sits at 2 and Add Animal at 4: the pop-up has three actions by
    // then, so one separator goes in at 3.
    PadTo(popup, entry->path[1]);
    QAction* action = popup->addAction(EntryText(*entry));
    action->setData(entry->commandId);
  }
  return popup;
}

// Only texts change. Command ids and separators stay, so the menu can be translated while code
// holds pointers to its actions.
void TranslateMenu(QMenu* popup, int menuId) {
  const MenuTextEntry* table = FindMenuTextTable(menuId);
  if (!table || !popup) return;
  for (const MenuTextEntry* entry = table; entry->path[0] != N; ++entry) {
    // The untitled pop-up itself is the menu; its items are addressed below it.
    if (Depth(*entry) != 2 || entry->path[0] != 0) continue;
    if (QAction* action = ActionAt(popup->actions(), entry->path[1])) action->setText(EntryText(*entry));
  }
}

// Searches one level only, which is enough for the context menus because they have no nested
// pop-ups. The first match wins; null when the id is absent.
QAction* FindMenuCommand(QMenu* popup, int commandId) {
  if (!popup) return nullptr;
  for (QAction* action : popup->actions()) {
    // Actions without data read as 0, hence separators are passed over before the id is compared.
    if (!action->isSeparator() && action->data().toInt() == commandId) return action;
  }
  return nullptr;
}

void BuildMainMenu(QMenuBar* bar) {
  // Positions must count from 0 again, otherwise a second call would append behind the old pop-ups
  // and the paths would reach those.
  bar->clear();
  for (const MenuTextEntry* entry = kMainMenu; entry->path[0] != N; ++entry) {
    const int depth = Depth(*entry);
    QMenu* parent = nullptr;
    if (depth > 1) {
      // Blanking the last used element gives the path of the pop-up above: Medication Name, {3,
      // 13, 12, 0, N}, becomes {3, 13, 12, N, N}. That row stands earlier in the table, so its
      // pop-up already exists.
      MenuTextEntry parentEntry = *entry;
      parentEntry.path[depth - 1] = N;
      QAction* parentAction = FindEntryAction(bar, parentEntry);
      parent = parentAction ? parentAction->menu() : nullptr;
      if (!parent) continue;
      // Only items below a pop-up are padded. The bar itself gets no separators, so the top-level
      // positions in the table have to run from 0 without a gap.
      PadTo(parent, entry->path[depth - 1]);
    }
    const QString text = EntryText(*entry);
    // A command id of 0 marks a pop-up, at whatever depth it lies.
    if (entry->commandId == 0) {
      auto* popup = new QMenu(text, parent ? static_cast<QWidget*>(parent) : bar);
      if (parent)
        parent->addMenu(popup);
      else
        bar->addMenu(popup);
      continue;
    }
    // Made whole before it joins its menu: each change of an added action is sent to the
    // menu again.
    auto* action = new QAction(text, parent);
    action->setData(entry->commandId);
    action->setCheckable(IsCheckable(entry->commandId));
    // The rows with a command lie at least two levels deep in the table, so parent is not null
    // here.
    parent->addAction(action);
  }
}

// Addresses rows through the bar by path, so it must run on a bar that BuildMainMenu filled. Rows
// whose path reaches nothing are left out.
void TranslateMenu(QMenuBar* bar, int menuId) {
  const MenuTextEntry* table = FindMenuTextTable(menuId);
  if (!table) return;
  for (const MenuTextEntry* entry = table; entry->path[0] != N; ++entry) {
    if (QAction* action = FindEntryAction(bar, *entry)) action->setText(EntryText(*entry));
  }
  bar->update();
}

// Finds the row by id and then the action by path, unlike the pop-up overload, which compares
// action data. Null when the table lacks the id or the bar is not built. An id of 0 matches the
// File pop-up, the first row without a command.
QAction* FindMenuCommand(QMenuBar* bar, int commandId) {
  for (const MenuTextEntry* entry = kMainMenu; entry->path[0] != N; ++entry) {
    if (entry->commandId == commandId) return FindEntryAction(bar, *entry);
  }
  return nullptr;
}
