/*
 * Describes the main menu and the context menus as tables and builds, translates and searches the
 * Qt menus from them. An entry's path gives the position at each menu level, and the positions
 * left out of a table become separators, so the path that placed an item also finds it again
 * later. Building must therefore come first, and the positions must not shift afterwards. Each
 * build or translation sets the plain texts and then marks the mnemonics of whole menu levels.
 */
#include "main/MainMenuBar.h"

#include "main/MenuMnemonics.h"

#include "core/texts/Texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace {

// Fills the unused steps of a path. In the first step it marks the end of a table; the loops below
// run until they meet it, so each table needs that last entry.
constexpr int N = -1;

// Menu 146 in menu order. Pop-ups come before their items.
const MenuTextEntry kMainMenu[] = {
    {{0, N, N, N, N}, kTextFile, 0, 0},
    {{0, 0, N, N, N}, kTextNewAcrefield, 1, 32811},
    {{0, 2, N, N, N}, kTextDeleteAcrefield, 0, 32815},
    {{0, 3, N, N, N}, kTextRenameAcrefield, 1, 32816},
    {{0, 5, N, N, N}, kTextBackup, 1, 32818},
    {{0, 6, N, N, N}, kTextRestore, 1, 32819},
    {{0, 8, N, N, N}, kTextCheckRepair, 1, 32909},
    {{0, 10, N, N, N}, kTextRunWizard, 1, 32833},
    {{0, 12, N, N, N}, kTextLanguage, 1, 32820},
    {{0, 14, N, N, N}, kTextExit, 0, 32794},
    {{1, N, N, N, N}, kTextAdd, 0, 0},
    {{1, 0, N, N, N}, kTextCategory, 1, 32836},
    {{1, 1, N, N, N}, kTextSpecie, 1, 32885},
    {{1, 2, N, N, N}, kTextAnimal, 1, 32837},
    {{1, 4, N, N, N}, kTextGeneralReminder, 1, 32961},
    {{1, 5, N, N, N}, kTextGeneralFinancial, 1, 33026},
    {{1, 7, N, N, N}, kTextEvent, 1, 32846},
    {{1, 8, N, N, N}, kTextCharacteristics, 1, 32923},
    {{1, 9, N, N, N}, kTextBreeding, 1, 32900},
    {{1, 10, N, N, N}, kTextIncubation, 1, 33017},
    {{1, 11, N, N, N}, kTextID, 1, 32914},
    {{1, 12, N, N, N}, kTextName, 1, 32921},
    {{1, 13, N, N, N}, kTextMilking, 1, 32948},
    {{1, 14, N, N, N}, kTextEggs, 1, 33000},
    {{1, 15, N, N, N}, kTextFinancial, 1, 33025},
    {{2, N, N, N, N}, kTextEdit, 0, 0},
    {{2, 0, N, N, N}, kTextCategory, 1, 32838},
    {{2, 1, N, N, N}, kTextAnimal, 1, 32840},
    {{2, 3, N, N, N}, kTextGeneralReminder, 1, 32962},
    {{2, 4, N, N, N}, kTextGeneralFinancial, 1, 33027},
    {{2, 6, N, N, N}, kTextDetails, 1, 33028},
    {{2, 8, N, N, N}, kTextPedigree, 1, 32939},
    {{3, N, N, N, N}, kTextView, 0, 0},
    {{3, 0, N, N, N}, kTextHideAnimalsNotActive, 0, 32897},
    {{3, 1, N, N, N}, kTextHideAnimalsNotOwnedByThis, 0, 32911},
    {{3, 2, N, N, N}, kTextHideUnpopulatedDetail2ListFields, 0, 32968},
    {{3, 4, N, N, N}, kTextShowIDsInAnimalListID, 0, 32917},
    {{3, 5, N, N, N}, kTextShowIDsInAnimalListType, 0, 32918},
    {{3, 6, N, N, N}, kTextShowAlternateNamesInAnimalList, 0, 32922},
    {{3, 8, N, N, N}, kTextAnimals, 1, 32826},
    {{3, 9, N, N, N}, kTextContacts, 1, 32906},
    {{3, 10, N, N, N}, kTextReminders, 1, 32963},
    {{3, 11, N, N, N}, kTextMedicalInventory, 1, 32965},
    {{3, 13, N, N, N}, kTextLists, 0, 0},
    {{3, 13, 0, N, N}, kTextCategories, 1, 32829},
    {{3, 13, 1, N, N}, kTextSpecies, 1, 32886},
    {{3, 13, 2, N, N}, kTextBreeds, 1, 32893},
    {{3, 13, 4, N, N}, kTextLocations, 1, 32824},
    {{3, 13, 6, N, N}, kTextEventTypes, 1, 32848},
    {{3, 13, 7, N, N}, kTextIdentifierTypes, 1, 32912},
    {{3, 13, 8, N, N}, kTextNameTypes, 1, 32919},
    {{3, 13, 10, N, N}, kTextDimensionTypes, 1, 32928},
    {{3, 13, 12, N, N}, kTextMedication, 0, 0},
    {{3, 13, 12, 0, N}, kTextMedicationName, 1, 32868},
    {{3, 13, 12, 1, N}, kTextRouteOfAdministration, 1, 32869},
    {{3, 13, 12, 2, N}, kTextFormOfMedication, 1, 32876},
    {{3, 13, 12, 3, N}, kTextDeliveryMethod, 1, 32877},
    {{3, 13, 12, 4, N}, kTextDeliveryLocation, 1, 32878},
    {{3, 13, 12, 5, N}, kTextUnits, 1, 32879},
    {{3, 13, 12, 6, N}, kTextSourceOfMedication, 1, 32874},
    {{3, 13, 12, 7, N}, kTextAdministeredBy, 1, 32875},
    {{3, 13, 14, N, N}, kTextFinancial, 0, 0},
    {{3, 13, 14, 0, N}, kTextAccount, 1, 33022},
    {{3, 13, 14, 1, N}, kTextCategory, 1, 33023},
    {{3, 13, 14, 2, N}, kTextCurrency, 1, 33021},
    {{4, N, N, N, N}, kTextClipboards, 0, 0},
    {{4, 0, N, N, N}, kTextAnimals, 1, 33033},
    {{4, 1, N, N, N}, kTextBreeding, 1, 32954},
    {{4, 2, N, N, N}, kTextIncubation, 1, 33012},
    {{4, 3, N, N, N}, kTextMilking, 1, 32955},
    {{4, 4, N, N, N}, kTextEggs, 1, 32993},
    {{4, 6, N, N, N}, kTextEvents, 1, 33038},
    {{5, N, N, N, N}, kTextReports, 0, 0},
    {{5, 0, N, N, N}, kTextAllData, 0, 32888},
    {{5, 1, N, N, N}, kTextByCategory, 0, 32940},
    {{5, 2, N, N, N}, kTextByAnimal, 0, 32930},
    {{5, 3, N, N, N}, kTextBasicPedigree, 0, 32933},
    {{5, 5, N, N, N}, kTextOpenMenu, 1, 32889},
    {{6, N, N, N, N}, kTextQuery, 0, 0},
    {{6, 0, N, N, N}, kTextEvents, 1, 33008},
    {{6, 1, N, N, N}, kTextFinancial, 1, 33029},
    {{6, 2, N, N, N}, kTextMilking, 1, 32951},
    {{6, 3, N, N, N}, kTextEggs, 1, 33002},
    {{7, N, N, N, N}, kTextTools, 0, 0},
    {{7, 0, N, N, N}, kTextOptions, 0, 0},
    {{7, 0, 0, N, N}, kTextGeneral, 1, 32983},
    {{7, 0, 1, N, N}, kTextPrompts, 1, 32991},
    {{7, 0, 2, N, N}, kTextEmail, 1, 32992},
    {{7, 0, 4, N, N}, kTextPerAcrefield, 1, 0},
    {{7, 0, 4, 0, N}, kTextMilking, 1, 33006},
    {{7, 0, 4, 1, N}, kTextEggs, 1, 33004},
    {{7, 1, N, N, N}, kTextCheckForUpdate, 1, 32891},
    {{7, 3, N, N, N}, kTextOpenExportFolder, 1, 32967},
    {{8, N, N, N, N}, kTextHelp, 0, 0},
    {{8, 0, N, N, N}, kTextContents, 0, 32974},
    {{8, 1, N, N, N}, kTextIndex, 0, 32973},
    {{8, 2, N, N, N}, kTextSearch, 0, 32976},
    {{8, 4, N, N, N}, kTextAskAQuestionOrSuggestA, 0, 32935},
    {{8, 6, N, N, N}, kTextAboutMenu, 0, 32807},
    {{N, N, N, N, N}, {0, u""}, 0, 0},
};

// The context menus: one untitled pop-up each (position 0), items below it.
const MenuTextEntry kListMenu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, kTextAdd, 1, kCommandAdd},
    {{0, 1, N, N, N}, kTextEdit, 1, kCommandEdit},
    {{0, 2, N, N, N}, kTextDelete, 0, kCommandDelete},
    {{N, N, N, N, N}, {0, u""}, 0, 0},
};

// The positions 3, 5 and 12 are left out, and BuildContextMenu puts a separator at each of them.
// An item inserted here moves the numbers of those below it.
const MenuTextEntry kCategoriesMenu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, kTextAdd, 1, kCommandAdd},
    {{0, 1, N, N, N}, kTextEdit, 1, kCommandEdit},
    {{0, 2, N, N, N}, kTextDelete, 0, kCommandDelete},
    {{0, 4, N, N, N}, kTextAddAnimal, 1, 32901},
    {{0, 6, N, N, N}, kTextAnimalsClipboard, 1, 33032},
    {{0, 7, N, N, N}, kTextBreedingClipboard, 1, 32956},
    {{0, 8, N, N, N}, kTextIncubationClipboard, 1, 33014},
    {{0, 9, N, N, N}, kTextMilkingClipboard, 1, 32949},
    {{0, 10, N, N, N}, kTextEggsClipboard, 1, 32995},
    {{0, 11, N, N, N}, kTextEventsClipboard, 1, 33039},
    {{0, 13, N, N, N}, kTextReportByCategory, 1, 32943},
    {{N, N, N, N, N}, {0, u""}, 0, 0},
};

// Separators stand at the positions 3 and 6. The items that add a record use the same command
// numbers as those in the menu of Details 1.
const MenuTextEntry kAnimalsMenu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, kTextAdd, 1, kCommandAdd},
    {{0, 1, N, N, N}, kTextEdit, 1, kCommandEdit},
    {{0, 2, N, N, N}, kTextDelete, 0, kCommandDelete},
    {{0, 4, N, N, N}, kTextPedigree, 1, 32937},
    {{0, 5, N, N, N}, kTextReportByAnimal, 1, 32945},
    {{0, 7, N, N, N}, kTextAddEvent, 1, 32898},
    {{0, 8, N, N, N}, kTextAddCharacteristics, 1, 32924},
    {{0, 9, N, N, N}, kTextAddBreeding, 1, 32899},
    {{0, 10, N, N, N}, kTextAddIncubation, 1, 33018},
    {{0, 11, N, N, N}, kTextAddID, 1, 32913},
    {{0, 12, N, N, N}, kTextAddName, 1, 32920},
    {{0, 13, N, N, N}, kTextAddMilking, 1, 32947},
    {{0, 14, N, N, N}, kTextAddEggs, 1, 32997},
    {{0, 15, N, N, N}, kTextAddFinancial, 1, 33024},
    {{N, N, N, N, N}, {0, u""}, 0, 0},
};

// Position 9 is the separator between the items that add a record and those that work on the
// selected row.
const MenuTextEntry kDetails1Menu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, kTextAddEvent, 1, 32898},
    {{0, 1, N, N, N}, kTextAddCharacteristics, 1, 32924},
    {{0, 2, N, N, N}, kTextAddBreeding, 1, 32899},
    {{0, 3, N, N, N}, kTextAddIncubation, 1, 33018},
    {{0, 4, N, N, N}, kTextAddID, 1, 32913},
    {{0, 5, N, N, N}, kTextAddName, 1, 32920},
    {{0, 6, N, N, N}, kTextAddMilking, 1, 32947},
    {{0, 7, N, N, N}, kTextAddEggs, 1, 32997},
    {{0, 8, N, N, N}, kTextAddFinancial, 1, 33024},
    {{0, 10, N, N, N}, kTextEdit, 1, kCommandEdit},
    {{0, 11, N, N, N}, kTextDelete, 0, kCommandDelete},
    {{N, N, N, N, N}, {0, u""}, 0, 0},
};

// Has no Add item, in step with AddInFocusedList, which does nothing for Details 2.
const MenuTextEntry kDetails2Menu[] = {
    {{0, N, N, N, N}, 0, u"", 0, 0},
    {{0, 0, N, N, N}, kTextEdit, 1, kCommandEdit},
    {{0, 1, N, N, N}, kTextDelete, 0, kCommandDelete},
    {{N, N, N, N, N}, {0, u""}, 0, 0},
};

// View options carry a check mark.
bool IsCheckable(int commandId) {
  // These are the six option entries at {3, 0} to {3, 2} and {3, 4} to {3, 6} of the main menu
  // table. A further option has to be entered in both places.
  switch (commandId) {
    case 32897: case 32911: case 32968: case 32917: case 32918: case 32922:
      return true;
    default:
      return false;
  }
}

// Counts the steps used: {3, 13, 12, 0, N} has depth 4. The limit of 5 keeps the loop inside a
// path that has no N at its end.
int Depth(const MenuTextEntry& entry) {
  int depth = 0;
  while (depth < 5 && entry.path[depth] != N) ++depth;
  return depth;
}

QString EntryText(const MenuTextEntry& entry) {
  // The plain text without a mnemonic. MarkMnemonics adds that later, when the texts of the whole
  // level are known.
  QString text = Text(entry.text);
  // Some texts already end in the ellipsis (the Reports "Open..." default, and
  // translations may too): it is never doubled.
  if (entry.ellipsis && !text.endsWith(QStringLiteral("..."))) text += QStringLiteral("...");
  return text;
}

// The action at `position` of `actions`, or null.
QAction* ActionAt(const QList<QAction*>& actions, int position) {
  // An unused step is -1 and answers null just like a position past the end, so callers need no
  // check of their own.
  return position >= 0 && position < actions.size() ? actions[position] : nullptr;
}

// The action an entry's path names, or null when the path does not reach it.
QAction* FindEntryAction(QMenuBar* bar, const MenuTextEntry& entry) {
  // Goes down one pop-up per step. {3, 13, 4, N, N} takes action 3 of the bar, action 13 of its
  // pop-up and action 4 of the pop-up below. Separators are actions too and count as positions. An
  // action without a pop-up ends the walk with null.
  QAction* action = ActionAt(bar->actions(), entry.path[0]);
  for (int level = 1; action && level < Depth(entry); ++level) {
    QMenu* popup = action->menu();
    action = popup ? ActionAt(popup->actions(), entry.path[level]) : nullptr;
  }
  return action;
}

// Gives the items of one menu level their mnemonics, from the texts they hold now, then
// the levels below them.
void MarkMnemonics(const QList<QAction*>& level) {
  QList<QAction*> items;
  QStringList texts;
  for (QAction* action : level) {
    // Separators are left out of both lists, so that an item and its text share one index.
    if (action->isSeparator()) continue;
    items << action;
    texts << action->text();
  }
  // The texts of one level are handed over together. One marked text per item is expected back, in
  // the same order, since the loop below pairs them by index.
  const QStringList marked = WithMnemonics(texts);
  for (qsizetype i = 0; i < items.size(); ++i) {
    items[i]->setText(marked[i]);
    // Goes down into each pop-up in turn, so a single call on the top level reaches the whole
    // tree.
    if (QMenu* popup = items[i]->menu()) MarkMnemonics(popup->actions());
  }
}

// Adds separators to `popup` until its next item lands at `position`.
void PadTo(QMenu* popup, int position) {
  while (popup->actions().size() < position) popup->addSeparator();
}

}  // namespace

// Answers null for an unknown menu id, which the callers must check. The tables are constants of
// the program, so the pointer stays valid.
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

QMenu* BuildContextMenu(int menuId, QWidget* parent) {
  const MenuTextEntry* table = FindMenuTextTable(menuId);
  // The main menu is refused because its pop-ups are nested, while this function builds one level
  // only.
  if (!table || menuId == kMainMenuId) return nullptr;
  auto* popup = new QMenu(parent);
  for (const MenuTextEntry* entry = table; entry->path[0] != N; ++entry) {
    // The entry of depth 1 stands for the untitled pop-up, which is the QMenu created above, so
    // only the items below it are added.
    if (Depth(*entry) != 2) continue;
    // With Add, Edit and Delete at 0 to 2 the menu holds three actions; an entry at position 4
    // first gets one separator at 3 and then lands at 4.
    PadTo(popup, entry->path[1]);
    QAction* action = popup->addAction(EntryText(*entry));
    // Carried by the action so that the command can be read from the one the user chose, and so
    // that FindMenuCommand can look for it.
    action->setData(entry->commandId);
  }
  MarkMnemonics(popup->actions());
  return popup;
}

void TranslateMenu(QMenu* popup, int menuId) {
  // Expects a menu built from the same table and not changed since, because the items are found by
  // position and not by command number.
  const MenuTextEntry* table = FindMenuTextTable(menuId);
  if (!table || !popup) return;
  for (const MenuTextEntry* entry = table; entry->path[0] != N; ++entry) {
    // The untitled pop-up itself is the menu; its items are addressed below it.
    if (Depth(*entry) != 2 || entry->path[0] != 0) continue;
    if (QAction* action = ActionAt(popup->actions(), entry->path[1])) action->setText(EntryText(*entry));
  }
  // Setting the texts has removed the mnemonics, so they are chosen again for the new language.
  MarkMnemonics(popup->actions());
}

QAction* FindMenuCommand(QMenu* popup, int commandId) {
  if (!popup) return nullptr;
  for (QAction* action : popup->actions()) {
    // A separator has no data and would read as command 0, so it is passed over. Only the menu's
    // own items are searched, not pop-ups below them.
    if (!action->isSeparator() && action->data().toInt() == commandId) return action;
  }
  return nullptr;
}

void BuildMainMenu(QMenuBar* bar) {
  // Starts from an empty bar, so that the first pop-up lands at position 0 even when the menu is
  // built again.
  bar->clear();
  for (const MenuTextEntry* entry = kMainMenu; entry->path[0] != N; ++entry) {
    const int depth = Depth(*entry);
    QMenu* parent = nullptr;
    if (depth > 1) {
      // The parent's path is the entry's own with the last step cut off: {3, 13, 12, 0, N} becomes
      // {3, 13, 12, N, N}. It is looked up in the part already built, which is why the table must
      // name a pop-up before its items.
      MenuTextEntry parentEntry = *entry;
      parentEntry.path[depth - 1] = N;
      QAction* parentAction = FindEntryAction(bar, parentEntry);
      parent = parentAction ? parentAction->menu() : nullptr;
      // An entry whose parent pop-up does not exist is left out, and the rest of the table is
      // still built.
      if (!parent) continue;
      // Only pop-ups are padded. The entries of the bar itself have to be numbered without gaps,
      // as they are from 0 to 8.
      PadTo(parent, entry->path[depth - 1]);
    }
    const QString text = EntryText(*entry);
    // Command 0 marks a pop-up. It gets no data, and its items follow as entries of their own
    // further down the table.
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
    auto* action = new QAction(text, parent ? static_cast<QObject*>(parent) : bar);
    action->setData(entry->commandId);
    action->setCheckable(IsCheckable(entry->commandId));
    if (parent)
      parent->addAction(action);
    else
      bar->addAction(action);
  }
  // Done once at the end, when every level has all its items.
  MarkMnemonics(bar->actions());
}

// Changes the texts of the existing actions and does not build new ones, so check marks and
// enabled states are kept. An entry whose path reaches no action is skipped.
void TranslateMenu(QMenuBar* bar, int menuId) {
  const MenuTextEntry* table = FindMenuTextTable(menuId);
  if (!table) return;
  for (const MenuTextEntry* entry = table; entry->path[0] != N; ++entry) {
    if (QAction* action = FindEntryAction(bar, *entry)) action->setText(EntryText(*entry));
  }
  // Comes after all the texts are set: mnemonics chosen earlier would be overwritten.
  MarkMnemonics(bar->actions());
  bar->update();
}

QAction* FindMenuCommand(QMenuBar* bar, int commandId) {
  for (const MenuTextEntry* entry = kMainMenu; entry->path[0] != N; ++entry) {
    // The number is looked up in the table and the action then found by its path, so the answer is
    // null while the bar is not built. Pop-up entries carry 0, so a search for 0 would answer the
    // first pop-up.
    if (entry->commandId == commandId) return FindEntryAction(bar, *entry);
  }
  return nullptr;
}
