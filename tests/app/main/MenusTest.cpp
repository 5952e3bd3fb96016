/*
 * Builds the menu bar and the context menus without a running program and checks the texts of
 * their items: one ellipsis where it belongs, and one mnemonic letter per item, unique within its
 * level. WithMnemonics is first tried alone on small lists; a recursive helper then walks real
 * menus and checks the same rule at each depth. Menus are checked again after TranslateMenu, since
 * new texts need their marks worked out afresh.
 */
#include "main/MainMenuBar.h"
#include "main/MenuMnemonics.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

TEST(MainMenu, ItemsWithTheEllipsisFlagShowOneEllipsis) {
  QMenuBar bar;
  BuildMainMenu(&bar);
  // Reports > Open... (its default text already ends in "...") and Tools' export folder.
  for (int command : {32889, 32967}) {
    QAction* action = FindMenuCommand(&bar, command);
    ASSERT_NE(action, nullptr) << command;
    EXPECT_TRUE(action->text().endsWith("...")) << action->text().toStdString();
    // Four dots also end in three, so the check above would pass for an ellipsis added to a text
    // that already had one.
    EXPECT_FALSE(action->text().endsWith("....")) << action->text().toStdString();
  }
}

TEST(MenuMnemonics, EachItemOfALevelGetsALetterOfItsOwn) {
  const struct {
    const char* why;
    QStringList texts;
    QStringList marked;
  } cases[] = {
      {"first letters", {"File", "Add", "Edit"}, {"&File", "&Add", "&Edit"}},
      {"a taken first letter moves to the next word, then into the word",
       {"Animals", "Add Event", "All"},
       {"&Animals", "Add &Event", "A&ll"}},
      {"case does not make another letter", {"Edit", "events"}, {"&Edit", "e&vents"}},
      {"a translator's own mark is kept and its letter is taken first",
       {"Fichier", "&Format", "Affichage"},
       {"F&ichier", "&Format", "&Affichage"}},
      {"a literal ampersand is doubled", {"Q & A", "Tools"}, {"&Q && A", "&Tools"}},
      {"an escaped ampersand is no mark", {"Salt && Pepper"}, {"&Salt && Pepper"}},
      {"digits and other scripts count", {"2024", "\u0645\u0644\u0641"}, {"&2024", "&\u0645\u0644\u0641"}},
      {"an earlier item moves to make room", {"Tab", "Ta", "T"}, {"Ta&b", "T&a", "&T"}},
      {"nothing left: no mark", {"Ab", "ba", "A"}, {"&Ab", "&ba", "A"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const QStringList marked = WithMnemonics(c.texts);
    EXPECT_EQ(marked, c.marked);
    for (qsizetype i = 0; i < c.texts.size(); ++i) {
      // A text with its own ampersand need not survive the round trip: "&Format" is shown as
      // "Format".
      if (!c.texts[i].contains(u'&')) {
        EXPECT_EQ(ShownMenuText(marked[i]), c.texts[i]);
      }
    }
  }
  EXPECT_EQ(ShownMenuText(QStringLiteral("&Q && A")), QStringLiteral("Q & A"));
}

namespace {

// Every item of every level of `actions` has a mnemonic that no other item of its level
// has.
void ExpectMnemonicsOfEveryLevel(const QList<QAction*>& actions, const QString& path) {
  // The list is local to one call, so a letter may be used again in a submenu but not among its
  // siblings.
  QStringList keys;
  for (QAction* action : actions) {
    if (action->isSeparator()) continue;
    // QKeySequence turns "&File" into Alt+F and ignores a doubled ampersand, so keys compare
    // without regard to case.
    const QString key = QKeySequence::mnemonic(action->text()).toString();
    EXPECT_FALSE(key.isEmpty()) << (path + " > " + action->text()).toStdString();
    EXPECT_FALSE(keys.contains(key)) << (path + " > " + action->text()).toStdString() << " repeats " << key.toStdString();
    keys << key;
    if (QMenu* popup = action->menu()) ExpectMnemonicsOfEveryLevel(popup->actions(), path + " > " + action->text());
  }
}

}  // namespace

TEST(MainMenu, EveryItemHasAMnemonicOfItsOwnAndShowsItsText) {
  QMenuBar bar;
  BuildMainMenu(&bar);
  ExpectMnemonicsOfEveryLevel(bar.actions(), QStringLiteral("menu bar"));
  EXPECT_EQ(ShownMenuText(bar.actions()[0]->text()), QStringLiteral("File"));
  EXPECT_EQ(ShownMenuText(FindMenuCommand(&bar, 32811)->text()), QStringLiteral("New Acrefield..."));
  // Translated again, the items keep one mark each.
  TranslateMenu(&bar, kMainMenuId);
  ExpectMnemonicsOfEveryLevel(bar.actions(), QStringLiteral("menu bar"));
  EXPECT_EQ(bar.actions()[0]->text().count(u'&'), 1);
  for (int menuId : {kListMenuId, kDetails1MenuId, kAnimalsMenuId, kCategoriesMenuId, kDetails2MenuId}) {
    // With no parent given, the unique_ptr deletes the menu at the end of each pass.
    std::unique_ptr<QMenu> popup(BuildContextMenu(menuId, nullptr));
    TranslateMenu(popup.get(), menuId);
    ExpectMnemonicsOfEveryLevel(popup->actions(), QStringLiteral("context menu %1").arg(menuId));
  }
}
